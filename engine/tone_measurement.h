#pragma once
// Measuring a tone in a power spectrum. Its frequency is refined between bins with the window's
// own lobe shape; its power is the power of its main lobe's bins summed and divided by the
// window's equivalent noise bandwidth, which is the sinusoid's power wherever it lies between
// bins (within 0.05 dB for every window but Boxcar, whose lobe leaks more than that).
// A tone is taken only when its peak bin is at least TonePresenceDb above the median level of
// the bins searched, so that noise alone never gives a number.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "window_properties.h"

// The power of bins 0 .. N/2 - 1 on the caller's scale (10^(level/10) of a level in dB, or a
// power average), and the bin spacing, sample rate / N (> 0; the searches throw
// std::invalid_argument otherwise).
// Unless empty, binGain holds each bin's power gain from the levels' corrections (a weighting,
// a microphone response): the tone's frequency is read from the lobe with the gains divided
// out, since their tilt across the lobe would move it (A-weighting moved a 250 Hz tone at
// N = 1024 to 256 Hz); its level is the corrected one.
struct PowerSpectrumView {
  std::span<const double> binPower;
  double binHz = 0;
  std::span<const double> binGain = {};
};

struct MeasuredTone {
  int peakBin = 0;
  double frequencyHz = 0;  // refined between bins
  // The main lobe's bins summed over the ENBW: on the spectrum's scale, the power a bin-centred
  // sinusoid of the same amplitude reads at its peak bin.
  double power = 0;
  double levelDb = 0;  // 10 log10(power)
};

// The tone, or when there is none, the reason in one plain sentence.
struct ToneSearchResult {
  std::optional<MeasuredTone> tone;
  std::string noTone;
};

inline constexpr double TonePresenceDb = 20;

// The strongest bin whose frequency lies within 1/3 octave of expectedHz (a factor of 2^(1/3)
// either way), measured. No tone when nothing there is TonePresenceDb above those bins'
// median, when they are too few for a median beside the main lobe (fewer than twice its
// width), when the strongest bin lies at an end of the range with a stronger bin beyond it
// (the skirt of a tone outside), or when its lobe does not lie within the spectrum.
ToneSearchResult FindToneNear(const PowerSpectrumView& spectrum, const WindowProperties& window,
                              double expectedHz);

// The same over the bins whose frequency lies within [lowHz, highHz].
ToneSearchResult FindStrongestTone(const PowerSpectrumView& spectrum,
                                   const WindowProperties& window, double lowHz, double highHz);

// Bins first .. last, inclusive; empty when last < first.
struct BinRange {
  int first = 0, last = -1;
  int Count() const { return last - first + 1; }
};

// The bins whose frequency, bin * binHz, lies within [lowHz, highHz], clipped to the spectrum.
BinRange BinsWithin(const PowerSpectrumView& spectrum, double lowHz, double highHz);

// The median power of the range's bins (the upper one of the middle two of an even count); an
// empty range throws std::invalid_argument.
double MedianPower(const PowerSpectrumView& spectrum, BinRange range);

// Whether the main lobe around peakBin lies within the spectrum's bins.
bool ToneLobeFits(const PowerSpectrumView& spectrum, const WindowProperties& window, int peakBin);

// The tone whose peak bin is peakBin, with no presence test; the lobe must fit
// (std::invalid_argument otherwise). The frequency is the one between peakBin - 1/2 and
// peakBin + 1/2 at which the window's lobe gives the larger neighbour the ratio to the peak
// bin that it has: a lone sinusoid's within 0.002 bins under every window.
// Here and in the searches, the window's properties must be WindowPropertiesOf the window of
// the spectrum's size, N = 2 * bins (std::invalid_argument otherwise).
MeasuredTone MeasureToneAtBin(const PowerSpectrumView& spectrum, const WindowProperties& window,
                              int peakBin);

// 10^(level/10) per bin: the power of levels in dB such as SliceLevelsDb gives.
std::vector<double> PowerFromLevelsDb(std::span<const float> levelsDb);
