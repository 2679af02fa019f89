#include "rate_timer.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST(RateTimer, CountsTheSlicesOverTheElapsedTime) {
  AnalyzerState s;
  StartRateTimer(s);
  EXPECT_EQ(s.TimerFrequency, 1'000'000'000);
  EXPECT_GE(s.TimerOverhead, 0);
  // A run of 100 averaged slices (SliceCount 101) that began 2.0 s ago.
  s.TimerStart -= 2 * s.TimerFrequency;
  s.TimerOverhead = 0;
  s.SliceCount = 101;
  EXPECT_EQ(ShowSliceRate(s), "50.5 slices/s");
  EXPECT_GE(s.TimerEnd, s.TimerStart + 2 * s.TimerFrequency);
  EXPECT_EQ(ShowSliceRate(s, ','), "50,5 slices/s");
}

}  // namespace
