#include "python_batch.h"

#include <stdexcept>

#include "atomic_write.h"

namespace {

BatchOutcome RunBatch(const AnalyzeSettings& settings, std::span<const std::string> files,
                      std::vector<std::string>& lines) {
  return AnalyzeBatch(settings, files, [&lines](const std::string& line) { lines.push_back(line); });
}

}  // namespace

ResultRecord AnalyzeFiles(const AnalyzeSettings& settings, std::span<const std::string> files) {
  std::vector<std::string> lines;
  const BatchOutcome outcome = RunBatch(settings, files, lines);
  return RecordOfBatch(outcome, settings, std::move(lines));
}

FilePartial PartialOfFile(const AnalyzeSettings& settings, const std::string& path,
                          const std::string& csvPath, std::time_t when) {
  FilePartial partial;
  std::vector<double>& sums = partial.levelSums;
  AnalyzeSettings summing = settings;
  // A rate switch rebuilds the buffers before the file's first slice, so the sums of a batch of
  // one file never need restarting.
  summing.averagedSliceObserver = [&sums](std::span<const float> levelsDb) {
    if (sums.size() != levelsDb.size()) sums.assign(levelsDb.size(), 0.0);
    for (size_t k = 0; k < levelsDb.size(); ++k) sums[k] += levelsDb[k];
  };
  std::vector<std::string> lines;
  const BatchOutcome outcome = RunBatch(summing, std::span(&path, 1), lines);
  partial.record = RecordOfBatch(outcome, settings, std::move(lines));
  if (partial.record.sources.empty()) {
    partial.levelSums.clear();
    return partial;
  }
  if (sums.size() != partial.record.averageDb.size())
    throw std::logic_error("the slice sums missed the slices of " + path);
  std::string reason;
  if (!csvPath.empty() &&
      !WriteFileAtomically(csvPath, BatchCsv(outcome, settings, when), &reason))
    partial.csvError = csvPath + ": the output could not be written: " + reason;
  return partial;
}
