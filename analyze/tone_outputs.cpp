#include "tone_outputs.h"

namespace {

std::string LinesText(const std::vector<ToneHeaderLine>& lines) {
  std::string out;
  for (const auto& line : lines) out += "# " + line.key + ": " + line.value + '\n';
  return out;
}

const std::vector<ToneHeaderLine>& Definitions() {
  static const std::vector<ToneHeaderLine> definitions = {
      {"fundamental_definition",
       "the strongest bin of tone_band_hz (or within 1/3 octave of the frequency "
       "asked), refined between bins by the window's lobe shape with the weighting and "
       "microphone response divided out; a level is the power of its "
       "main lobe's bins over the window's equivalent noise bandwidth, read from the power "
       "average on the levels' scale"},
      {"thd_definition",
       "THD = sqrt(sum of the powers of harmonics 2 .. harmonics / the "
       "fundamental's power), each harmonic measured at its multiple"},
      {"noise_definition",
       "the power of tone_band_hz outside the regions of the fundamental and the "
       "harmonics, scaled to the whole band (the left-out bins taken at the mean power of the "
       "rest); a region runs from its peak outward until a bin first reads within 3 dB of the "
       "band's median level"},
      {"thd_n_definition",
       "THD+N = sqrt((harmonic powers + noise) / fundamental power); SNR = fundamental power / "
       "noise; SINAD = 1 / THD+N; in dB 10*log10 of the power ratio"},
  };
  return definitions;
}

}  // namespace

ToneReadoutResult ReadBatchTone(const ReadoutLevels& levels, const LevelSettings& settings,
                                const ToneReadoutOptions& options) {
  const ReadoutPowersResult read = ReadoutPowersOf(levels, settings);
  if (!read.powers) return {std::nullopt, read.refusal};
  const double binHz = static_cast<double>(levels.sampleRateHz) / levels.fftSize;
  return ReadTone({read.powers->average, binHz, read.powers->gain}, read.powers->window, options);
}

std::vector<ToneHeaderLine> ToneCsvLines(const ToneReadoutResult& result) {
  if (!result.readout) return {{"tone", "none, " + result.noReadout}};
  std::vector<ToneHeaderLine> lines = Definitions();
  for (auto& line : ToneHeaderLines(*result.readout)) lines.push_back(std::move(line));
  return lines;
}

std::string WithHeaderLines(const std::string& csv, const std::vector<ToneHeaderLine>& lines) {
  const size_t at = CommentLinesOf(csv).size();
  return csv.substr(0, at) + LinesText(lines) + csv.substr(at);
}

std::string ToneCsv(const ToneReadoutResult& result, const std::string& commentLines) {
  std::string out = commentLines + LinesText(ToneCsvLines(result)) + HarmonicColumnNames + '\n';
  if (result.readout)
    for (const auto& row : HarmonicRows(*result.readout)) out += row + '\n';
  return out;
}

std::string NoToneLine(const ToneReadoutResult& result) {
  return "tone: none, " + result.noReadout;
}
