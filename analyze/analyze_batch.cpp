#include "analyze_batch.h"

#include <filesystem>

#include "analyze_console_host.h"
#include "analyze_picture.h"
#include "file_analysis.h"
#include "version.h"

namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Not a message of the window, which restarts silently: without it a CSV naming only the later
// files would be the only sign that the earlier ones were dropped.
std::string RestartLine(const std::string& path, int32_t rate) {
  return ConsoleMessageLine(path, "switched the sample rate to " + std::to_string(rate) +
                                      " Hz, which restarts the average: the files before it are "
                                      "left out");
}

}  // namespace

BatchOutcome AnalyzeBatch(const AnalyzeSettings& settings, std::span<const std::string> files,
                          const std::function<void(const std::string&)>& reportLine,
                          HeadlessWindowPlot* plot, FileAnalysis::Clock clock) {
  BatchOutcome outcome;
  outcome.source.scale = AmplitudeScale::File;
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
  StartUpState(state, settings.fftSize, settings.windowType);
  if (plot) plot->Reconfigure(state, settings.windowType);
  ConsoleFileHost host(state, settings.windowType, settings.channel, reportLine, plot);
  FileAnalysis analysis(state, host, std::move(clock));
  const int count = static_cast<int>(entries.size());
  for (int k = 1; k <= count; ++k) {
    const std::string& path = entries[k - 1];
    host.BeginFile(path);
    // Nothing cancels a batch here: a stereo file without a channel is skipped, not the rest.
    state.FileRunning = true;
    state.DroppedFileName = path;
    const int rateSwitches = host.RateSwitches();
    analysis.StaticFileGet(path, k, count);
    if (host.RateSwitches() != rateSwitches) {
      if (!outcome.source.files.empty()) reportLine(RestartLine(path, state.SampleRate));
      outcome.source.files.clear();
      outcome.incomplete.clear();
    }
    const bool averaged = !host.FileRefused() && analysis.LastFile().slices > 0;
    (averaged ? outcome.source.files : outcome.skipped).push_back(path);
    if (averaged && host.FileFaulted()) outcome.incomplete.push_back(path);
  }
  return outcome;
}

std::string BatchCsv(const BatchOutcome& outcome, const AnalyzeSettings& settings,
                     std::time_t when) {
  SpectrumCsvInfo info;
  info.program = ProgramNameAndVersion;
  info.dateTime = CsvTimestamp(when);
  info.windowType = settings.windowType;
  info.source = outcome.source;
  info.incompleteFiles = outcome.incomplete;
  info.slicesAveraged = SlicesAveraged(outcome.state);
  return SpectrumCsv(info, outcome.state);
}
