#include "analyze_program.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "analyze_batch.h"
#include "analyze_jobs.h"
#include "analyze_levels.h"
#include "analyze_outputs.h"
#include "atomic_write.h"
#include "background_writes.h"
#include "batch_readouts.h"
#include "fft_lib.h"
#include "tone_outputs.h"

namespace {

AnalysisSettings SettingsOf(const AnalyzeOptions& options) {
  AnalysisSettings settings = options.analysis;
  settings.threads = ThreadsPerFile(options, AvailableCores());
  settings.threadsFitLength = options.threads == 0;
  return settings;
}

std::string CannotWriteLine(const std::string& path, const std::string& reason) {
  return path + ": the output could not be written: " + reason;
}

int RunOneBatch(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
                std::time_t when, const PictureMaker& makePicture) {
  const AnalysisSettings settings = SettingsOf(options);
  const auto report = [&errors](const std::string& line) { errors << line << '\n'; };
  std::unique_ptr<BatchPicture> plot;
  std::string reason;
  if (!options.pngPath.empty() && !(plot = makePicture(&reason))) {
    report(CannotWriteLine(options.pngPath, reason));
    return ExitSomethingSkipped;
  }
  BatchOutcome outcome = AnalyzeBatch(settings, options.files, report, plot.get());
  int status = outcome.skipped.empty() && outcome.incomplete.empty() ? ExitAllAnalyzed
                                                                     : ExitSomethingSkipped;
  // Nothing analysed, nothing to show: an empty average would pass for a measurement.
  if (outcome.source.files.empty()) return ExitSomethingSkipped;
  if (auto refusal = LevelsRefusal(outcome)) {
    report(*refusal);
    return ExitSomethingSkipped;
  }
  // A comparison asked for and not made: the outputs without it would pass for the answer.
  if (!options.referencePath.empty()) {
    if (auto refusal = TakeReference(outcome, options.referencePath, plot.get(), when)) {
      report(*refusal);
      return ExitSomethingSkipped;
    }
  }
  const BatchReadoutOutputs readouts = BatchReadouts(options, outcome, when);
  for (const auto& line : readouts.missing) report(line);
  if (!readouts.missing.empty()) status = ExitSomethingSkipped;
  const std::string csv = WithHeaderLines(BatchCsv(outcome, when), readouts.csvLines);
  if (options.csvPath.empty()) {
    errno = 0;
    if (!(out << csv << std::flush)) {
      report(CannotWriteLine("standard output", errno ? std::strerror(errno) : "write failed"));
      status = ExitSomethingSkipped;
    }
  } else if (!WriteFileAtomically(options.csvPath, csv, &reason)) {
    report(CannotWriteLine(options.csvPath, reason));
    status = ExitSomethingSkipped;
  }
  for (const auto& [path, text] : readouts.files) {
    if (!WriteFileAtomically(path, text, &reason)) {
      report(CannotWriteLine(path, reason));
      status = ExitSomethingSkipped;
    }
  }
  if (plot && !plot->WritePng(outcome.state, options.pngPath, &reason)) {
    report(CannotWriteLine(options.pngPath, reason));
    status = ExitSomethingSkipped;
  }
  return status;
}

// --per-rate: one batch per rate, each into its own CSV; nothing restarts across them.
int RunPerRate(const AnalyzeOptions& options, std::ostream& errors, std::time_t when) {
  int status = ExitAllAnalyzed;
  for (const auto& [rate, files] : FilesByRate(options.files)) {
    AnalyzeOptions batch = options;
    batch.files = files;
    batch.perRate = false;
    batch.csvPath = rate != 0 ? PerRatePath(options.csvPath, rate) : std::string();
    const PictureMaker noPicture = [](std::string*) { return std::unique_ptr<BatchPicture>(); };
    std::ostringstream unused;
    // A file of unknown rate reaches no average, so its batch writes no CSV.
    if (RunOneBatch(batch, unused, errors, when, noPicture) != ExitAllAnalyzed)
      status = ExitSomethingSkipped;
  }
  return status;
}

int RunJobs(const AnalyzeOptions& options, std::ostream& errors, std::time_t when) {
  std::mutex errorsMutex;
  const auto report = [&](const std::string& line) {
    const std::lock_guard lock(errorsMutex);
    errors << line << '\n';
  };
  std::error_code folderError;
  std::filesystem::create_directories(options.csvPath, folderError);
  if (folderError) {
    report(CannotWriteLine(options.csvPath, folderError.message()));
    return ExitSomethingSkipped;
  }
  const AnalysisSettings settings = SettingsOf(options);
  const std::vector<std::string> csvPaths = JobsCsvPaths(options);
  std::atomic<bool> anySkipped{false};
  BackgroundWrites writes(options.jobs, [&](const std::string& path, const std::string& reason) {
    report(CannotWriteLine(path, reason));
    anySkipped = true;
  });
  // Each job's folding threads serve its files one after the other.
  std::vector<KeptFoldThreads> keptThreads(static_cast<size_t>(std::max(1, options.jobs)));
  RunParallel(static_cast<int>(options.files.size()), options.jobs, [&](int i, int job) {
    const std::string& file = options.files[i];
    try {
      BatchOutcome outcome = AnalyzeBatch(settings, std::span(&file, 1), report, nullptr, {}, {},
                                          AnyFormatHint, &keptThreads[job]);
      if (outcome.source.files.empty() || !outcome.incomplete.empty()) anySkipped = true;
      std::optional<std::string> refusal;
      if (!outcome.source.files.empty()) refusal = LevelsRefusal(outcome);
      if (!outcome.source.files.empty() && !refusal && !options.referencePath.empty())
        refusal = TakeReference(outcome, options.referencePath, nullptr, when);
      if (refusal) {
        report(*refusal);
        anySkipped = true;
      }
      if (!outcome.source.files.empty() && !refusal)
        writes.Write(csvPaths[i], BatchCsv(outcome, when));
    } catch (const std::exception& error) {
      report(file + ": " + error.what());
      anySkipped = true;
    }
  });
  writes.Finish();
  return anySkipped ? ExitSomethingSkipped : ExitAllAnalyzed;
}

int RunCalibrate(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
                 std::time_t when) {
  const CalibrationOutcome outcome =
      CalibrateOnRecording(SettingsOf(options), options.files.front(), *options.calibratorSpl,
                           options.calibratorHz.value_or(CalibratorDefaultHz), when);
  for (const auto& line : outcome.messages) errors << line << '\n';
  if (!outcome.calibration) {
    errors << outcome.refusal << '\n';
    return ExitSomethingSkipped;
  }
  std::string reason;
  if (!SaveCalibration(options.calibrationOutPath, *outcome.calibration, &reason)) {
    errors << CannotWriteLine(options.calibrationOutPath, reason) << '\n';
    return ExitSomethingSkipped;
  }
  errno = 0;
  if (!(out << "spl_at_0_dbfs: " << ShortestNumber(outcome.calibration->spl_at_0_dbfs) << '\n'
            << std::flush)) {
    errors << CannotWriteLine("standard output", errno ? std::strerror(errno) : "write failed")
           << '\n';
    return ExitSomethingSkipped;
  }
  return ExitAllAnalyzed;
}

}  // namespace

int RunAnalyzeWith(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
                   std::time_t when, const PictureMaker& makePicture) {
  // The first plan of a size takes FFTW milliseconds, which every job would otherwise wait for.
  const std::jthread planning([n = options.analysis.fftSize] { PrepareTransforms(n); });
  if (auto refusal = CheckOutputs(options)) {
    errors << *refusal << '\n';
    return ExitUsage;
  }
  if (options.calibratorSpl) return RunCalibrate(options, out, errors, when);
  AnalyzeOptions loaded = options;
  if (auto refusal = LoadLevelFiles(loaded)) {
    errors << *refusal << '\n';
    return ExitUsage;
  }
  if (loaded.jobs > 0) return RunJobs(loaded, errors, when);
  if (loaded.perRate) return RunPerRate(loaded, errors, when);
  return RunOneBatch(loaded, out, errors, when, makePicture);
}
