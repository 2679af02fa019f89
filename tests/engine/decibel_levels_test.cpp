#include "decibel_levels.h"

#include <gtest/gtest.h>

#include "analyze_slice.h"

namespace {

// Seven bins: four fill one vector, the last three take the scalar tail, and each special
// level appears on both sides.
TEST(ScaledLevelsDb, HandDerivedLevelsOnVectorAndTailBins) {
  const float unit = 1024 * 3276.8f / 2;  // |X| that reads 0 dB at N = 1024, live scale
  const struct {
    float re, im, levelDb;
  } bins[] = {
      {unit, 0, 0.0f},
      {0, -unit, 0.0f},
      {0, 0, FloorDb},
      {10 * unit, 0, 20.0f},
      {0.6f * unit, 0.8f * unit, 0.0f},
      {0, 0, FloorDb},
      {1, 0, FloorDb},
  };
  float re[7], im[7], levels[7];
  for (int i = 0; i < 7; ++i) {
    re[i] = bins[i].re;
    im[i] = bins[i].im;
  }
  ScaledLevelsDb(re, im, 7, LiveAmpScale(1024), levels);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(levels[i], bins[i].levelDb, 1e-4) << "bin " << i;
}

TEST(ScaledLevelsDb, WritesInPlaceOverTheRealParts) {
  float re[] = {1000, 0, 2000, 0, 3000};
  const float im[] = {0, 0, 0, 0, 0};
  float separate[5];
  ScaledLevelsDb(re, im, 5, 1e-3f, separate);
  ScaledLevelsDb(re, im, 5, 1e-3f, re);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(re[i], separate[i]) << i;
}

}  // namespace
