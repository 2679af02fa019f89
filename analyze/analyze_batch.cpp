#include "analyze_batch.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "analyze_console_host.h"
#include "analyze_levels.h"
#include "analyze_options.h"
#include "batch_picture.h"
#include "file_analysis.h"
#include "file_checks.h"
#include "level_csv.h"
#include "reconfigure.h"
#include "reference_csv.h"
#include "reference_drop.h"
#include "sndfile_reader.h"
#include "version.h"
#include "window_functions.h"

namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  return path != StandardInputPath && std::filesystem::is_directory(path, error);
}

// Not a message of the window, which restarts silently: without it a CSV naming only the later
// files would be the only sign that the earlier ones were dropped.
std::string RestartLine(const std::string& path, int32_t rate) {
  return ConsoleMessageLine(path, "switched the sample rate to " + std::to_string(rate) +
                                      " Hz, which restarts the average: the files before it are "
                                      "left out");
}

}  // namespace

BatchOutcome AnalyzeBatch(const AnalysisSettings& settings, std::span<const std::string> files,
                          const std::function<void(const std::string&)>& reportLine,
                          BatchPlot* plot, FileAnalysis::Clock clock,
                          AveragedSliceObserver observer, const std::string& anyFormatHint,
                          KeptFoldThreads* keptThreads) {
  BatchOutcome outcome;
  outcome.source.scale = AmplitudeScale::File;
  outcome.source.formatFullScale = settings.anyFormat;
  outcome.levels = settings.levels;
  std::vector<std::string> entries;
  for (const auto& path : files) {
    if (IsFolder(path)) {
      reportLine(ConsoleMessageLine(path, "This is a folder, not a sound file"));
      outcome.skipped.push_back(path);
    } else {
      entries.push_back(path);
    }
  }
  AnalyzerState& state = outcome.state;
  StartUpAnalysis(state, settings, std::time(nullptr));
  // Always held without a window: peak_db is in every CSV, and the picture shows it.
  state.Peaks.SwitchOn(state.WindowSize / 2, std::time(nullptr));
  // Summed in every batch: power_average_db is in every CSV, and the band and tone readouts read
  // it, also from Python's spectra.
  state.Power.SwitchOn(state.WindowSize / 2);
  state.AveragedSliceObserver = std::move(observer);
  if (plot) plot->Rebuild(state);
  ConsoleBatchListener listener(state, settings.channel, reportLine, plot);
  FileAnalysis analysis(state, listener,
                        {.drawEverySlice = true,  // the picture must not depend on the speed
                         .drawsFrames = plot != nullptr,
                         .refuseFilesWithoutSamples = true,  // an empty average is no silence
                         .clock = std::move(clock),
                         .threads = settings.threads,
                         .anyFormat = settings.anyFormat,
                         .channel = settings.channel,
                         .anyFormatHint = anyFormatHint,
                         .threadsFitLength = settings.threadsFitLength,
                         .keptThreads = keptThreads});
  const int count = static_cast<int>(entries.size());
  for (int k = 1; k <= count; ++k) {
    const std::string& path = entries[k - 1];
    const std::string name = InputDisplayName(path);
    // Nothing cancels a batch here: a stereo file without a channel is skipped, not the rest.
    state.FileRunning = true;
    state.DroppedFileName = path;
    const int rateSwitches = listener.RateSwitches();
    const int refusals = listener.Refusals();
    analysis.StaticFileGet(path, k, count);
    if (listener.RateSwitches() != rateSwitches) {
      if (!outcome.source.files.empty()) {
        reportLine(RestartLine(name, state.SampleRate));
        outcome.restarts.push_back("at " + path + ", rate " + std::to_string(state.SampleRate));
      }
      outcome.source.files.clear();
      outcome.incomplete.clear();
    }
    // A refused file has no slice in the average; a file cut short keeps those before the fault.
    const bool averaged = analysis.LastFile().slices > 0;
    // A file's length is known at its opening, where an empty file is refused; a stream's
    // emptiness shows only at its end.
    if (!averaged && listener.Refusals() == refusals)
      reportLine(ConsoleMessageLine(name, NoSamplesMessage()));
    (averaged ? outcome.source.files : outcome.skipped).push_back(path);
    if (averaged && analysis.LastFile().readFault) outcome.incomplete.push_back(path);
  }
  return outcome;
}

std::vector<std::pair<int, std::vector<std::string>>> FilesByRate(
    std::span<const std::string> files) {
  std::vector<std::pair<int, std::vector<std::string>>> groups;
  for (const std::string& file : files) {
    SndfileReader reader;
    const bool opened = reader.Open(file);
    const int rate =
        opened || reader.HasDeclaredFormat() ? static_cast<int>(reader.Format().sampleRate) : 0;
    const auto group = std::ranges::find_if(
        groups, [rate](const auto& entry) { return rate != 0 && entry.first == rate; });
    if (group == groups.end())
      groups.push_back({rate, {file}});
    else
      group->second.push_back(file);
  }
  return groups;
}

std::optional<std::string> TakeReference(BatchOutcome& outcome, const std::string& path,
                                         BatchPlot* plot, std::time_t when) {
  AnalyzerState& state = outcome.state;
  ReferenceCsvResult result = LoadReferenceCsv(path, state.WindowSize, state.SampleRate, when);
  if (result.reference) {
    result.refusal =
        ReferenceLevelsMismatch(*result.reference, outcome.levels, outcome.source.scale);
    if (!result.refusal.empty()) result.reference.reset();
  }
  if (!result.reference)
    return ConsoleMessageLine(path, "not taken as the reference: " + result.refusal);
  state.Reference = std::move(result.reference);
  if (plot) plot->Frame(state);
  return std::nullopt;
}

SpectrumCsvInfo BatchCsvInfo(WindowType window, SpectrumSource source,
                             std::vector<std::string> incomplete, int32_t slicesAveraged,
                             int64_t slicesHeld, std::time_t when,
                             std::vector<std::string> restarts) {
  SpectrumCsvInfo info;
  info.program = ProgramNameAndVersion;
  info.dateTime = CsvTimestamp(when);
  info.windowType = WindowTypeName(window);
  info.source = std::move(source);
  info.incompleteFiles = std::move(incomplete);
  info.restarts = std::move(restarts);
  info.slicesAveraged = slicesAveraged;
  info.comparisons = ComparisonColumns::Peak;
  // Held from the start of the batch (or its last rate switch) on, whenever it ran: the CSV of
  // the same files stays the same.
  info.peakHold =
      "the batch's slices since the average began, " + std::to_string(slicesHeld) + " slices held";
  return info;
}

std::string BatchCsv(const BatchOutcome& outcome, std::time_t when) {
  SpectrumCsvInfo info = BatchCsvInfo(outcome.state.Window, outcome.source, outcome.incomplete,
                                      SlicesAveraged(outcome.state),
                                      outcome.state.Peaks.SlicesHeld(), when, outcome.restarts);
  if (outcome.state.Reference) info.comparisons = ComparisonColumns::PeakReferenceDifference;
  return LevelSpectrumCsv(info, outcome.state, outcome.levels);
}
