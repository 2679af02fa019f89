#include "readout_levels.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "tone_measurement.h"

namespace {

std::vector<double> PowersOfLevels(std::span<const float> levelsDb, size_t bins) {
  if (levelsDb.size() != bins)
    throw std::invalid_argument("the levels need N/2 = " + std::to_string(bins) + " bins");
  return PowerFromLevelsDb(levelsDb);
}

}  // namespace

ReadoutPowersResult ReadoutPowersOf(const ReadoutLevels& levels, const LevelSettings& settings) {
  const size_t bins = static_cast<size_t>(levels.fftSize / 2);
  if (levels.powerSlices < 1 || levels.powerSums.size() != bins)
    return {std::nullopt, "No whole slice of " + std::to_string(levels.fftSize) +
                              " samples is in the power average, which leaves out a "
                              "recording's shorter last slice."};
  if (std::string refusal = LevelSettingsRefusal(settings, levels.sampleRateHz); !refusal.empty())
    return {std::nullopt, refusal};
  ReadoutPowers powers;
  powers.window = WindowPropertiesOf(levels.window, levels.fftSize);
  const LevelCorrection correction = LevelCorrectionFor(
      settings,
      {levels.fftSize, levels.sampleRateHz, powers.window.coherentGain, levels.computedOn});
  powers.freeRun = PowersOfLevels(levels.freeRunDb, bins);
  powers.peak = PowersOfLevels(levels.peakDb, bins);
  powers.average.assign(levels.powerSums.begin(), levels.powerSums.end());
  for (double& power : powers.average) power /= static_cast<double>(levels.powerSlices);
  for (auto* column : {&powers.freeRun, &powers.average, &powers.peak})
    CorrectPowers(correction, *column);
  powers.gain = correction.powerGain;
  return {std::move(powers), {}};
}

std::string CommentLinesOf(const std::string& csv) {
  size_t end = 0;
  while (end < csv.size() && csv[end] == '#') {
    const size_t lineEnd = csv.find('\n', end);
    if (lineEnd == std::string::npos) return csv.substr(0, end);
    end = lineEnd + 1;
  }
  return csv.substr(0, end);
}

std::string ExactNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return {buffer, result.ptr};
}
