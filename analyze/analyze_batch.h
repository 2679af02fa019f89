#pragma once
// Files analysed as one batch without a window, exactly as a drop of them on the plot analyses
// them: the same slices, last slice, file scale, checks and average. The differences are the
// terminal's: a message is a line, a stereo file takes the --channel choice or is refused, and
// a refused file (or a folder) is skipped while the rest of the batch still runs.
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis_csv.h"
#include "analysis_settings.h"
#include "analyze_console_host.h"
#include "analyzer_state.h"
#include "file_analysis.h"

struct BatchOutcome {
  AnalyzerState state;                  // as the batch end left it: the average, SliceCount
  SpectrumSource source;                // the files that reached the average, the file scale
  std::vector<std::string> incomplete;  // of those, the files cut short by a read fault
  std::vector<std::string> skipped;     // refused files and folders, in batch order
  // The restarts that left earlier files out, as the CSV names them ("at FILE, rate R").
  std::vector<std::string> restarts;
  LevelSettings levels;  // the settings' levels, which the CSV reports on
};

class BatchPlot;

// Sees the levels of every slice in the average (AnalyzerState::AveragedSliceObserver).
using AveragedSliceObserver = std::function<void(std::span<const float> levelsDb)>;

// reportLine receives every message as one line ("path: text"), on the calling thread;
// anyFormatHint ends a refusal that settings.anyFormat would read (the front end's words). plot,
// when given, draws what the window would draw, for a capture after the batch. clock paces
// the frames as in the window (steady_clock when empty); nothing of the outcome depends on it.
BatchOutcome AnalyzeBatch(const AnalysisSettings& settings, std::span<const std::string> files,
                          const std::function<void(const std::string&)>& reportLine,
                          BatchPlot* plot = nullptr, FileAnalysis::Clock clock = {},
                          AveragedSliceObserver observer = {},
                          const std::string& anyFormatHint = AnyFormatHint,
                          KeptFoldThreads* keptThreads = nullptr);

// The files grouped by the rate their headers give, for one batch per rate: each group in the
// files' order, the groups in the order of their first files. A file whose rate cannot be read
// is a group of its own at rate 0, whose batch reports it.
std::vector<std::pair<int, std::vector<std::string>>> FilesByRate(
    std::span<const std::string> files);

// The last paragraph of a refusal that any_format=True would read, in Python's words.
inline constexpr const char* PythonAnyFormatHint =
    "use any_format=True to analyse it at its own rate and depth";

// Takes the Kestrava CSV at path as the outcome's reference when it matches the batch's FFT
// size, rate, scale and weighting (ReferenceLevelsMismatch), and draws a frame with it on the plot
// when given; otherwise the line that says why not ("path: ...").
std::optional<std::string> TakeReference(BatchOutcome& outcome, const std::string& path,
                                         BatchPlot* plot, std::time_t when);

// What the header of a batch's CSV says, whoever writes it: the program and date, the window,
// the files and their scale, those cut short, the slices averaged, and the peak held over the
// batch's slices (slicesHeld of them); the comparison columns are the peak's.
SpectrumCsvInfo BatchCsvInfo(WindowType window, SpectrumSource source,
                             std::vector<std::string> incomplete, int32_t slicesAveraged,
                             int64_t slicesHeld, std::time_t when,
                             std::vector<std::string> restarts = {});

// The CSV of the batch's newest slice, average, peak-hold trace and power average on the
// outcome's levels, and of the reference with the difference when the outcome has one. The
// levels must pass LevelsRefusal (std::invalid_argument otherwise).
std::string BatchCsv(const BatchOutcome& outcome, std::time_t when);
