#include "analyze_slice.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "decibel_levels.h"
#include "fft_lib.h"
#include "window_functions.h"

float LiveAmpScale(int n) { return static_cast<float>(2.0 / (n * 3276.8)); }
float FileAmpScale(int n) { return static_cast<float>(2.0 / (n * 32768.0)); }

namespace {

void FoldLevels(AnalyzerState& state, const float* levelsDb, bool updateAverage) {
  const int bins = state.WindowSize / 2;
  float* levels = state.RealOut.data();
  if (levelsDb != levels) std::copy_n(levelsDb, bins, levels);
  const std::span<const float> slice{levels, static_cast<size_t>(bins)};
  if (updateAverage && state.Peaks.IsOn())
    state.Peaks.HoldWithAverage(slice, state.SliceCount, state.AvgSpectrum.data());
  else if (updateAverage)
    FoldIntoAverage(levels, bins, state.SliceCount, state.AvgSpectrum.data());
  else if (state.Peaks.IsOn())
    state.Peaks.Hold(slice);
  if (updateAverage && state.AveragedSliceObserver) state.AveragedSliceObserver(slice);
}

template <class Sample>
void AnalyzeSamples(AnalyzerState& state, const Sample* samples, bool updateAverage) {
  const int n = state.WindowSize;
  for (int i = 0; i < n; ++i) state.Windowed[i] = samples[i] * state.WindowCoef[i];
  TransformWindowedSlice(state, updateAverage);
}

// The short slice stays out of the power average, which takes whole slices only.
template <class Sample>
void AnalyzeShortSamples(AnalyzerState& state, const Sample* samples, int count) {
  const auto coefficients = WindowCoefficients(state.Window, count);
  for (int i = 0; i < count; ++i) state.Windowed[i] = samples[i] * (*coefficients)[i];
  std::fill(state.Windowed.begin() + count, state.Windowed.end(), 0.0f);
  SliceLevelsDb(state.WindowSize, state.Windowed.data(), state.AmpScale, state.RealOut.data());
  FoldLevels(state, state.RealOut.data(), true);
}

}  // namespace

void AnalyzeSlice(AnalyzerState& state, bool updateAverage) {
  AnalyzeSamples(state, state.Samples.data(), updateAverage);
}

void AnalyzeSlice(AnalyzerState& state, const float* samples, bool updateAverage) {
  AnalyzeSamples(state, samples, updateAverage);
}

void AnalyzeSlice(AnalyzerState& state, const int16_t* samples, bool updateAverage) {
  AnalyzeSamples(state, samples, updateAverage);
}

void AnalyzeShortSlice(AnalyzerState& state, int count) {
  AnalyzeShortSamples(state, state.Samples.data(), count);
}

void AnalyzeShortSlice(AnalyzerState& state, const float* samples, int count) {
  AnalyzeShortSamples(state, samples, count);
}

void TransformWindowedSlice(AnalyzerState& state, bool updateAverage) {
  const int n = state.WindowSize;
  if (!updateAverage || !state.Power.IsOn()) {
    SliceLevelsDb(n, state.Windowed.data(), state.AmpScale, state.RealOut.data());
    FoldLevels(state, state.RealOut.data(), updateAverage);
    return;
  }
  // The powers go straight from the transform's pass into the sums.
  state.Power.AddWithLevels(RealHalfSpectrum(n, state.Windowed.data()), n / 2, state.AmpScale,
                            state.RealOut.data());
  FoldLevels(state, state.RealOut.data(), true);
}

void SliceLevelsDb(int n, const float* windowed, float ampScale, float* levelsDb) {
  // The imaginary input is zero by construction, so the real-input transform serves, and the
  // levels are read straight from its bins.
  ScaledLevelsDbFromPairs(RealHalfSpectrum(n, windowed), n / 2, ampScale, levelsDb);
}

void SliceLevelsAndPowers(int n, const float* windowed, float ampScale, float* levelsDb,
                          float* powers) {
  ScaledLevelsAndPowersFromPairs(RealHalfSpectrum(n, windowed), n / 2, ampScale, levelsDb, powers);
}

void FoldSliceLevels(AnalyzerState& state, const float* levelsDb, bool updateAverage,
                     const float* powers) {
  if (updateAverage && state.Power.IsOn()) {
    if (!powers)
      throw std::logic_error("an averaged slice without the powers the power average needs");
    state.Power.Add({powers, static_cast<size_t>(state.WindowSize / 2)});
  }
  FoldLevels(state, levelsDb, updateAverage);
}
