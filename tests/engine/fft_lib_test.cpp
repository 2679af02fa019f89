#include "fft_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using Complex = std::complex<double>;

struct Spectrum {
  std::vector<float> re, im;
};

Spectrum Transform(const std::vector<float>& re, const std::vector<float>& im) {
  const int n = static_cast<int>(re.size());
  Spectrum out{std::vector<float>(n), std::vector<float>(n)};
  fft_float(n, 0, re.data(), im.data(), out.re.data(), out.im.data());
  return out;
}

std::vector<Complex> PlainDft(const std::vector<float>& re, const std::vector<float>& im) {
  const size_t n = re.size();
  std::vector<Complex> out(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t t = 0; t < n; ++t)
      out[k] += Complex(re[t], im[t]) *
                std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * t % n) / n);
  return out;
}

void ExpectSpectrum(const Spectrum& actual, const std::vector<Complex>& expected, double tol) {
  for (size_t k = 0; k < expected.size(); ++k) {
    ASSERT_NEAR(actual.re[k], expected[k].real(), tol) << "re, k = " << k;
    ASSERT_NEAR(actual.im[k], expected[k].imag(), tol) << "im, k = " << k;
  }
}

TEST(FftFloat, MatchesPlainDftForRealAndComplexInput) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1000, 1000);
  for (int n : {1, 2, 8, 64}) {
    std::vector<float> re(n), im(n, 0.0f);
    for (float& v : re) v = value(random);
    const auto realOnly = Transform(re, im);
    ExpectSpectrum(realOnly, PlainDft(re, im), 1e-2);
    for (float& v : im) v = value(random);
    const auto complexInput = Transform(re, im);
    ExpectSpectrum(complexInput, PlainDft(re, im), 1e-2);
  }
}

// Analytic signals with hand-derived spectra at every supported size: all bins k = 0 .. N - 1.
TEST(FftFloat, AnalyticSignalsAtEverySupportedSize) {
  for (int n : {1024, 2048, 4096, 8192, 16384}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const int bin = n / 8 + 3;
    const double amplitude = 1000;
    std::vector<float> zero(n, 0.0f), dc(n, 1.0f), impulse(n, 0.0f), cosine(n), sine(n);
    impulse[5] = 1;
    for (int t = 0; t < n; ++t) {
      const double phase = 2 * std::numbers::pi * bin * t / n;
      cosine[t] = static_cast<float>(amplitude * std::cos(phase));
      sine[t] = static_cast<float>(amplitude * std::sin(phase));
    }
    std::vector<Complex> dcBins(n), impulseBins(n), cosineBins(n), toneBins(n);
    dcBins[0] = n;
    for (int k = 0; k < n; ++k)
      impulseBins[k] = std::polar(1.0, -2 * std::numbers::pi * (5.0 * k) / n);
    cosineBins[bin] = cosineBins[n - bin] = amplitude * n / 2;
    toneBins[bin] = amplitude * n;  // cos + j sin is one exponential: a single bin

    const double tol = 1e-6 * amplitude * n;
    ExpectSpectrum(Transform(dc, zero), dcBins, 1e-6 * n);
    ExpectSpectrum(Transform(impulse, zero), impulseBins, 1e-6);
    ExpectSpectrum(Transform(cosine, zero), cosineBins, tol);
    ExpectSpectrum(Transform(cosine, sine), toneBins, tol);
  }
}

TEST(FftFloat, LeavesInputsUnchanged) {
  const int n = 1024;
  std::vector<float> re(n), im(n);
  for (int t = 0; t < n; ++t) {
    re[t] = static_cast<float>(t % 17) - 8;
    im[t] = t % 3 == 0 ? 0.5f : 0.0f;
  }
  for (auto imag : {std::vector<float>(n, 0.0f), im}) {
    const auto reBefore = re, imBefore = imag;
    Transform(re, imag);
    EXPECT_EQ(re, reBefore);
    EXPECT_EQ(imag, imBefore);
  }
}

