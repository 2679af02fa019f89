#pragma once
// kestrava-analyze from its parsed options to its exit status: the batch (or the independent
// files of --jobs), the CSV on the output stream or in files, the picture.
#include <ctime>
#include <ostream>

#include "analyze_options.h"
#include "batch_picture.h"

inline constexpr int ExitAllAnalyzed = 0;
inline constexpr int ExitSomethingSkipped = 1;  // a file skipped or an output not written
inline constexpr int ExitUsage = 2;

// out receives the CSV when no --csv is given; errors one line per message. Outputs that would
// replace an input or each other are refused before any work (ExitUsage). The picture of
// --png comes from makePicture, asked before the batch; when it cannot be made, nothing is
// analysed or written. when is the time the CSV header names.
int RunAnalyzeWith(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
                   std::time_t when, const PictureMaker& makePicture);

// RunAnalyzeWith the picture drawn in this process, which must run a QGuiApplication for it.
// Defined in kestrava_analyze, the library with Qt.
int RunAnalyze(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
               std::time_t when);
