#include "analyze_slice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

#include "fft_lib.h"
#include "window_functions.h"

namespace {

AnalyzerState StateFor(int n, const char* window, float ampScale) {
  AnalyzerState s;
  s.WindowSize = n;
  AllocateBuffers(s);
  ComputeWindow(s, window, n);
  s.AmpScale = ampScale;
  s.SliceCount = 1;
  return s;
}

void FillCosine(AnalyzerState& s, int bin, double amplitude) {
  const int n = s.WindowSize;
  for (int i = 0; i < n; ++i)
    s.Samples[i] =
        static_cast<int16_t>(std::lround(amplitude * std::cos(2 * std::numbers::pi * bin * i / n)));
}

TEST(AnalyzeSlice, FullScaleSinusoidReadsTheLevelOfItsWindowAndScale) {
  const struct {
    const char* window;
    bool fileScale;
    double levelDb;
  } cases[] = {{"Boxcar", false, 20.0}, {"Hanning", false, 14.0}, {"Boxcar", true, 0.0}};
  for (const auto& c : cases) {
    auto s = StateFor(1024, c.window, c.fileScale ? FileAmpScale(1024) : LiveAmpScale(1024));
    FillCosine(s, 100, 32767);
    AnalyzeSlice(s, false);
    EXPECT_NEAR(s.RealOut[100], c.levelDb, 0.05) << c.window << (c.fileScale ? " file" : " live");
  }
}

TEST(AnalyzeSlice, AllZeroSliceGivesTheFloorInEveryBin) {
  auto s = StateFor(1024, "Hanning", LiveAmpScale(1024));
  AnalyzeSlice(s, false);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(s.RealOut[i], FloorDb) << "bin " << i;
}

TEST(AnalyzeSlice, LeavesTheUpperHalfOfRealOutAsTheRawTransform) {
  auto s = StateFor(1024, "Hamming", LiveAmpScale(1024));
  FillCosine(s, 37, 9000);
  AnalyzeSlice(s, true);
  std::vector<float> re(1024), im(1024);
  fft_float(1024, 0, s.Windowed.data(), s.ImagIn.data(), re.data(), im.data());
  for (int i = 512; i < 1024; ++i) ASSERT_EQ(s.RealOut[i], re[i]) << "element " << i;
  EXPECT_NE(s.RealOut[1024 - 37], s.RealOut[37]) << "lower half is in dB";
}

// A -40 dB bin over the fresh -100 dB average; the other bins are at the floor.
TEST(TransformWindowedSlice, FirstAveragedSliceWeighsThePreviousAverageAsOneSlice) {
  auto s = StateFor(1024, "Boxcar", LiveAmpScale(1024));
  for (int i = 0; i < 1024; ++i)
    s.Windowed[i] = static_cast<float>(32.768 * std::cos(2 * std::numbers::pi * 100 * i / 1024));
  TransformWindowedSlice(s, true);
  EXPECT_NEAR(s.RealOut[100], -40.0, 1e-3);
  EXPECT_NEAR(s.AvgSpectrum[100], -70.0, 1e-3);
  EXPECT_EQ(s.AvgSpectrum[300], (FloorDb - 100.0) / 2);
  EXPECT_EQ(s.SliceCount, 1);
}

TEST(AnalyzeSlice, AverageOfARunIsTheMeanOfTheStartAverageAndEverySlice) {
  auto s = StateFor(2048, "Blackman", LiveAmpScale(2048));
  std::vector<double> sum(1024, EmptyLevelDb);
  const double amplitudes[] = {30000, 50, 1200, 7, 0, 16000};
  for (double amplitude : amplitudes) {
    FillCosine(s, 200, amplitude);
    s.Samples[11] = 300;  // a broadband click so that every bin changes
    AnalyzeSlice(s, true);
    for (int i = 0; i < 1024; ++i) sum[i] += s.RealOut[i];
    ++s.SliceCount;
  }
  const double slices = std::size(amplitudes) + 1;
  for (int i = 0; i < 1024; ++i) ASSERT_NEAR(s.AvgSpectrum[i], sum[i] / slices, 1e-9) << i;

  const auto frozen = s.AvgSpectrum;
  FillCosine(s, 90, 20000);
  AnalyzeSlice(s, false);
  EXPECT_EQ(s.AvgSpectrum, frozen);
}

// Every level must match the plain double computation (sqrt, then log of the scaled magnitude)
// to within one single-precision step.
TEST(AnalyzeSlice, LevelsWithinOneUlpOfTheExactDoubleComputation) {
  std::mt19937 random(2024);
  for (int n : {1024, 16384}) {
    for (float scale : {LiveAmpScale(n), FileAmpScale(n)}) {
      for (int peak : {32767, 400, 3}) {
        auto s = StateFor(n, "Hanning", scale);
        std::uniform_int_distribution<int> sample(-peak, peak);
        for (auto& v : s.Samples) v = static_cast<int16_t>(sample(random));
        AnalyzeSlice(s, false);
        std::vector<float> re(n), im(n);
        fft_float(n, 0, s.Windowed.data(), s.ImagIn.data(), re.data(), im.data());
        for (int i = 0; i < n / 2; ++i) {
          const double m = std::sqrt(double(re[i]) * re[i] + double(im[i]) * im[i]);
          float exact = m * scale != 0 ? float(8.685889f * std::log(m * scale)) : FloorDb;
          if (exact < FloorDb) exact = FloorDb;
          const float actual = s.RealOut[i];
          ASSERT_TRUE(actual == exact || std::nextafter(exact, actual) == actual)
              << "N = " << n << ", peak " << peak << ", bin " << i << ": " << actual << " vs "
              << exact;
        }
      }
    }
  }
}

}  // namespace
