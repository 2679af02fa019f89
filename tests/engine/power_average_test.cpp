#include "power_average.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <numeric>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyze_slice.h"
#include "reconfigure.h"
#include "slice_level_threads.h"
#include "window_functions.h"

namespace {

AnalyzerState FileState(int n, const char* window) {
  AnalyzerState s;
  s.WindowSize = n;
  AllocateBuffers(s);
  ComputeWindow(s, WindowTypeOrThrow(window), n);
  s.AmpScale = FileAmpScale(n);
  s.SliceCount = 1;
  return s;
}

// Analyses the slices one after the other as the one-thread sources do.
void AnalyzeSlices(AnalyzerState& s, std::span<const int16_t> samples) {
  const auto n = static_cast<size_t>(s.WindowSize);
  for (size_t at = 0; at + n <= samples.size(); at += n) {
    std::copy_n(samples.begin() + static_cast<ptrdiff_t>(at), n, s.Samples.begin());
    AnalyzeSlice(s, true);
    ++s.SliceCount;
  }
}

std::vector<int16_t> GaussianNoise(size_t count, double sigma, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> sample(0, sigma);
  std::vector<int16_t> samples(count);
  for (auto& s : samples)
    s = static_cast<int16_t>(std::clamp(std::lround(sample(random)), -32768L, 32767L));
  return samples;
}

TEST(PowerAverage, IsOffAtStartUpAndTakesOnlyAveragedWholeSlices) {
  AnalyzerState s = FileState(64, "Hanning");
  const std::vector<int16_t> noise = GaussianNoise(64, 1000, 1);
  std::copy(noise.begin(), noise.end(), s.Samples.begin());
  AnalyzeSlice(s, true);
  EXPECT_FALSE(s.Power.IsOn());
  EXPECT_TRUE(s.Power.Sums().empty());

  s.Power.SwitchOn(32);
  AnalyzeSlice(s, true);
  AnalyzeSlice(s, false);    // shown, not averaged
  AnalyzeShortSlice(s, 20);  // a file's last, shorter slice
  EXPECT_EQ(s.Power.Slices(), 1);
  // A path that folds levels without their powers would leave the power average short.
  EXPECT_THROW(FoldSliceLevels(s, s.RealOut.data(), true), std::logic_error);
  EXPECT_NO_THROW(FoldSliceLevels(s, s.RealOut.data(), false));

  RestartSliceBuffers(s, 0);
  EXPECT_TRUE(s.Power.IsOn());
  EXPECT_EQ(s.Power.Slices(), 0);
  EXPECT_EQ(s.Power.Sums(), std::vector<double>(32, 0.0));
  EXPECT_TRUE(PowerAverageLevelsDb(s.Power).empty());
  s.Power.SwitchOff();
  RestartSliceBuffers(s, 0);
  EXPECT_FALSE(s.Power.IsOn());
  EXPECT_TRUE(s.Power.Sums().empty());
}

// A bin-centred tone of amplitude a under Boxcar has the power (a / 32768)^2 on the file scale;
// sounding in half the slices, its power average is 3.01 dB under its level, whereas the mean of
// the levels lies halfway to the floor. A bin without power reads the floor.
TEST(PowerAverageLevelsDb, ATonePresentInHalfTheSlicesReadsHalfItsPower) {
  constexpr int n = 1024, bin = 100;
  AnalyzerState s = FileState(n, "Boxcar");
  s.Power.SwitchOn(n / 2);
  const double amplitude = 16384;
  std::vector<int16_t> samples(static_cast<size_t>(8 * n), 0);
  for (int slice = 0; slice < 8; slice += 2)
    for (int i = 0; i < n; ++i)
      samples[static_cast<size_t>(slice * n + i)] = static_cast<int16_t>(
          std::lround(amplitude * std::cos(2 * std::numbers::pi * bin * i / n)));
  AnalyzeSlices(s, samples);
  const std::vector<double> levels = PowerAverageLevelsDb(s.Power);
  ASSERT_EQ(levels.size(), size_t{n / 2});
  EXPECT_NEAR(levels[bin], 10 * std::log10(0.5 * std::pow(amplitude / 32768, 2)), 1e-4);
  EXPECT_EQ(levels[bin + 7], FloorDb);
  EXPECT_LT(s.AvgSpectrum[bin], -40);  // the levels' mean, with the floor and the starting slice
}

// The n-point DFT of x at bin k in double, from a table of exact angles.
double DftPower(const std::vector<double>& x, int k, const std::vector<double>& cosines,
                const std::vector<double>& sines) {
  const size_t n = x.size();
  double re = 0, im = 0;
  for (size_t j = 0; j < n; ++j) {
    const size_t at = (static_cast<size_t>(k) * j) % n;
    re += x[j] * cosines[at];
    im -= x[j] * sines[at];
  }
  return re * re + im * im;
}

// Gaussian noise of known variance at N = 4096: the power average reads the bins' true power
// (within the scatter of 48 slices over 2000 bins) and agrees bin by bin with the power
// computed directly in double. The mean of the floored dB levels does not: with every bin at
// -60 dBFS it reads some 3 dB low (the mean of a logarithm, and the starting slice); for noise
// of -60 dBFS over the whole band (RMS 32.768), whose bins lie 2 dB above the floor, the floor
// lifts it back most of the way, but not to the truth.
TEST(PowerAverage, NoiseOfKnownPowerReadsItsLevelAndTheDirectComputation) {
  constexpr int n = 4096, slices = 48;
  const std::vector<float>& w = *WindowCoefficients(WindowType::Hanning, n);
  const double sum = std::accumulate(w.begin(), w.end(), 0.0);
  const double sumSquares = std::inner_product(w.begin(), w.end(), w.begin(), 0.0);
  const double mean = sum / n, dbfsGain = -20 * std::log10(mean);
  const double scale = FileAmpScale(n);
  // Noise of variance v (with the 1/12 of rounding to 16 bits) gives each bin the power
  // v * sum(w^2) * AmpScale^2 on the file scale.
  const auto binDbfs = [&](double sigma) {
    return 10 * std::log10((sigma * sigma + 1.0 / 12) * sumSquares * scale * scale) + dbfsGain;
  };
  struct Case {
    const char* name;
    double sigma, levelMeanLowestDb, levelMeanHighestDb;  // the level average against the truth
  };
  const Case cases[] = {
      {"-60 dBFS in every bin", std::sqrt(1e-6 / (sumSquares * scale * scale)) * mean, -9, -2},
      {"-60 dBFS over the band", 32.768, -1.5, -0.15},
  };
  std::vector<double> cosines(n), sines(n);
  for (int j = 0; j < n; ++j) {
    cosines[j] = std::cos(2 * std::numbers::pi * j / n);
    sines[j] = std::sin(2 * std::numbers::pi * j / n);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzerState s = FileState(n, "Hanning");
    const std::vector<int16_t> noise =
        GaussianNoise(static_cast<size_t>(slices) * n, c.sigma, 4096);
    s.Power.SwitchOn(n / 2);
    AnalyzeSlices(s, noise);
    ASSERT_EQ(s.Power.Slices(), slices);
    const std::vector<double> levels = PowerAverageLevelsDb(s.Power);
    for (int k = 3; k < n / 2; k += 97) {
      double power = 0;
      for (int slice = 0; slice < slices; ++slice) {
        std::vector<double> windowed(n);
        for (int j = 0; j < n; ++j)  // the singles the engine transforms
          windowed[j] = static_cast<float>(noise[static_cast<size_t>(slice * n + j)] * w[j]);
        power += DftPower(windowed, k, cosines, sines) * scale * scale;
      }
      EXPECT_NEAR(levels[k], 10 * std::log10(power / slices), 1e-4) << "bin " << k;
    }
    double power = 0, levelMean = 0;
    for (int k = 2; k < n / 2; ++k) {
      power += std::pow(10.0, levels[k] / 10);
      levelMean += s.AvgSpectrum[k];
    }
    const int bins = n / 2 - 2;
    const double truth = binDbfs(c.sigma);
    EXPECT_NEAR(10 * std::log10(power / bins) + dbfsGain, truth, 0.1);
    const double levelError = levelMean / bins + dbfsGain - truth;
    EXPECT_GT(levelError, c.levelMeanLowestDb);
    EXPECT_LT(levelError, c.levelMeanHighestDb);
  }
}

std::vector<int16_t> UniformNoise(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-20000, 20000);
  std::vector<int16_t> samples(count);
  for (auto& s : samples) s = static_cast<int16_t>(sample(random));
  return samples;
}

