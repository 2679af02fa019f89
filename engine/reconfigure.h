#pragma once
// The parts of the rebuild after a change of FFT size (N) or sample rate that need no widget.
// The window runs them in its own order around the X-range slider's settings.
#include <cstdint>
#include <ctime>

#include "analyzer_state.h"
#include "plot_surfaces.h"

// Upper end of the X-range slider: N/2 - scopeWidth, so that the last value shows bin N/2 - 1
// in the last column. A plot as wide as the spectrum or wider gets 1, the slider's minimum,
// instead of an inverted range.
int XRangeMaximum(int windowSize, int scopeWidth);

// Big step of the X-range slider: one frequency-tick interval in bins,
// floor(N x 1000 / sampleRate) x tick spacing in kHz (1 up to N = 4096, 0.5 for 8192,
// 0.25 for 16384), rounded to nearest with halves to even.
int16_t XRangeBigStep(int windowSize, int sampleRate);

// Fresh slice buffers: the average restarts at -100 dB, and with it an on peak-hold trace
// (began now); a reference of another N or rate is dropped. Every rebuild of the buffers goes
// through here, so that the comparison traces never outlive the bins they were made for.
void RestartSliceBuffers(AnalyzerState& state, std::time_t now);

// RestartSliceBuffers, the live amplitude scale for N and
// PlotLeft = AxisLabel width - Scope width.
void ResetBuffersAndScale(AnalyzerState& state, const PlotSurfaces& surfaces);

// The frequency strip and the grid get one column per analysed bin (N/2), keeping their heights.
void ResizeFrequencySurfaces(const AnalyzerState& state, const PlotSurfaces& surfaces);
