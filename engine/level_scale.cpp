#include "level_scale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "analyze_slice.h"

namespace {

std::string Shortest(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool SameLetters(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// What Dbfs adds to a level computed on the given amplitude scale. The live scale's AmpScale is
// close to ten times the file's but not exactly so in single precision; the ratio of the two
// singles is what separates their levels.
double DbfsOffsetDb(const LevelBasis& basis) {
  double offset = -20.0 * std::log10(basis.meanWindowCoefficient);
  if (basis.computedOn == AmplitudeScale::Live) {
    const double ratio = double(LiveAmpScale(basis.windowSize)) / FileAmpScale(basis.windowSize);
    offset -= 20.0 * std::log10(ratio);
  }
  return offset;
}

template <typename T>
std::vector<T> Corrected(const LevelCorrection& correction, std::span<const T> levelsDb,
                         T silentLevelDb) {
  if (levelsDb.empty()) return {};
  const size_t bins = correction.addDb.size();
  if (levelsDb.size() < bins) throw std::invalid_argument("levels shorter than N/2 bins");
  std::vector<T> out(bins);
  for (size_t k = 0; k < bins; ++k)
    out[k] = static_cast<T>(double(levelsDb[k]) + correction.addDb[k]);
  if (correction.silencesZeroHz && bins > 0)
    out[0] = static_cast<T>(double(silentLevelDb) + correction.addDb[0]);
  return out;
}

}  // namespace

std::optional<LevelScale> LevelScaleFromName(std::string_view name) {
  if (SameLetters(name, "file")) return LevelScale::File;
  if (SameLetters(name, "dbfs")) return LevelScale::Dbfs;
  return std::nullopt;
}

std::string UnknownLevelScaleMessage(std::string_view name) {
  return "invalid scale '" + std::string(name) + "': must be one of file, dbfs";
}

std::string LevelSettingsRefusal(const LevelSettings& settings, int32_t sampleRateHz) {
  if (settings.scale != LevelScale::Spl) return "";
  if (!settings.calibration) return "Levels in dB SPL need a calibration.";
  return CalibrationRateMismatch(*settings.calibration, sampleRateHz);
}

LevelCorrection LevelCorrectionFor(const LevelSettings& settings, const LevelBasis& basis) {
  if (std::string why = LevelSettingsRefusal(settings, basis.sampleRateHz); !why.empty())
    throw std::invalid_argument(why);
  if (!(basis.meanWindowCoefficient > 0))
    throw std::invalid_argument("the mean window coefficient is not positive");
  const int bins = std::max(0, basis.windowSize / 2);
  LevelCorrection correction;
  correction.addDb.assign(static_cast<size_t>(bins), 0.0);
  const bool spl = settings.scale == LevelScale::Spl;
  double offset = 0;
  if (settings.scale != LevelScale::File) offset = DbfsOffsetDb(basis);
  if (spl) offset += settings.calibration->spl_at_0_dbfs;
  for (int k = 0; k < bins; ++k) {
    const double hz = static_cast<double>(k) * basis.sampleRateHz / basis.windowSize;
    double add = offset;
    if (spl && settings.micResponse) add -= MicResponseDb(*settings.micResponse, hz);
    const double weight = WeightingGainDb(settings.weighting, hz);
    if (std::isfinite(weight)) add += weight;
    correction.addDb[static_cast<size_t>(k)] = add;
    correction.powerGain.push_back(std::pow(10.0, add / 10));
  }
  correction.silencesZeroHz = settings.weighting != Weighting::Z;
  return correction;
}

std::vector<double> CorrectedLevelsDb(const LevelCorrection& correction,
                                      std::span<const double> levelsDb, double silentLevelDb) {
  return Corrected(correction, levelsDb, silentLevelDb);
}

std::vector<float> CorrectedLevelsDb(const LevelCorrection& correction,
                                     std::span<const float> levelsDb, float silentLevelDb) {
  return Corrected(correction, levelsDb, silentLevelDb);
}

void CorrectPowers(const LevelCorrection& correction, std::span<double> powers) {
  const std::vector<double>& gains = correction.powerGain;
  for (size_t k = 0; k < powers.size() && k < gains.size(); ++k) powers[k] *= gains[k];
  if (correction.silencesZeroHz && !powers.empty()) powers[0] = 0;
}

double SilentAverageDb(int32_t sliceCount) {
  // The fold's own arithmetic, one slice after the other: the same bits as its bins.
  double average = EmptyLevelDb;
  for (int32_t weight = 1; weight < sliceCount; ++weight)
    average = (FloorDb + weight * average) / (weight + 1);
  return average;
}

std::string LevelScaleText(const LevelSettings& settings, AmplitudeScale computedOn) {
  if (settings.scale == LevelScale::File) return AmplitudeScaleText(computedOn);
  const std::string dbfs = "2/(N*32768*mean coefficient)";
  if (settings.scale == LevelScale::Dbfs) return "dBFS, " + dbfs;
  if (!settings.calibration) throw std::invalid_argument("dB SPL without a calibration");
  std::string text = "dB SPL, dBFS " + dbfs + " + spl_at_0_dbfs " +
                     Shortest(settings.calibration->spl_at_0_dbfs) + " of calibration file " +
                     settings.calibrationFile;
  if (settings.micResponse)
    text += " - microphone response of file " + settings.micResponse->source;
  return text;
}

std::string LevelZeroDbText(const LevelSettings& settings, AmplitudeScale computedOn) {
  if (settings.scale == LevelScale::File) return ZeroDbText(computedOn);
  if (settings.scale == LevelScale::Dbfs)
    return "a sinusoid of amplitude 32768 (16-bit full scale) centred on a bin, under every window";
  return "20 micropascals; a sinusoid of amplitude 32768 (16-bit full scale) centred on a bin "
         "reads spl_at_0_dbfs, less the microphone response at its frequency";
}