// Power sums from a second file of a batch go on from the first's: the one-thread path from
// `before` slices of the noise, then `slices` more.
PowerAverage SerialPower(int n, const std::vector<int16_t>& samples, int before, int slices) {
  AnalyzerState s = FileState(n, "Blackman");
  s.Power.SwitchOn(n / 2);
  AnalyzeSlices(s, std::span(samples).first(static_cast<size_t>(before + slices) * n));
  return s.Power;
}

// The threads, folding by bin ranges, taking the levels back one by one, or reading the slices
// themselves, give the one-thread path's power sums to the bit, on every cut of bins and chunks.
TEST(SliceLevelThreadsPower, GivesTheOneThreadBitsOnEveryThreadCount) {
  struct Case {
    int n, threads, perChunk, slices;
  };
  for (const Case& c : {Case{1024, 1, 4, 30}, Case{1024, 3, 7, 100}, Case{556, 4, 5, 53},
                        Case{64, 8, 3, 40}, Case{4096, 15, 1, 37}, Case{1024, 4, 8, 0}}) {
    SCOPED_TRACE("n " + std::to_string(c.n) + ", " + std::to_string(c.threads) + " threads, " +
                 std::to_string(c.perChunk) + " a chunk, " + std::to_string(c.slices) + " slices");
    constexpr int before = 3;
    const std::vector<int16_t> samples =
        UniformNoise(static_cast<size_t>(before + c.slices) * c.n, 7);
    const PowerAverage serial = SerialPower(c.n, samples, before, c.slices);
    const std::vector<float>& window = *WindowCoefficients(WindowType::Blackman, c.n);
    const auto slice = [&](int index) {
      return std::span(samples).subspan(static_cast<size_t>(index) * c.n, static_cast<size_t>(c.n));
    };

    // Folding by ranges, the caller filling the chunks.
    PowerAverage folded = SerialPower(c.n, samples, before, 0);
    std::vector<double> average(c.n / 2, -100.0);
    {
      SliceLevelThreads threads(
          c.threads, c.n, window.data(), FileAmpScale(c.n), c.perChunk,
          {.average = average.data(), .maxima = nullptr, .firstWeight = 1, .power = &folded});
      for (int done = 0; done < c.slices;) {
        const std::span<int16_t> chunk = threads.HelpUntilFreeChunk();
        const int count = std::min(c.perChunk, c.slices - done);
        for (int i = 0; i < count; ++i)
          std::copy_n(slice(before + done + i).begin(), c.n,
                      chunk.begin() + static_cast<ptrdiff_t>(i) * c.n);
        threads.Publish(count);
        done += count;
      }
      threads.FinishFolding();
    }
    EXPECT_EQ(folded.Sums(), serial.Sums());
    EXPECT_EQ(folded.Slices(), serial.Slices());

    // Reading the slices on the threads.
    PowerAverage read = SerialPower(c.n, samples, before, 0);
    {
      SliceLevelThreads threads(
          c.threads, c.n, window.data(), FileAmpScale(c.n), c.perChunk,
          {.average = average.data(), .maxima = nullptr, .firstWeight = 1, .power = &read},
          [&](uint64_t first, std::span<int16_t> out) {
            const int count = static_cast<int>(out.size()) / c.n;
            for (int i = 0; i < count; ++i)
              std::copy_n(slice(before + static_cast<int>(first) + i).begin(), c.n,
                          out.begin() + static_cast<ptrdiff_t>(i) * c.n);
            return count;
          });
      threads.StartReading(static_cast<uint64_t>(c.slices));
      while (threads.HelpReading()) {
      }
      threads.FinishFolding();
    }
    EXPECT_EQ(read.Sums(), serial.Sums());
    EXPECT_EQ(read.Slices(), serial.Slices());

    // Levels and powers handed back one slice at a time.
    AnalyzerState s = FileState(c.n, "Blackman");
    s.Power.SwitchOn(c.n / 2);
    AnalyzeSlices(s, std::span(samples).first(static_cast<size_t>(before) * c.n));
    {
      SliceLevelThreads threads(c.threads, c.n, window.data(), FileAmpScale(c.n), c.perChunk, true);
      int filled = 0;
      const auto fill = [&] {
        for (std::span<int16_t> chunk;
             filled < c.slices && !(chunk = threads.FreeChunk()).empty();) {
          const int count = std::min(c.perChunk, c.slices - filled);
          for (int i = 0; i < count; ++i)
            std::copy_n(slice(before + filled + i).begin(), c.n,
                        chunk.begin() + static_cast<ptrdiff_t>(i) * c.n);
          threads.Publish(count);
          filled += count;
        }
      };
      fill();
      while (threads.AnyPublished()) {
        const std::span<const float> levels = threads.Oldest();
        const std::span<const float> powers = threads.OldestPowers();
        ASSERT_EQ(powers.size(), levels.size());
        for (size_t at = 0; at < levels.size(); at += static_cast<size_t>(c.n / 2)) {
          FoldSliceLevels(s, levels.data() + at, true, powers.data() + at);
          ++s.SliceCount;
        }
        threads.Release();
        fill();
      }
    }
    EXPECT_EQ(s.Power.Sums(), serial.Sums());
    EXPECT_EQ(s.Power.Slices(), serial.Slices());
  }
}

}  // namespace
