#include "analyze_options.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "analysis_limits.h"
#include "analyze_help.h"
#include "joined_text.h"
#include "octave_bands.h"
#include "sndfile_reader.h"
#include "window_functions.h"

namespace {

// libsndfile's most channels in one file.
constexpr int MaxChannel = 1024;

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<double> FiniteNumber(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> PositiveNumber(std::string_view text) {
  const auto value = FiniteNumber(text);
  return value && *value > 0 ? value : std::nullopt;
}

// Every tone option asks for the readout: a refinement of it means it is wanted.
ToneReadoutOptions& AskedTone(AnalyzeOptions& options) {
  if (!options.analysis.tone) options.analysis.tone.emplace();
  return *options.analysis.tone;
}

// "LOW-HIGH" in Hz, 0 <= LOW < HIGH.
std::optional<std::pair<double, double>> ToneBand(std::string_view text) {
  const size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos) return std::nullopt;
  const auto low = FiniteNumber(text.substr(0, dash));
  const auto high = FiniteNumber(text.substr(dash + 1));
  if (!low || !high || *low < 0 || *low >= *high) return std::nullopt;
  return std::pair{*low, *high};
}

bool IsFolderPath(const std::string& path) { return !path.empty() && path.back() == '/'; }

// Applies one option's value; returns an error line, or nothing when the value is good.
std::optional<std::string> Apply(AnalyzeOptions& options, std::string_view name,
                                 const std::string& value) {
  if (name == "--fft") {
    const auto size = WholeNumber(value);
    if (!size || !IsFftSize(*size))
      return "invalid FFT size '" + value + "': must be one of " + Joined(FftSizes);
    options.analysis.fftSize = *size;
  } else if (name == "--window") {
    const auto type = WindowTypeFromName(value);
    if (!type) return UnknownWindowTypeMessage(value);
    options.analysis.window = *type;
  } else if (name == "--channel") {
    // Beyond 2 only with --any-format, which may come later on the line: see CheckCombination.
    const auto channel = WholeNumber(value);
    if (!channel || *channel < 1 || *channel > MaxChannel)
      return "invalid channel '" + value + "': must be 1 or 2";
    options.analysis.channel = *channel;
  } else if (name == "--jobs" || name == "--threads") {
    const auto count = WholeNumber(value);
    if (!count || *count < 1 || *count > MaxJobs)
      return std::string(name == "--jobs" ? "invalid job count '" : "invalid thread count '") +
             value + "': must be a whole number from 1 to " + std::to_string(MaxJobs);
    (name == "--jobs" ? options.jobs : options.threads) = *count;
  } else if (name == "--csv" || name == "--png" || name == "--reference" || name == "--bands-csv" ||
             name == "--tone-csv") {
    if (value.empty()) return std::string(name) + " needs a path";
    (name == "--csv"         ? options.csvPath
     : name == "--png"       ? options.pngPath
     : name == "--bands-csv" ? options.bandsCsvPath
     : name == "--tone-csv"  ? options.toneCsvPath
                             : options.referencePath) = value;
    if (name == "--tone-csv") AskedTone(options);
  } else if (name == "--bands") {
    const auto fraction = WholeNumber(value);
    if (!fraction || !IsBandFraction(*fraction))
      return "invalid band fraction '" + value + "': must be one of " + Joined(BandFractions);
    options.analysis.bandFraction = *fraction;
  } else if (name == "--any-format") {
    options.analysis.anyFormat = true;
  } else if (name == "--per-rate") {
    options.perRate = true;
  } else if (name == "--tone") {
    AskedTone(options);
  } else if (name == "--tone-hz") {
    const auto hz = PositiveNumber(value);
    if (!hz) return "invalid tone frequency '" + value + "': must be a number of Hz above 0";
    AskedTone(options).toneHz = *hz;
  } else if (name == "--tone-band") {
    const auto band = ToneBand(value);
    if (!band) return "invalid tone band '" + value + "': must be LOW-HIGH in Hz, 0 <= LOW < HIGH";
    std::tie(AskedTone(options).bandLowHz, AskedTone(options).bandHighHz) = *band;
  } else if (name == "--harmonics") {
    const auto count = WholeNumber(value);
    if (!count || *count < 1 || *count > MaxHarmonics)
      return "invalid harmonic count '" + value + "': must be a whole number from 1 to " +
             std::to_string(MaxHarmonics);
    AskedTone(options).harmonics = *count;
  } else if (name == "--scale") {
    const auto scale = LevelScaleFromName(value);
    if (!scale) return UnknownLevelScaleMessage(value);
    options.analysis.levels.scale = *scale;
    options.scaleGiven = true;
  } else if (name == "--weighting") {
    const auto weighting = WeightingFromName(value);
    if (!weighting) return UnknownWeightingMessage(value);
    options.analysis.levels.weighting = *weighting;
  } else if (name == "--calibrate") {
    const auto level = FiniteNumber(value);
    if (!level) return "invalid calibrator level '" + value + "': must be a number of dB SPL";
    options.calibratorSpl = *level;
  } else if (name == "--calibrator-hz") {
    const auto hz = FiniteNumber(value);
    if (!hz || *hz <= 0)
      return "invalid calibrator frequency '" + value + "': must be a positive number of Hz";
    options.calibratorHz = *hz;
  } else if (name == "--calibration" || name == "--mic-response" || name == "--calibration-out") {
    if (value.empty()) return std::string(name) + " needs a path";
    (name == "--calibration"    ? options.calibrationPath
     : name == "--mic-response" ? options.micResponsePath
                                : options.calibrationOutPath) = value;
  } else {
    // Listed in the help but not handled here: refused rather than silently ignored.
    return "unknown option '" + std::string(name) + "' (try --help)";
  }
  return std::nullopt;
}

// --calibrate measures one recording and writes a calibration, nothing else.
std::optional<std::string> CheckCalibrate(const AnalyzeOptions& options) {
  if (!options.calibratorSpl) {
    if (options.calibratorHz) return "--calibrator-hz needs --calibrate LEVEL";
    if (!options.calibrationOutPath.empty()) return "--calibration-out needs --calibrate LEVEL";
    return std::nullopt;
  }
  if (options.calibrationOutPath.empty())
    return "--calibrate needs --calibration-out FILE, where the calibration is written";
  if (options.files.size() != 1)
    return "--calibrate measures one recording of the calibrator, not " +
           std::to_string(options.files.size());
  for (const auto& [given, name] :
       {std::pair{!options.csvPath.empty(), "--csv"},
        {!options.pngPath.empty(), "--png"},
        {options.jobs > 0, "--jobs"},
        {!options.referencePath.empty(), "--reference"},
        {options.scaleGiven, "--scale"},
        {!options.calibrationPath.empty(), "--calibration"},
        {!options.micResponsePath.empty(), "--mic-response"},
        {options.analysis.levels.weighting != Weighting::Z, "--weighting"}})
    if (given)
      return std::string(name) +
             " cannot be used with --calibrate, which measures the tone unweighted in dBFS";
  return std::nullopt;
}

std::optional<std::string> CheckLevels(const AnalyzeOptions& options) {
  if (!options.calibrationPath.empty() && options.scaleGiven)
    return "--calibration reports every level in dB SPL and cannot be used with --scale";
  if (!options.micResponsePath.empty() && options.calibrationPath.empty())
    return "--mic-response corrects levels in dB SPL and needs --calibration FILE";
  return std::nullopt;
}

std::optional<std::string> CheckCombination(const AnalyzeOptions& options) {
  if (options.files.empty()) return "no input files (try --help)";
  if (auto error = CheckCalibrate(options)) return error;
  if (auto error = CheckLevels(options)) return error;
  // A stream is read once: a second '-' would find it at its end.
  if (std::ranges::count(options.files, std::string(StandardInputPath)) > 1)
    return "standard input (-) can be read only once";
  if (options.analysis.channel > 2 && !options.analysis.anyFormat)
    return "invalid channel '" + std::to_string(options.analysis.channel) + "': must be 1 or 2";
  if (options.perRate) {
    if (options.jobs > 0)
      return "--per-rate groups one batch by rate and cannot be used with --jobs";
    if (options.csvPath.empty() || IsFolderPath(options.csvPath))
      return "--per-rate writes one CSV per sample rate and needs a file name to build them "
             "from: --csv OUT";
    if (!options.pngPath.empty()) return "--png draws one batch and cannot be used with --per-rate";
    // Each file's rate is read before the batches; a stream would be at its end by then.
    if (std::ranges::count(options.files, std::string(StandardInputPath)) > 0)
      return "--per-rate reads each file's rate first and cannot read standard input (-)";
  }
  if (options.analysis.bandFraction.has_value() != !options.bandsCsvPath.empty())
    return "--bands B and --bands-csv OUT go together: the band table is a file of its own";
  if (options.jobs > 0) {
    if (options.analysis.bandFraction || options.analysis.tone)
      return "--bands and the tone readout read one batch and cannot be used with --jobs";
    if (options.csvPath.empty())
      return "--jobs writes one CSV per file and needs a folder: --csv DIR";
    if (!options.pngPath.empty()) return "--png draws one batch and cannot be used with --jobs";
  } else {
    if (IsFolderPath(options.csvPath))
      return "--csv " + options.csvPath + " names a folder; one batch needs a file name " +
             "(or --jobs K for one CSV per file)";
    if (IsFolderPath(options.pngPath))
      return "--png " + options.pngPath + " names a folder; the picture needs a file name";
    for (const auto& [option, path] :
         {std::pair{"--bands-csv ", options.bandsCsvPath}, {"--tone-csv ", options.toneCsvPath}})
      if (IsFolderPath(path)) return option + path + " names a folder; the table needs a file name";
  }
  return std::nullopt;
}

}  // namespace

