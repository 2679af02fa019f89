#pragma once
// The scale the levels are reported on, and the per-bin correction in dB that takes a level as
// the analysis computes it there. For bin k at f = k * rate / N:
//   File:  the level as computed (on the amplitude scale the analysis used), plus W(f)
//   Dbfs:  file-scale level - 20 log10(mean window coefficient) + W(f): a sinusoid centred on a
//          bin reads 20 log10(amplitude / 32768) at its peak bin under every window
//   Spl:   the Dbfs level + spl_at_0_dbfs - mic(f) + W(f)
// where W is the weighting's gain (0 for Z) and mic the microphone response (0 without one).
// A and C weighting have no finite gain at 0 Hz: there bin 0 reads the column's silent-bin
// level on the chosen scale, the level it reads when the bin holds no power at all.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_csv.h"
#include "calibration_file.h"
#include "mic_response.h"
#include "weighting.h"

enum class LevelScale { File, Dbfs, Spl };

// "file" or "dbfs" in any letter case; nullopt for anything else. Spl is chosen by giving a
// calibration, not by name.
std::optional<LevelScale> LevelScaleFromName(std::string_view name);
// The one message for a name LevelScaleFromName refuses.
std::string UnknownLevelScaleMessage(std::string_view name);

// How the levels are reported; the defaults are the levels as the window shows them today.
// What is loaded but not used by the scale (a calibration on Dbfs) is kept, unused, so that a
// front end can switch the scale back and forth.
struct LevelSettings {
  LevelScale scale = LevelScale::File;
  Weighting weighting = Weighting::Z;
  std::optional<Calibration> calibration = std::nullopt;  // needed on Spl, used only there
  std::string calibrationFile = {};  // where the calibration was loaded from, for headers
  std::optional<MicResponse> micResponse = std::nullopt;  // used on Spl only
};

// What the levels were computed with.
struct LevelBasis {
  int32_t windowSize = 0;  // N: bins 0 .. N/2 - 1 lie at k * sampleRateHz / N
  int32_t sampleRateHz = 0;
  double meanWindowCoefficient = 1;  // of the window the slices were taken under, > 0
  AmplitudeScale computedOn = AmplitudeScale::File;
};

// "" when the settings can be applied at this rate, else why not: Spl without a calibration,
// or with one measured at another rate.
std::string LevelSettingsRefusal(const LevelSettings& settings, int32_t sampleRateHz);

// The correction of each bin: a level on the chosen scale is levelDb + addDb[k], except at 0 Hz
// when the weighting silences it.
struct LevelCorrection {
  std::vector<double> addDb;      // N/2 finite values; at a silenced bin 0, without the weighting
  std::vector<double> powerGain;  // 10^(addDb/10), the factor CorrectPowers multiplies by
  bool silencesZeroHz = false;    // A or C weighting: bin 0 reads its column's silent-bin level
};

// The settings must pass LevelSettingsRefusal at basis.sampleRateHz; std::invalid_argument
// otherwise, or for a mean coefficient that is not positive.
LevelCorrection LevelCorrectionFor(const LevelSettings& settings, const LevelBasis& basis);

// One column on the chosen scale: levelsDb[k] + addDb[k], and at a silenced bin 0
// silentLevelDb + addDb[0] whatever the bin holds. silentLevelDb is the column's silent-bin
// level as computed: FloorDb for a slice's levels and the peak hold, SilentAverageDb for the
// long-term average, PowerAverageLevelsDb's floor for the power average. An empty span (a trace
// that is off) gives an empty column; otherwise levelsDb needs N/2 values.
std::vector<double> CorrectedLevelsDb(const LevelCorrection& correction,
                                      std::span<const double> levelsDb, double silentLevelDb);
// The same for the single-precision columns, each level rounded to single once.
std::vector<float> CorrectedLevelsDb(const LevelCorrection& correction,
                                     std::span<const float> levelsDb, float silentLevelDb);

// Linear powers on the chosen scale: each multiplied by 10^(addDb/10), and a silenced bin 0
// holds none.
void CorrectPowers(const LevelCorrection& correction, std::span<double> powers);

// The long-term average a bin reads that was silent (FloorDb) in every slice folded since the
// average restarted at EmptyLevelDb, with SliceCount = sliceCount (the empty level counts as
// one): to the bit what FoldIntoAverage leaves there.
double SilentAverageDb(int32_t sliceCount);

// The value of the amplitude_scale header line: on File the existing texts
// (AmplitudeScaleText(computedOn)); on Dbfs "dBFS, 2/(N*32768*mean coefficient)"; on Spl the
// same with the calibration's file and spl_at_0_dbfs and the microphone response's file
// (std::invalid_argument without a calibration). The weighting is not part of it:
// WeightingName gives its own header line's value.
std::string LevelScaleText(const LevelSettings& settings, AmplitudeScale computedOn);

// The value of the zero_db header line: on File the existing text, else what reads 0 dB.
std::string LevelZeroDbText(const LevelSettings& settings, AmplitudeScale computedOn);
