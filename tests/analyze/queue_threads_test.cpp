#include "queue_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct QueueCase {
  int threads, producers;
  size_t limit, maxGroup;
};

class QueueThreadsWork : public ::testing::TestWithParam<QueueCase> {};

// Every item from every producer is worked off once, in groups no larger than asked for or than
// the queue holds, and Finish returns only after the last.
TEST_P(QueueThreadsWork, TakeEveryItemOnceInBoundedGroups) {
  const QueueCase c = GetParam();
  constexpr int PerProducer = 500;
  std::mutex mutex;
  std::vector<int> seen(static_cast<size_t>(c.producers) * PerProducer);
  size_t largestGroup = 0;
  std::atomic<int> done{0};
  QueueThreads<int> queue(c.threads, c.limit, c.maxGroup, [&](std::vector<int>& group) {
    const std::lock_guard lock(mutex);
    largestGroup = std::max(largestGroup, group.size());
    for (int item : group) ++seen[static_cast<size_t>(item)];
    done += static_cast<int>(group.size());
  });
  std::vector<std::jthread> producers;
  for (int p = 0; p < c.producers; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < PerProducer; ++i) queue.Push(p * PerProducer + i);
    });
  producers.clear();
  queue.Finish();
  EXPECT_EQ(done, c.producers * PerProducer);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], 1) << "item " << i;
  EXPECT_LE(largestGroup, std::min(c.limit, c.maxGroup));
}

INSTANTIATE_TEST_SUITE_P(Shapes, QueueThreadsWork,
                         ::testing::Values(QueueCase{1, 1, 1, 1}, QueueCase{1, 8, 16, 64},
                                           QueueCase{2, 8, 30, 64}, QueueCase{4, 3, 256, 1},
                                           QueueCase{3, 15, 5, 2}));

// What is still waiting when the queue goes is worked off first.
TEST(QueueThreads, WorkOffWhatWaitsBeforeTheyEnd) {
  std::atomic<int> done{0};
  {
    QueueThreads<int> queue(2, 100, 8, [&](std::vector<int>& group) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      done += static_cast<int>(group.size());
    });
    for (int i = 0; i < 50; ++i) queue.Push(i);
  }
  EXPECT_EQ(done, 50);
}

}  // namespace
