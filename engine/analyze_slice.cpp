#include "analyze_slice.h"

#include "decibel_levels.h"
#include "fft_lib.h"

float LiveAmpScale(int n) { return static_cast<float>(2.0 / (n * 3276.8)); }
float FileAmpScale(int n) { return static_cast<float>(2.0 / (n * 32768.0)); }

void AnalyzeSlice(AnalyzerState& state, bool updateAverage) {
  const int n = state.WindowSize;
  for (int i = 0; i < n; ++i) state.Windowed[i] = state.Samples[i] * state.WindowCoef[i];
  TransformWindowedSlice(state, updateAverage);
}

void TransformWindowedSlice(AnalyzerState& state, bool updateAverage) {
  const int n = state.WindowSize;
  // ImagIn is zero by construction, so the real-input transform serves, and the levels are
  // read straight from its bins.
  float* levels = state.RealOut.data();
  ScaledLevelsDbFromPairs(RealHalfSpectrum(n, state.Windowed.data()), n / 2, state.AmpScale,
                          levels);
  if (updateAverage) {
    FoldIntoAverage(levels, n / 2, state.SliceCount, state.AvgSpectrum.data());
    if (state.AveragedSliceObserver)
      state.AveragedSliceObserver({levels, static_cast<size_t>(n / 2)});
  }
  if (state.Peaks.IsOn()) state.Peaks.Hold({levels, static_cast<size_t>(n / 2)});
}
