/*
 * Finds the strongest tone in a range of a power spectrum and measures its frequency and power, or
 * gives a sentence saying why there is none. Both searches turn their limits in Hz into a bin
 * range and pass it to FindIn, which rejects in turn a range too narrow, a peak too weak, a peak
 * on another's skirt and a lobe cut off by the spectrum's end. Only then does it call
 * MeasureToneAtBin, which callers who already know the peak bin can also use directly. Mismatched
 * inputs throw, while a missing tone is an ordinary result. Nothing is kept between calls.
 */
#include "tone_measurement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "decimal_text.h"

namespace {

// The lobe shape between its samples, linearly; t in [0, 1] bin.
double LobeShapeAt(const WindowProperties& window, double t) {
  const double position = std::clamp(t, 0.0, 1.0) * LobeShapeStepsPerBin;
  // Stopping at the last but one sample keeps below + 1 inside the table: at t = 1, below is the
  // last interval and fraction is 1, which gives exactly the last sample.
  const auto below = std::min(static_cast<size_t>(position), window.lobeShape.size() - 2);
  const double fraction = position - static_cast<double>(below);
  return window.lobeShape[below] * (1 - fraction) + window.lobeShape[below + 1] * fraction;
}

// The offset d in [0, 1/2] of a lone sinusoid from its peak bin at which the neighbour on its
// side reads `ratio` times the peak: shape(1 - d) / shape(d) rises from shape(1) to 1 over it.
double OffsetForNeighbourRatio(const WindowProperties& window, double ratio) {
  // Written as a negation so that a NaN ratio also gives 0. A neighbour no stronger than a centred
  // tone would leave there says nothing of an offset.
  if (!(ratio > LobeShapeAt(window, 1.0))) return 0.0;
  if (ratio >= 1.0) return 0.5;
  // Bisection: 40 halvings of half a bin leave an interval below 1e-12 bin, and the fixed count
  // ends the loop whatever the ratio.
  double low = 0.0, high = 0.5;
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2;
    // The quotient is compared multiplied out, without a division. A shape ratio still below the
    // measured one means that the tone lies further from the peak bin than mid.
    if (LobeShapeAt(window, 1 - mid) < ratio * LobeShapeAt(window, mid))
      low = mid;
    else
      high = mid;
  }
  return (low + high) / 2;
}

// Properties of another size, or not from WindowPropertiesOf, would measure nonsense.
void CheckWindowMatches(const PowerSpectrumView& spectrum, const WindowProperties& window) {
  // The table size checked here is also what LobeShapeAt relies on when it takes size() - 2.
  if (window.lobeShape.size() != LobeShapeStepsPerBin + 1 ||
      spectrum.binPower.size() != static_cast<size_t>(window.length / 2))
    throw std::invalid_argument("window properties that are not those of the spectrum's window");
  if (!spectrum.binGain.empty() && spectrum.binGain.size() != spectrum.binPower.size())
    throw std::invalid_argument("bin gains that are not one a bin of the spectrum");
}

std::string HzText(double hz) { return DecimalText(hz, 1) + " Hz"; }

std::string RangeText(const PowerSpectrumView& spectrum, BinRange range) {
  return HzText(range.first * spectrum.binHz) + " to " + HzText(range.last * spectrum.binHz);
}

ToneSearchResult NoTone(std::string reason) { return {std::nullopt, std::move(reason)}; }

ToneSearchResult FindIn(const PowerSpectrumView& spectrum, const WindowProperties& window,
                        BinRange range, const std::string& where) {
  CheckWindowMatches(spectrum, window);
  // Twice the main lobe's width, so that a tone's lobe fills at most half of the range whose
  // median stands for the level around it. A half width of 4 bins needs 2 * (2 * 4 + 1) = 18.
  const int neededBins = 2 * (2 * window.mainLobeHalfWidthBins + 1);
  if (range.Count() < neededBins)
    return NoTone("No tone " + where + ": the " + std::to_string(std::max(0, range.Count())) +
                  " bins there are too few to tell a tone from the level around it under this "
                  "window (" +
                  std::to_string(neededBins) + " are needed); a larger FFT size gives more.");
  const auto begin = spectrum.binPower.begin();
  const int peakBin =
      static_cast<int>(std::max_element(begin + range.first, begin + range.last + 1) - begin);
  const auto power = [&](int bin) { return spectrum.binPower[static_cast<size_t>(bin)]; };
  const double peak = power(peakBin);
  const double median = MedianPower(spectrum, range);
  const std::string peakText = HzText(peakBin * spectrum.binHz);
  // With a median of 0, any power above 0 passes. An all-zero range fails on peak > 0, and aboveDb
  // then stays 0 instead of taking the logarithm of 0 / 0.
  if (!(peak > 0 && peak >= median * std::pow(10.0, TonePresenceDb / 10))) {
    const double aboveDb = median > 0 && peak > 0 ? 10 * std::log10(peak / median) : 0.0;
    return NoTone("No tone " + where + ": nothing in " + RangeText(spectrum, range) + " is " +
                  DecimalText(TonePresenceDb, 0) +
                  " dB above the median level there (the strongest bin, at " + peakText + ", is " +
                  DecimalText(aboveDb, 1) + " dB above it).");
  }
  // At an end of the range, a stronger bin beyond it is the tone; this is its skirt.
  const int bins = static_cast<int>(spectrum.binPower.size());
  // Inside the range no neighbour can exceed the maximum, so this can hold only at the range's
  // ends, where the neighbour read lies outside the range but still within the spectrum.
  if ((peakBin > 0 && power(peakBin - 1) > peak) ||
      (peakBin + 1 < bins && power(peakBin + 1) > peak))
    return NoTone("No tone " + where + ": the strongest bin in " + RangeText(spectrum, range) +
                  ", at " + peakText + ", lies on the skirt of a stronger peak beyond it.");
  // Tested here because MeasureToneAtBin throws on a lobe that does not fit, whereas a search
  // should return a reason.
  if (!ToneLobeFits(spectrum, window, peakBin))
    return NoTone("No tone " + where + ": the strongest bin, at " + peakText +
                  ", is too close to the end of the spectrum for its window's main lobe (" +
                  std::to_string(window.mainLobeHalfWidthBins) + " bins either side).");
  return {MeasureToneAtBin(spectrum, window, peakBin), {}};
}

}  // namespace

