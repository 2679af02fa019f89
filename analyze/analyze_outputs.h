#pragma once
// The outputs of kestrava-analyze checked against its inputs before any work: an output never
// replaces an input or the other output. Files are compared by identity (device and inode), so
// that "a.wav", "./a.wav" and a link to it are one file; an output that does not exist yet is
// its folder's identity and its name.
#include <optional>
#include <string>

#include "analyze_options.h"

// The name standard input's CSV takes under --jobs: DIR/stdin.csv (stdin_2.csv beside a
// file stdin.wav).
inline constexpr const char* StandardInputCsvStem = "stdin";

// The per-file CSV paths of --jobs: options.csvPath is a folder whatever its spelling.
std::vector<std::string> JobsCsvPaths(const AnalyzeOptions& options);

// The line that refuses the outputs, or nothing when they may be written.
std::optional<std::string> CheckOutputs(const AnalyzeOptions& options);
