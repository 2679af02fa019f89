#pragma once
// kestrava-analyze from its parsed options to its exit status: the batch (or the independent
// files of --jobs), the CSV on the output stream or in files, the picture.
#include <ctime>
#include <ostream>

#include "analyze_options.h"

inline constexpr int ExitAllAnalyzed = 0;
inline constexpr int ExitSomethingSkipped = 1;  // a file skipped or an output not written
inline constexpr int ExitUsage = 2;

// out receives the CSV when no --csv is given; errors one line per message. Outputs that would
// replace an input or each other are refused before any work (ExitUsage). A picture needs a
// running QGuiApplication. when is the time the CSV header names.
int RunAnalyze(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
               std::time_t when);
