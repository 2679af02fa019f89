#include "reference_curve.h"

#include <algorithm>

#include "analysis_csv.h"
#include "analyzer_state.h"

ReferenceCurve FreezeAverage(const AnalyzerState& state, std::time_t now) {
  const size_t bins =
      std::min(static_cast<size_t>(std::max(state.WindowSize / 2, 0)), state.AvgSpectrum.size());
  ReferenceCurve reference;
  reference.levelsDb.assign(state.AvgSpectrum.begin(), state.AvgSpectrum.begin() + bins);
  reference.windowSize = state.WindowSize;
  reference.sampleRateHz = state.SampleRate;
  reference.source = "long-term average of " + std::to_string(SlicesAveraged(state)) + " slices";
  reference.taken = now;
  return reference;
}

std::string ReferenceMismatch(const ReferenceCurve& reference, int32_t windowSize,
                              int32_t sampleRateHz) {
  std::string why;
  if (reference.windowSize != windowSize) {
    why = "The reference was analysed with FFT size " + std::to_string(reference.windowSize) +
          "; the analyzer uses " + std::to_string(windowSize) + ".";
  }
  if (reference.sampleRateHz != sampleRateHz) {
    if (!why.empty()) why += ' ';
    why += "The reference was analysed at " + std::to_string(reference.sampleRateHz) +
           " Hz; the analyzer runs at " + std::to_string(sampleRateHz) + " Hz.";
  }
  return why;
}

void DropMismatchedReference(AnalyzerState& state) {
  if (state.Reference &&
      !ReferenceMismatch(*state.Reference, state.WindowSize, state.SampleRate).empty()) {
    state.Reference.reset();
  }
}
