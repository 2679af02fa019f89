#include "decibel_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analyze_slice.h"
#include "decibel_kernels.h"

namespace {

// Every implementation this machine runs, not only the one the passes pick.
std::vector<const DecibelKernels*> KernelsOfThisMachine() {
  // The portable set is there on every machine, so the loops over this list never run empty.
  std::vector<const DecibelKernels*> kernels{&PortableDecibelKernels()};
  if (Avx2DecibelKernels()) kernels.push_back(Avx2DecibelKernels());
  return kernels;
}

// Widening to double before the multiplication keeps the square free of single-precision rounding.
double ScaleSquared(float ampScale) { return double(ampScale) * ampScale; }

// The result is re[0], im[0], re[1], im[1] and so on; im must be at least as long as re, whose
// size sets the count.
std::vector<float> Interleave(const std::vector<float>& re, const std::vector<float>& im) {
  std::vector<float> pairs;
  for (size_t i = 0; i < re.size(); ++i) pairs.insert(pairs.end(), {re[i], im[i]});
  return pairs;
}

TEST(DecibelKernels, TheAvx2KernelsRunWhereverTheCpuHasThem) {
#if defined(__x86_64__) || defined(__i386__)
  // Both features are required: a CPU with AVX2 but without FMA must get a null pointer.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    EXPECT_NE(Avx2DecibelKernels(), nullptr);
  else
    EXPECT_EQ(Avx2DecibelKernels(), nullptr);
#else
  EXPECT_EQ(Avx2DecibelKernels(), nullptr);
#endif
}

// Seven bins: four fill one vector, the last three take the scalar tail, and each special
// level appears on both sides.
TEST(DecibelKernels, HandDerivedLevelsOnVectorAndTailBins) {
  const float unit = 1024 * 3276.8f / 2;  // |X| that reads 0 dB at N = 1024, live scale
  // Ten times the unit is 20 * log10(10) = 20 dB, and 0.6 and 0.8 of it combine to sqrt(0.36 +
  // 0.64) = 1, so 0 dB. A magnitude of 1 would be about -124 dB and is raised to the floor, as is
  // zero, whose logarithm is not finite.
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
  std::vector<float> re, im;
  for (const auto& bin : bins) {
    re.push_back(bin.re);
    im.push_back(bin.im);
  }
  const auto pairs = Interleave(re, im);
  for (const DecibelKernels* k : KernelsOfThisMachine()) {
    float levels[7], pairLevels[7];
    k->levels(re.data(), im.data(), 7, ScaleSquared(LiveAmpScale(1024)), levels);
    k->pairLevels(pairs.data(), 7, ScaleSquared(LiveAmpScale(1024)), pairLevels);
    for (int i = 0; i < 7; ++i) {
      EXPECT_NEAR(levels[i], bins[i].levelDb, 1e-4) << k->name << ", bin " << i;
      EXPECT_EQ(pairLevels[i], levels[i]) << k->name << ", pairs, bin " << i;
    }
  }
}

TEST(DecibelKernels, WritesInPlaceOverTheRealParts) {
  for (const DecibelKernels* k : KernelsOfThisMachine()) {
    float re[] = {1000, 0, 2000, 0, 3000};
    const float im[] = {0, 0, 0, 0, 0};
    float separate[5];
    // The separate output has to be computed first, since the next call overwrites its own input.
    // Five bins cover one vector and one tail bin.
    k->levels(re, im, 5, 1e-6, separate);
    k->levels(re, im, 5, 1e-6, re);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(re[i], separate[i]) << k->name << ", bin " << i;
  }
}

// The level in double of a magnitude |X| A, by the base-10 logarithm: 20 log10, times the
// program's 20 / ln 10 to six decimals over the exact one.
double LevelByLog10(double magnitude) {
  if (magnitude == 0) return FloorDb;
  const double level = 20 * std::log10(magnitude) * (8.685889f / (20 / std::log(10.0)));
  return level < FloorDb ? FloorDb : level;
}

// Levels may leave the exact value by this much, whatever kernel computes them.
constexpr double LevelToleranceDb = 1e-4;

// Spectra over the whole range a transform of 16-bit slices gives, zeros included, on a count
// that leaves a tail: every kernel is within 1e-4 dB of the logarithm in double, and the portable
// one within one single-precision step of sqrt-and-log; each reads pairs to the same bits as
// split arrays, and averages to the bits of the plain formula.
TEST(DecibelKernels, EveryKernelMatchesTheExactComputation) {
  std::mt19937 random(16);
  std::uniform_real_distribution<double> exponent(-4, 9);
  std::bernoulli_distribution zero(0.05), negative(0.5);
  const int count = 4099;
  std::vector<float> re(count), im(count);
  const auto value = [&] {
    if (zero(random)) return 0.0f;
    const auto v = static_cast<float>(std::pow(10.0, exponent(random)));
    return negative(random) ? -v : v;
  };
  for (int i = 0; i < count; ++i) {
    re[i] = value();
    im[i] = value();
  }
  const auto pairs = Interleave(re, im);
  std::uniform_real_distribution<float> levelOf(-120, 40);
  std::vector<float> levelsIn(count);
  std::vector<double> start(count);
  for (int i = 0; i < count; ++i) {
    levelsIn[i] = levelOf(random);
    start[i] = levelOf(random);
  }
  for (const DecibelKernels* k : KernelsOfThisMachine()) {
    for (float scale : {LiveAmpScale(1024), FileAmpScale(16384)}) {
      std::vector<float> levels(count), pairLevels(count);
      k->levels(re.data(), im.data(), count, ScaleSquared(scale), levels.data());
      k->pairLevels(pairs.data(), count, ScaleSquared(scale), pairLevels.data());
      for (int i = 0; i < count; ++i) {
        const double m = std::sqrt(double(re[i]) * re[i] + double(im[i]) * im[i]);
        float exact = m * scale != 0 ? float(8.685889f * std::log(m * scale)) : FloorDb;
        if (exact < FloorDb) exact = FloorDb;
        ASSERT_NEAR(levels[i], LevelByLog10(m * scale), LevelToleranceDb)
            << k->name << ", bin " << i;
        if (k == &PortableDecibelKernels()) {
          ASSERT_TRUE(levels[i] == exact || std::nextafter(exact, levels[i]) == levels[i])
              << k->name << ", bin " << i << ": " << levels[i] << " vs " << exact;
        }
        ASSERT_EQ(pairLevels[i], levels[i]) << k->name << ", pairs, bin " << i;
      }
    }
    for (int weight : {1, 2, 7, 1000, 155'039}) {
      auto average = start;
      k->average(levelsIn.data(), count, weight, average.data());
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(average[i], (levelsIn[i] + weight * start[i]) / (weight + 1.0))
            << k->name << ", weight " << weight << ", bin " << i;
    }
  }
}

// Every magnitude the parts of a single can make, binade by binade from below the floor to past
// the single range of the power (|X| A above 1.8e19, 385 dB) and up to 2^127, with the vector
// kernels' blocks of eight and four and the tail all met: within 1e-4 dB of the base-10 logarithm
// in double.
TEST(DecibelKernels, EveryLevelOfTheSingleRangeIsWithinATenThousandthOfADecibel) {
  std::mt19937 random(35);
  std::uniform_real_distribution<double> mantissa(1, 2), turn(0, 2 * M_PI);
  const float scale = FileAmpScale(1024);
  std::vector<float> re, im;
  for (int binade = -20; binade <= 126; ++binade)
    for (int i = 0; i < 29; ++i) {
      // |X| from 2^binade on (|X| A from 2^-40 on at this scale), at any phase.
      const double magnitude = std::ldexp(mantissa(random), binade), phase = turn(random);
      re.push_back(static_cast<float>(magnitude * std::cos(phase)));
      im.push_back(static_cast<float>(magnitude * std::sin(phase)));
    }
  const auto pairs = Interleave(re, im);
  const auto count = static_cast<int>(re.size());
  for (const DecibelKernels* k : KernelsOfThisMachine()) {
    std::vector<float> levels(re.size()), pairLevels(re.size());
    k->levels(re.data(), im.data(), count, ScaleSquared(scale), levels.data());
    k->pairLevels(pairs.data(), count, ScaleSquared(scale), pairLevels.data());
    for (int i = 0; i < count; ++i) {
      const double magnitude = std::hypot(double(re[i]), double(im[i])) * scale;
      ASSERT_NEAR(levels[i], LevelByLog10(magnitude), LevelToleranceDb)
          << k->name << ", bin " << i << ", |X| A " << magnitude;
      ASSERT_EQ(pairLevels[i], levels[i]) << k->name << ", pairs, bin " << i;
    }
  }
}

TEST(ScaledLevelsDb, SplitAndPairedInputsGiveTheSameBits) {
  std::vector<float> re(515), im(515);
  for (int i = 0; i < 515; ++i) {
    re[i] = static_cast<float>(std::cos(i) * 1e5);
    im[i] = static_cast<float>(std::sin(3 * i) * 1e3);
  }
  std::vector<float> split(515), paired(515);
  ScaledLevelsDb(re.data(), im.data(), 515, LiveAmpScale(1024), split.data());
  // The interleaved vector is a temporary that lives until the end of this statement, which is
  // long enough for the call to read it.
  ScaledLevelsDbFromPairs(Interleave(re, im).data(), 515, LiveAmpScale(1024), paired.data());
  EXPECT_EQ(split, paired);
}

}  // namespace

namespace {

// A running average holds full doubles, whose product with the weight rounds: a fused
// multiply-add would round once instead of twice and leave other bits than the plain formula.
// Folded beside the maxima it keeps the same bits, and the maxima are std::max's.
TEST(DecibelKernels, AverageFullDoublesToTheBitsOfThePlainFormula) {
  std::mt19937 random(29);
  std::uniform_real_distribution<double> level(-100, 20);
  const int count = 1027;
  std::vector<float> levels(count);
  std::vector<double> start(count);
  for (int i = 0; i < count; ++i) {
    levels[i] = static_cast<float>(level(random));
    start[i] = level(random);
  }
  std::vector<float> held(count);
  for (int i = 0; i < count; ++i) held[i] = static_cast<float>(level(random));
  levels[9] = NAN;  // a level that is no number leaves the held one
  for (const DecibelKernels* k : KernelsOfThisMachine()) {
    for (const int weight : {3, 1000, 155'039}) {
      std::vector<double> average = start, withMaxima = start;
      std::vector<float> maxima = held;
      k->average(levels.data(), count, weight, average.data());
      k->averageAndMaxima(levels.data(), count, weight, withMaxima.data(), maxima.data());
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(k->name) + ", weight " + std::to_string(weight) + ", bin " +
                     std::to_string(i));
        if (i != 9) {
          const double product = weight * start[i];
          ASSERT_EQ(average[i], (levels[i] + product) / (weight + 1.0));
        }
        ASSERT_EQ(std::bit_cast<uint64_t>(withMaxima[i]), std::bit_cast<uint64_t>(average[i]));
        ASSERT_EQ(maxima[i], std::max(held[i], levels[i]));
      }
    }
  }
}

}  // namespace

