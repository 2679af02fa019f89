#include "analyzer_state.h"

void AllocateBuffers(AnalyzerState& state) {
  const auto n = static_cast<size_t>(state.WindowSize);
  state.Windowed.assign(n, 0.0f);
  state.ImagIn.assign(n, 0.0f);
  state.Samples.assign(n, 0);
  state.RealOut.assign(n, EmptyLevelDb);
  state.ImagOut.assign(n, 0.0f);
  state.AvgSpectrum.assign(n, EmptyLevelDb);
}
