#pragma once
// What the band table and the tone readout read of a finished analysis, whoever ran it (a
// batch of kestrava-analyze, a spectrum handed back from Python): the newest slice, the power
// average and the peak trace, each turned into per-bin power on the levels' chosen scale with
// the weighting and microphone response applied bin by bin, before any band or tone sums them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis_csv.h"
#include "level_scale.h"
#include "window_properties.h"
#include "window_type.h"

struct ReadoutLevels {
  int32_t sampleRateHz = 0;
  int32_t fftSize = 0;  // N: every span holds bins 0 .. N/2 - 1
  WindowType window = WindowType::Hanning;
  AmplitudeScale computedOn = AmplitudeScale::File;
  std::span<const float> freeRunDb;   // the newest slice's levels in dB
  std::span<const double> powerSums;  // the power average's sums; empty when it summed none
  long long powerSlices = 0;          // the whole slices in them
  std::span<const float> peakDb;      // the peak trace's levels in dB
};

// The powers of bins 0 .. N/2 - 1 on the chosen scale, and what they were read with.
struct ReadoutPowers {
  WindowProperties window;      // of the levels' window and N
  std::vector<double> freeRun;  // from the newest slice's levels
  std::vector<double> average;  // the power average: sums / slices
  std::vector<double> peak;     // from the peak trace's levels
  std::vector<double> gain;     // each bin's power gain from the corrections (powerGain)
};

// The powers, or when they cannot be read, the reason in one plain sentence: settings the
// rate refuses (LevelSettingsRefusal), or a power average without a whole slice (a recording
// shorter than N samples, whose one shorter slice stays out of it). A bin that the weighting
// silences (0 Hz under A or C) holds no power.
struct ReadoutPowersResult {
  std::optional<ReadoutPowers> powers;
  std::string refusal;
};
ReadoutPowersResult ReadoutPowersOf(const ReadoutLevels& levels, const LevelSettings& settings);

// The '#' comment lines a CSV begins with, each with its line end: the usual header of a
// spectrum, for a table of other columns.
std::string CommentLinesOf(const std::string& csv);

// The text of a double as the CSVs write their averages: 17 significant digits, '.' whatever
// the locale, "inf", "-inf" and "nan" as such.
std::string ExactNumber(double value);