namespace {

// Beside the levels, to their bits, every kernel gives the scaled powers in single precision:
// the portable one its double formula rounded once more, the vector one within a few steps of
// it, +inf past the single range (a bin that reads above 385 dB there and in the tail), and
// added to sums the bits of the stored powers added after, in the same pass or by a pass of
// their own. The live scale, since the file
// scale's square is a power of two, whose products never round.
TEST(DecibelKernels, PowersBesideTheLevelsAreSinglesStoredOrAdded) {
  std::mt19937 random(35);
  std::uniform_real_distribution<double> mantissa(-2, 2), binade(-60, 90), share(0.1, 10);
  const double scaleSquared = ScaleSquared(LiveAmpScale(1024));
  for (const int count : {1, 3, 4, 7, 8, 13, 512}) {
    std::vector<float> pairs(2 * static_cast<size_t>(count));
    for (float& part : pairs)
      part = static_cast<float>(std::ldexp(mantissa(random), static_cast<int>(binade(random))));
    if (count >= 8) pairs[2 * 5] = 3e38f;  // in a vector of eight
    pairs[2 * (count - 1) + 1] = -3e38f;   // the last bin, in the tail or a vector of four
    std::vector<double> sums(static_cast<size_t>(count));
    for (double& sum : sums) sum = share(random);
    for (const DecibelKernels* k : KernelsOfThisMachine()) {
      std::vector<float> levels(sums.size()), pairLevels(sums.size()), addedLevels(sums.size());
      std::vector<float> powers(sums.size());
      std::vector<double> added = sums;
      k->pairLevels(pairs.data(), count, scaleSquared, pairLevels.data());
      k->pairLevelsAndPowers(pairs.data(), count, scaleSquared, levels.data(), powers.data());
      k->pairLevelsAddingPowers(pairs.data(), count, scaleSquared, addedLevels.data(),
                                added.data());
      std::vector<double> addedAfter = sums;
      k->addPowers(powers.data(), count, addedAfter.data());
      EXPECT_EQ(levels, pairLevels) << k->name;
      EXPECT_EQ(addedLevels, pairLevels) << k->name;
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(k->name) + ", " + std::to_string(count) + " bins, bin " +
                     std::to_string(i));
        const double re = pairs[2 * i], im = pairs[2 * i + 1];
        const double power = (re * re + im * im) * scaleSquared;
        if (power > FLT_MAX) {
          EXPECT_EQ(powers[i], INFINITY);
        } else if (k == &PortableDecibelKernels()) {
          EXPECT_EQ(powers[i], static_cast<float>(power));
        } else {
          // Below the normal singles (-380 dB, far under the floor) the steps are fixed.
          EXPECT_NEAR(powers[i], power, std::max(4 * power * FLT_EPSILON, 4.0 * FLT_TRUE_MIN));
        }
        EXPECT_EQ(added[i], sums[i] + double(powers[i]));
        EXPECT_EQ(addedAfter[i], sums[i] + double(powers[i]));
      }
    }
  }
}

}  // namespace
