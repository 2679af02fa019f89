/*
 * Checks the simulated driver that the other lab tests rely on. Acquire runs a full acquisition
 * through the calls of the real sequence, and the tests compare the samples popped from the
 * driver's stack.
 */
#include "simulated_s232.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One acquisition of `points` on the AD1, as the capture loop drives it.
std::vector<int16_t> Acquire(SimulatedS232& driver, int channel, int points) {
  const int32_t buffer = driver.allot16(points);
  driver.AD1clear(1);
  driver.AD1srate(1, 22.68f);
  driver.AD1mode(1, 4 * channel);
  driver.AD1npts(1, points);
  driver.record(1);
  driver.AD1arm(1);
  driver.AD1go(1);
  while (driver.AD1status(1) != 0) {
  }
  driver.qpush16(buffer);
  std::vector<int16_t> samples(static_cast<size_t>(points));
  driver.pop16(samples.data());
  driver.trash();
  driver.dropall();
  return samples;
}

TEST(SimulatedS232, ToneContinuesAcrossAcquisitions) {
  SimulatedS232 split;
  // 300 + 212 points match the single run of 512, so the vectors agree only if the tone resumes at
  // sample 300 instead of restarting.
  std::vector<int16_t> joined = Acquire(split, 1, 300);
  const std::vector<int16_t> second = Acquire(split, 1, 212);
  joined.insert(joined.end(), second.begin(), second.end());

  SimulatedS232 whole;
  EXPECT_EQ(joined, Acquire(whole, 1, 512));
}

TEST(SimulatedS232, ChannelsCarryDifferentTones) {
  SimulatedS232 driver;
  EXPECT_NE(Acquire(driver, 1, 256), Acquire(driver, 2, 256));
}

TEST(SimulatedS232, NothingIsWrittenWithoutRecord) {
  SimulatedS232 driver;
  const int32_t buffer = driver.allot16(64);
  driver.AD1mode(1, 4);
  driver.AD1npts(1, 64);
  driver.AD1arm(1);
  driver.AD1go(1);
  while (driver.AD1status(1) != 0) {
  }
  driver.qpush16(buffer);
  // Prefilled with ones, so the zeros must have come from the driver's buffer through pop16.
  std::vector<int16_t> samples(64, 1);
  driver.pop16(samples.data());
  EXPECT_EQ(samples, std::vector<int16_t>(64, 0));
}

}  // namespace
