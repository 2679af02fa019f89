#include "rate_timer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatSliceRate, FollowsTheOneDecimalPattern) {
  const struct {
    double rate;
    char point;
    const char* text;
  } cases[] = {
      {43.07, '.', "43.1"}, {43.0, '.', "43."},   {0.46, '.', ".5"},        {50.5, '.', "50.5"},
      {0.04, '.', "."},     {99.96, '.', "100."}, {1234.56, '.', "1234.6"}, {43.07, ',', "43,1"},
      {0.46, ',', ",5"},    {43.0, ',', "43,"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSliceRate(c.rate, c.point), c.text) << c.rate;
}

// The arithmetic on given tick counts, so that no clock and no load can move the result.
TEST(SliceRateCaption, CountsTheSlicesOverTheElapsedTimeLessTheOverhead) {
  const struct {
    int64_t start, end, overhead, frequency;
    int32_t sliceCount;
    char point;
    const char* caption;
  } cases[] = {
      // 100 averaged slices (SliceCount 101) in 2.0 s.
      {1'000, 2'000'001'000, 0, 1'000'000'000, 101, '.', "50.5 slices/s"},
      {1'000, 2'000'001'000, 0, 1'000'000'000, 101, ',', "50,5 slices/s"},
      {-5, 2'499'999'995, 500'000'000, 1'000'000'000, 101, '.', "50.5 slices/s"},
      // A counter of 3.579545 MHz: 43 slices in one second.
      {7, 3'579'552, 0, 3'579'545, 43, '.', "43. slices/s"},
  };
  for (const auto& c : cases) {
    AnalyzerState s;
    s.TimerStart = c.start;
    s.TimerEnd = c.end;
    s.TimerOverhead = c.overhead;
    s.TimerFrequency = c.frequency;
    s.SliceCount = c.sliceCount;
    EXPECT_EQ(SliceRateCaption(s, c.point), c.caption) << c.caption;
  }
}

TEST(RateTimer, StartsAndStopsOnTheNanosecondClock) {
  AnalyzerState s;
  StartRateTimer(s);
  EXPECT_EQ(s.TimerFrequency, 1'000'000'000);
  EXPECT_GE(s.TimerOverhead, 0);
  s.SliceCount = 101;
  const std::string caption = ShowSliceRate(s, ',');
  EXPECT_GE(s.TimerEnd, s.TimerStart);
  EXPECT_EQ(caption, SliceRateCaption(s, ','));
}

}  // namespace
