#include "record_readouts.h"

#include "window_functions.h"

ReadoutLevels ReadoutLevelsOf(const ResultRecord& record) {
  return {.sampleRateHz = record.sampleRate,
          .fftSize = record.fftSize,
          .window = WindowTypeOrThrow(record.window),
          .computedOn = record.scale,
          .freeRunDb = record.computedFreeRunDb,
          .powerSums = record.powerSums,
          .powerSlices = record.powerSlices,
          .peakDb = record.computedPeakDb};
}

RecordBands BandsOfRecord(const ResultRecord& record, int fraction, std::time_t when) {
  RecordBands bands{ReadBands(ReadoutLevelsOf(record), record.levels, fraction), {}};
  if (bands.result.bands)
    bands.csv = BandCsv(*bands.result.bands, CommentLinesOf(RecordCsv(record, when)));
  return bands;
}

RecordTone ToneOfRecord(const ResultRecord& record, const ToneReadoutOptions& options,
                        std::time_t when) {
  RecordTone tone{ReadBatchTone(ReadoutLevelsOf(record), record.levels, options), {}};
  tone.csv = ToneCsv(tone.result, CommentLinesOf(RecordCsv(record, when)));
  return tone;
}
