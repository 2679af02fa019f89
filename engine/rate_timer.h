#pragma once
// Slices-per-second measurement of a run, on std::chrono::steady_clock: the Timer* fields of
// AnalyzerState hold nanosecond tick counts, so TimerFrequency is 1e9 ticks per second.
#include <string>

#include "analyzer_state.h"

// Sets TimerFrequency, measures the cost of one clock reading into TimerOverhead, and starts
// the run at TimerStart.
void StartRateTimer(AnalyzerState& state);

// Stops the measurement (TimerEnd) and returns SliceRateCaption. decimalPoint is the locale's
// (the window passes QLocale().decimalPoint()).
std::string ShowSliceRate(AnalyzerState& state, char decimalPoint = '.');

// The caption for Sps, e.g. "43.1 slices/s": SliceCount slices over TimerEnd - TimerStart less
// TimerOverhead, in seconds of TimerFrequency ticks.
std::string SliceRateCaption(const AnalyzerState& state, char decimalPoint);

// The "###.#" rule: one decimal, rounded; no leading zero before the decimal point; the point
// always written; a final zero decimal dropped. 43.07 -> "43.1", 43 -> "43.", 0.46 -> ".5".
std::string FormatSliceRate(double slicesPerSecond, char decimalPoint);