BinRange BinsWithin(const PowerSpectrumView& spectrum, double lowHz, double highHz) {
  if (!(spectrum.binHz > 0)) throw std::invalid_argument("a spectrum's bin spacing must be > 0");
  const int bins = static_cast<int>(spectrum.binPower.size());
  BinRange range;
  // Rounding inwards keeps only bins whose own frequency lies within the limits. At 10 Hz a bin,
  // 95 to 128 Hz gives bins 10 to 12, while 41 to 49 Hz gives first 5 and last 4, a range without
  // bins that callers must expect.
  range.first = std::max(0, static_cast<int>(std::ceil(lowHz / spectrum.binHz)));
  range.last = std::min(bins - 1, static_cast<int>(std::floor(highHz / spectrum.binHz)));
  return range;
}

double MedianPower(const PowerSpectrumView& spectrum, BinRange range) {
  if (range.Count() <= 0) throw std::invalid_argument("the median of no bins");
  // A copy, because nth_element reorders what it works on.
  std::vector<double> powers(spectrum.binPower.begin() + range.first,
                             spectrum.binPower.begin() + range.last + 1);
  // For an even count this is the upper of the two middle values, not their mean: 1, 2, 3, 10
  // gives 3.
  const auto middle = powers.begin() + static_cast<std::ptrdiff_t>(powers.size() / 2);
  std::nth_element(powers.begin(), middle, powers.end());
  return *middle;
}

ToneSearchResult FindToneNear(const PowerSpectrumView& spectrum, const WindowProperties& window,
                              double expectedHz) {
  // A third of an octave to either side: 1000 Hz is searched from about 794 to 1260 Hz.
  const double factor = std::cbrt(2.0);
  return FindIn(spectrum, window, BinsWithin(spectrum, expectedHz / factor, expectedHz * factor),
                "near " + HzText(expectedHz));
}

ToneSearchResult FindStrongestTone(const PowerSpectrumView& spectrum,
                                   const WindowProperties& window, double lowHz, double highHz) {
  return FindIn(spectrum, window, BinsWithin(spectrum, lowHz, highHz),
                "between " + HzText(lowHz) + " and " + HzText(highHz));
}

bool ToneLobeFits(const PowerSpectrumView& spectrum, const WindowProperties& window, int peakBin) {
  const int bins = static_cast<int>(spectrum.binPower.size());
  return peakBin - window.mainLobeHalfWidthBins >= 0 &&
         peakBin + window.mainLobeHalfWidthBins < bins;
}

MeasuredTone MeasureToneAtBin(const PowerSpectrumView& spectrum, const WindowProperties& window,
                              int peakBin) {
  CheckWindowMatches(spectrum, window);
  if (!ToneLobeFits(spectrum, window, peakBin))
    throw std::invalid_argument("the tone's main lobe does not lie within the spectrum");
  const auto power = [&](int bin) { return spectrum.binPower[static_cast<size_t>(bin)]; };
  // The offset comes from comparing neighbouring bins with the window's lobe, so the gain of each
  // bin is divided out first; otherwise a sloping gain would shift the frequency. The power summed
  // below keeps the gain.
  const auto shape = [&](int bin) {
    return spectrum.binGain.empty() ? power(bin)
                                    : power(bin) / spectrum.binGain[static_cast<size_t>(bin)];
  };
  const double peak = shape(peakBin), below = shape(peakBin - 1), above = shape(peakBin + 1);
  const double neighbour = std::max(below, above);
  const double offset = peak > 0 ? OffsetForNeighbourRatio(window, neighbour / peak) : 0.0;
  MeasuredTone tone;
  tone.peakBin = peakBin;
  // The tone lies towards the stronger neighbour. With peak bin 100, an offset of 0.25, the lower
  // neighbour stronger and 10 Hz a bin, this gives 99.75 * 10 = 997.5 Hz.
  tone.frequencyHz = (peakBin + (above >= below ? offset : -offset)) * spectrum.binHz;
  double lobe = 0;
  for (int bin = peakBin - window.mainLobeHalfWidthBins;
       bin <= peakBin + window.mainLobeHalfWidthBins; ++bin)
    lobe += power(bin);
  // The window spreads a tone's power over the whole lobe, so the sum exceeds the tone's power by
  // the equivalent noise bandwidth. Summing the lobe makes the result depend little on where
  // between two bins the tone lies.
  tone.power = lobe / window.enbwBins;
  tone.levelDb = 10 * std::log10(tone.power);
  return tone;
}

std::vector<double> PowerFromLevelsDb(std::span<const float> levelsDb) {
  std::vector<double> power(levelsDb.size());
  // The inverse of 10 * log10: 20 dB gives 100, and a level of minus infinity gives 0.
  std::transform(levelsDb.begin(), levelsDb.end(), power.begin(),
                 [](float levelDb) { return std::pow(10.0, levelDb / 10.0); });
  return power;
}
