#include "result_record.h"

#include <stdexcept>

#include "analyze_levels.h"
#include "analyze_options.h"
#include "analyze_slice.h"
#include "level_csv.h"
#include "window_functions.h"

namespace {

// A skipped file's line is "name: message"; each line is taken once, in batch order, so that
// a file given twice gets each of its own lines.
std::vector<std::pair<std::string, std::string>> RefusedWithMessages(
    const std::vector<std::string>& skipped, const std::vector<std::string>& lines) {
  std::vector<bool> taken(lines.size(), false);
  std::vector<std::pair<std::string, std::string>> refused;
  for (const auto& path : skipped) {
    const std::string prefix = InputDisplayName(path) + ": ";
    std::string message;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!taken[i] && lines[i].starts_with(prefix)) {
        taken[i] = true;
        message = lines[i].substr(prefix.size());
        break;
      }
    }
    refused.emplace_back(path, message);
  }
  return refused;
}

}  // namespace

ResultRecord RecordOfState(const AnalyzerState& state, AmplitudeScale scale,
                           const LevelSettings& levels) {
  const LevelCorrection correction = LevelCorrectionFor(levels, LevelBasisOf(state, scale));
  ResultRecord record;
  record.sampleRate = state.SampleRate;
  record.fftSize = state.WindowSize;
  record.window = WindowTypeName(state.Window);
  record.scale = scale;
  record.levels = levels;
  record.freeRunDb = CorrectedLevelsDb(correction, state.RealOut, FloorDb);
  record.averageDb =
      CorrectedLevelsDb(correction, state.AvgSpectrum, SilentAverageDb(state.SliceCount));
  record.peakDb = CorrectedLevelsDb(correction, state.Peaks.LevelsDb(), FloorDb);
  record.computedFreeRunDb.assign(state.RealOut.begin(),
                                  state.RealOut.begin() + record.fftSize / 2);
  record.computedPeakDb = state.Peaks.LevelsDb();
  record.powerAverageDb = CorrectedLevelsDb(correction, PowerAverageLevelsDb(state.Power), FloorDb);
  record.powerSums = state.Power.Sums();
  record.powerSlices = state.Power.Slices();
  record.slicesAveraged = SlicesAveraged(state);
  return record;
}

ResultRecord RecordOfBatch(const BatchOutcome& outcome, std::vector<std::string> lines) {
  ResultRecord record;
  if (!outcome.source.files.empty()) {
    if (auto refusal = LevelsRefusal(outcome)) throw std::invalid_argument(*refusal);
    record = RecordOfState(outcome.state, outcome.source.scale, outcome.levels);
  } else {
    record.sampleRate = outcome.state.SampleRate;
    record.fftSize = outcome.state.WindowSize;
    record.window = WindowTypeName(outcome.state.Window);
    record.levels = outcome.levels;
  }
  record.sources = outcome.source.files;
  record.incomplete = outcome.incomplete;
  record.refused = RefusedWithMessages(outcome.skipped, lines);
  record.messages = std::move(lines);
  record.restarts = outcome.restarts;
  record.formatFullScale = outcome.source.formatFullScale;
  return record;
}

std::string RecordCsv(const ResultRecord& record, std::time_t when) {
  const size_t bins = static_cast<size_t>(record.fftSize / 2);
  if (record.freeRunDb.size() != bins || record.averageDb.size() != bins ||
      record.peakDb.size() != bins ||
      (!record.powerAverageDb.empty() && record.powerAverageDb.size() != bins))
    throw std::invalid_argument("the levels need fft_size / 2 = " + std::to_string(bins) +
                                " bins each");
  if (std::string why = LevelSettingsRefusal(record.levels, record.sampleRate); !why.empty())
    throw std::invalid_argument(why);
  // Every averaged slice is held.
  SpectrumCsvInfo info = BatchCsvInfo(WindowTypeOrThrow(record.window),
                                      {.device = {},
                                       .files = record.sources,
                                       .scale = record.scale,
                                       .formatFullScale = record.formatFullScale},
                                      record.incomplete, record.slicesAveraged,
                                      record.slicesAveraged, when, record.restarts);
  info.sampleRateHz = record.sampleRate;
  info.windowSize = record.fftSize;
  info.powerAverage = PowerAverageText(record.powerSlices);
  DescribeLevels(info, record.levels);
  return SpectrumCsvHeader(info) +
         SpectrumCsvRows(record.sampleRate, record.fftSize, record.freeRunDb, record.averageDb,
                         {ComparisonColumns::Peak, record.peakDb, record.powerAverageDb, {}});
}
