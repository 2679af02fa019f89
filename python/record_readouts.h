#pragma once
// The band table and the tone readout of a Python spectrum: the same readouts and CSV text as
// kestrava-analyze's --bands-csv and --tone-csv for the same batch.
#include <ctime>
#include <string>

#include "band_outputs.h"
#include "result_record.h"
#include "tone_outputs.h"

// The record's newest slice, power average and peak trace as computed (the record must outlive
// it).
ReadoutLevels ReadoutLevelsOf(const ResultRecord& record);

struct RecordBands {
  BandReadoutResult result;
  std::string csv;  // BandCsv under the record's CSV header, dated when; empty without bands
};
// On the record's levels.
RecordBands BandsOfRecord(const ResultRecord& record, int fraction, std::time_t when);

struct RecordTone {
  ToneReadoutResult result;
  std::string csv;  // ToneCsv under the record's CSV header, dated when
};
RecordTone ToneOfRecord(const ResultRecord& record, const ToneReadoutOptions& options,
                        std::time_t when);
