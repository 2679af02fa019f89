#include "reconfigure.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "analysis_limits.h"
#include "analyze_slice.h"

int XRangeMaximum(int windowSize, int scopeWidth) {
  return std::max(1, windowSize / 2 - scopeWidth);
}

int16_t XRangeBigStep(int windowSize, int sampleRate) {
  const double binsPerKHz = std::floor(static_cast<double>(windowSize) * 1000.0 / sampleRate);
  return static_cast<int16_t>(std::nearbyint(binsPerKHz * TickSpacingKHz(windowSize)));
}

void RestartSliceBuffers(AnalyzerState& state, std::time_t now) {
  AllocateBuffers(state);
  state.Peaks.Restart(state.WindowSize / 2, now);
  DropMismatchedReference(state);
}

void ResetBuffersAndScale(AnalyzerState& state, const PlotSurfaces& surfaces) {
  RestartSliceBuffers(state, std::time(nullptr));
  state.AmpScale = LiveAmpScale(state.WindowSize);
  state.PlotLeft = static_cast<int16_t>(surfaces.AxisLabel.Width() - surfaces.Scope.Width());
}

void ResizeFrequencySurfaces(const AnalyzerState& state, const PlotSurfaces& surfaces) {
  const int bins = state.WindowSize / 2;
  surfaces.XAxisBuff.SetSize(bins, surfaces.XAxisBuff.Height());
  surfaces.Grid.SetSize(bins, surfaces.Grid.Height());
}
