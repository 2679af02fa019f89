#pragma once
// What the Python module hands over of an analysis: the levels, the counts and where they came
// from, independent of the analyzer state that made them, so that a spectrum summed from
// partial results writes its CSV exactly as a batch's own.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "analysis_csv.h"
#include "analyze_batch.h"

struct ResultRecord {
  int sampleRate = 0;
  int fftSize = 0;
  std::string window;
  AmplitudeScale scale = AmplitudeScale::File;
  std::vector<float> freeRunDb;   // the newest slice, bins 0 .. N/2 - 1
  std::vector<double> averageDb;  // the long-term average
  std::vector<float> peakDb;      // the highest level of each bin over the averaged slices
  // The newest slice and the peak trace as computed, before the levels' corrections: the band
  // table corrects their bins' powers onto the levels, as it does the power sums'.
  std::vector<float> computedFreeRunDb;
  std::vector<float> computedPeakDb;
  // The power average: per bin the sum of the whole slices' powers on the amplitude scale the
  // levels were computed on (before the levels' corrections), and their count.
  std::vector<double> powerSums;
  long long powerSlices = 0;
  // The power average of the whole slices on the levels; empty when there is none.
  std::vector<double> powerAverageDb;
  // The levels every column above is on; the record's scale is what they were computed on.
  LevelSettings levels;
  int slicesAveraged = 0;
  std::vector<std::string> sources;     // the files in the average, in batch order
  std::vector<std::string> incomplete;  // of those, the ones cut short by a read fault
  // The files that gave nothing to the average, with the message kestrava-analyze prints for
  // each (without the "path: " it begins with).
  std::vector<std::pair<std::string, std::string>> refused;
  std::vector<std::string> messages;  // every line kestrava-analyze prints on standard error
  std::vector<std::string> restarts;  // the CSV's "restarted" lines: "at FILE, rate R"
  bool formatFullScale = false;       // read in the any-format mode
};

// The levels of the state on the given levels (computed on scale), without sources or lines.
// The levels must pass LevelSettingsRefusal at the state's rate.
ResultRecord RecordOfState(const AnalyzerState& state, AmplitudeScale scale,
                           const LevelSettings& levels);

// The record of a batch's outcome on its levels; lines are the batch's report lines in order.
// std::invalid_argument with LevelsRefusal's line when the levels do not serve at its rate.
ResultRecord RecordOfBatch(const BatchOutcome& outcome, std::vector<std::string> lines);

// The CSV kestrava-analyze writes for the same batch (without --reference), dated when.
std::string RecordCsv(const ResultRecord& record, std::time_t when);