std::span<const int> AnalyzeFftSizes() { return FftSizes; }

int ThreadsPerFile(const AnalyzeOptions& options, int cores) {
  if (options.threads > 0) return options.threads;
  const auto files = static_cast<int>(std::min<size_t>(options.files.size(), MaxJobs));
  const int atOnce = options.jobs > 0 ? std::max(1, std::min(options.jobs, files)) : 1;
  return std::max(1, cores / atOnce);
}

int AvailableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string PerRatePath(const std::string& csvPath, int sampleRate) {
  const size_t slash = csvPath.rfind('/');
  const size_t dot = csvPath.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  const size_t at = hasExtension ? dot : csvPath.size();
  return csvPath.substr(0, at) + "-" + std::to_string(sampleRate) + csvPath.substr(at);
}

std::string InputDisplayName(const std::string& path) {
  return path == StandardInputPath ? "standard input" : path;
}

AnalyzeArguments ParseAnalyzeArguments(std::span<const std::string> args) {
  bool versionAsked = false;
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return AnalyzeHelpRequest{};
    versionAsked = versionAsked || arg == "--version";
  }
  if (versionAsked) return AnalyzeVersionRequest{};
  AnalyzeOptions options;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (AnalyzeOptionIsFlag(name)) {
      if (equals != std::string::npos) return AnalyzeUsageError{name + " takes no value"};
      if (auto error = Apply(options, name, {})) return AnalyzeUsageError{*error};
      continue;
    }
    if (!AnalyzeOptionTakesValue(name))
      return AnalyzeUsageError{"unknown option '" + name + "' (try --help)"};
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return AnalyzeUsageError{name + " needs a value"};
    }
    if (auto error = Apply(options, name, value)) return AnalyzeUsageError{*error};
  }
  if (auto error = CheckCombination(options)) return AnalyzeUsageError{*error};
  return options;
}
