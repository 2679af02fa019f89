#include "capture_history.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// 1000 samples per second and a latency of 0.1 s: sample k is captured at T + k / 1000 s and
// reaches the device at T + k / 1000 + 0.1 s. Each sample's value is its index.
constexpr double Rate = 1000;
constexpr double Latency = 0.1;
constexpr double T = 5.0;

std::vector<int16_t> Indices(int first, int count) {
  std::vector<int16_t> values(static_cast<size_t>(count));
  std::iota(values.begin(), values.end(), static_cast<int16_t>(first));
  return values;
}

void AppendCaptured(CaptureHistory& history, int first, int count) {
  const auto values = Indices(first, count);
  history.Append(values.data(), values.size(), T + first / Rate);
}

std::vector<int16_t> TakeAll(CaptureHistory& history, size_t space) {
  std::vector<int16_t> taken(space);
  taken.resize(history.Take(taken.data(), space));
  return taken;
}

struct QueueCase {
  const char* name;
  double queuedSeconds;
  int firstTaken;  // index of the first sample the buffer gets
};

class CaptureHistoryQueue : public ::testing::TestWithParam<QueueCase> {};

// Samples 1 .. 300 arrive in one burst; the buffer gets the first that reaches the device at
// or after the queue time, however late the burst came.
TEST_P(CaptureHistoryQueue, StartsAtTheFirstSampleReachingTheDeviceAfterTheQueue) {
  CaptureHistory history(Rate, Latency, 1000);
  AppendCaptured(history, 1, 300);
  history.BeginBuffer(T + GetParam().queuedSeconds);
  const auto taken = TakeAll(history, 10);
  ASSERT_EQ(taken.size(), 10u);
  EXPECT_EQ(taken.front(), GetParam().firstTaken);
  EXPECT_EQ(taken, Indices(GetParam().firstTaken, 10));
}

INSTANTIATE_TEST_SUITE_P(Times, CaptureHistoryQueue,
                         ::testing::Values(QueueCase{"BeforeAnyArrival", 0.05, 1},
                                           QueueCase{"AtSample100", 0.2, 100},
                                           QueueCase{"BetweenSamples", 0.2505, 151}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureHistory, WaitsForSamplesThatHaveNotComeYet) {
  CaptureHistory history(Rate, Latency, 1000);
  AppendCaptured(history, 0, 100);
  history.BeginBuffer(T + 0.25);  // sample 150 reaches the device then
  EXPECT_TRUE(TakeAll(history, 10).empty());
  AppendCaptured(history, 100, 100);
  EXPECT_EQ(TakeAll(history, 5), Indices(150, 5));
}

TEST(CaptureHistory, ConsecutiveBuffersNeverShareASample) {
  CaptureHistory history(Rate, Latency, 1000);
  AppendCaptured(history, 0, 200);
  history.BeginBuffer(T + 0.1);
  EXPECT_EQ(TakeAll(history, 50), Indices(0, 50));
  history.BeginBuffer(T + 0.1);
  EXPECT_EQ(TakeAll(history, 50), Indices(50, 50));
}

TEST(CaptureHistory, SamplesOlderThanItsCapacityAreGone) {
  CaptureHistory history(Rate, 10.0, 100);  // a latency longer than what it keeps
  AppendCaptured(history, 0, 250);
  history.BeginBuffer(T + 0.0);
  EXPECT_EQ(TakeAll(history, 300), Indices(150, 100));
}

TEST(CaptureHistory, WithoutCaptureTimesOnlyLaterSamplesCount) {
  CaptureHistory history(Rate, Latency, 1000);
  const auto early = Indices(0, 100);
  history.Append(early.data(), early.size(), 0);
  history.BeginBuffer(123.0);
  EXPECT_TRUE(TakeAll(history, 10).empty());
  const auto late = Indices(100, 20);
  history.Append(late.data(), late.size(), 0);
  EXPECT_EQ(TakeAll(history, 30), Indices(100, 20));
}

}  // namespace
