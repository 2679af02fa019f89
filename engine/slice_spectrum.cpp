#include "slice_spectrum.h"

#include <cmath>

#include "fft_lib.h"

namespace {

// 20 / ln 10 to six decimals, as a single.
constexpr float DbPerNeper = 8.685889f;

}  // namespace

float LiveAmpScale(int n) { return static_cast<float>(2.0 / (n * 3276.8)); }
float FileAmpScale(int n) { return static_cast<float>(2.0 / (n * 32768.0)); }

void AnalyzeSlice(AnalyzerState& state, bool updateAverage) {
  const int n = state.WindowSize;
  for (int i = 0; i < n; ++i) state.Windowed[i] = state.Samples[i] * state.WindowCoef[i];
  TransformWindowedSlice(state, updateAverage);
}

void TransformWindowedSlice(AnalyzerState& state, bool updateAverage) {
  const int n = state.WindowSize;
  fft_float(n, 0, state.Windowed.data(), state.ImagIn.data(), state.RealOut.data(),
            state.ImagOut.data());
  const double scale = state.AmpScale;
  const double count = state.SliceCount;
  for (int i = 0; i < n / 2; ++i) {
    const double re = state.RealOut[i];
    const double im = state.ImagOut[i];
    const double scaled = std::sqrt(re * re + im * im) * scale;
    float level = scaled != 0.0 ? static_cast<float>(DbPerNeper * std::log(scaled)) : FloorDb;
    if (level < FloorDb) level = FloorDb;
    state.RealOut[i] = level;
    if (updateAverage) state.AvgSpectrum[i] = (level + count * state.AvgSpectrum[i]) / (count + 1);
  }
}