// Separate threads keep separate plans; sizes that change on every call replan each time.
TEST(FftFloat, ThreadsWithDifferentSizesDoNotDisturbEachOther) {
  auto work = [](int firstSize, bool* ok) {
    for (int round = 0; round < 50; ++round) {
      const int n = round % 2 ? firstSize : 2 * firstSize;
      const auto out = Transform(std::vector<float>(n, 1.0f), std::vector<float>(n, 0.0f));
      if (std::fabs(out.re[0] - n) > 1e-3 || std::fabs(out.re[1]) > 1e-3) *ok = false;
    }
  };
  bool ok1 = true, ok2 = true;
  std::thread first(work, 1024, &ok1), second(work, 4096, &ok2);
  first.join();
  second.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

// A size prepared on one thread while others make their first plans of it: the planner is
// shared, so the preparing must not race with their planning, nor change what they compute.
TEST(PrepareTransforms, WhileOtherThreadsPlanTheSameSizeTheirTransformsStayRight) {
  const int n = 1536;  // of no other test, so that the threads make the first plans of it
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-1000, 1000);
  std::vector<float> re(n), zeros(n, 0.0f);
  for (float& v : re) v = value(random);
  const std::vector<Complex> expected = PlainDft(re, zeros);
  std::vector<Spectrum> results(3);
  {
    std::jthread preparing([] { PrepareTransforms(n); });
    std::vector<std::jthread> transforming;
    for (Spectrum& result : results)
      transforming.emplace_back([&] { result = Transform(re, zeros); });
  }
  for (const Spectrum& result : results) ExpectSpectrum(result, expected, 0.5);
}

// The direct real-input transform gives the bins of the general one to the bit, whether the
// input has the plan's alignment or not, and leaves its input alone.
TEST(RealHalfSpectrum, SameBitsAsFftFloatWithAZeroImaginaryInput) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-30000, 30000);
  for (int n : {1, 2, 6, 1024, 2048, 4096, 8192, 16384}) {
    std::vector<float> buffer(n + 1);
    for (float& v : buffer) v = value(random);
    for (const float* input : {buffer.data(), buffer.data() + 1}) {
      const std::vector<float> re(input, input + n), before = re;
      const auto general = Transform(re, std::vector<float>(n, 0.0f));
      const float* pairs = RealHalfSpectrum(n, input);
      for (int k = 0; k <= n / 2; ++k) {
        ASSERT_EQ(std::bit_cast<uint32_t>(pairs[2 * k]), std::bit_cast<uint32_t>(general.re[k]))
            << "N = " << n << ", re, k = " << k;
        ASSERT_EQ(std::bit_cast<uint32_t>(pairs[2 * k + 1]), std::bit_cast<uint32_t>(general.im[k]))
            << "N = " << n << ", im, k = " << k;
      }
      EXPECT_TRUE(std::equal(before.begin(), before.end(), input)) << "N = " << n;
    }
  }
}

// More sizes than the cache keeps, in turn and back again: each transform still uses the plan
// of its own size.
TEST(FftFloat, SizesBeyondTheCacheReplaceTheLeastRecentlyUsed) {
  const int sizes[] = {1024, 2048, 4096, 8192, 16384, 64, 1024, 16384, 8, 2048, 1024, 64, 4096};
  for (int round = 0; round < 2; ++round) {
    for (int n : sizes) {
      std::vector<float> impulse(n, 0.0f);
      impulse[1] = 1;
      const auto out = Transform(impulse, std::vector<float>(n, 0.0f));
      for (int k : {0, 1, n / 4, n - 1}) {
        const auto expected = std::polar(1.0, -2 * std::numbers::pi * k / n);
        ASSERT_NEAR(out.re[k], expected.real(), 1e-6) << "N = " << n << ", k = " << k;
        ASSERT_NEAR(out.im[k], expected.imag(), 1e-6) << "N = " << n << ", k = " << k;
      }
      const float* pairs = RealHalfSpectrum(n, impulse.data());
      ASSERT_EQ(pairs[2 * (n / 4)], out.re[n / 4]) << "N = " << n;
    }
  }
}

}  // namespace
