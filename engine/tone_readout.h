#pragma once
// The readouts of a tone and its distortion, from a power spectrum (tone_measurement.h):
// - fundamental: the strongest bin of the band (FindStrongestTone), or within 1/3 octave of a
//   frequency given (FindToneNear), measured there; no readout when it is not TonePresenceDb
//   above the median level of the bins searched.
// - harmonics 2 .. K: each at the strongest of the three bins nearest k*f0, measured the same
//   way (MeasureToneAtBin), with no presence test; those at or below the band's upper limit
//   whose main lobe lies within the spectrum. A harmonic under the noise reads the noise of
//   its lobe. Its frequency is k*f0: a harmonic lies there, and one under the noise has no
//   peak of its own to refine.
// - THD = sqrt(harmonic powers / fundamental power).
// - noise: the power of the band's bins outside the regions of the fundamental and the
//   harmonics, scaled to the whole band (the excluded bins taken at the mean power of the
//   rest), over the ENBW. A region runs from its peak outward on each side until a bin first
//   reads within 3 dB of the band's median level (that bin is noise again), and is never
//   narrower than the tone's main lobe, whose bins give the tone's own power.
// - THD+N = sqrt((harmonic powers + noise) / fundamental power), where the noise leaves out
//   the share of the harmonics' main lobes, which their powers hold already (otherwise a
//   wide lobe counts it twice: under Flat Top, a tone in -60 dBFS noise read THD+N 0.25 dB
//   high with nine harmonics); SNR = fundamental power / noise; SINAD = 1 / THD+N.
// Levels are 10 log10 of power on the spectrum's scale; the ratios in dB are 20 log10 of an
// amplitude ratio (10 log10 of the power ratio). A zero power gives an infinite dB value
// (THD with K = 1 is -inf dB).
// A front end computes WindowPropertiesOf(type, N) once per window and size, then per readout
// calls ReadTone({powers, sampleRate / N, gains}, properties, options) with the powers on the
// scale it shows (PowerFromLevelsDb of levels in dB, or a power average; divided by the
// coherent gain squared for dBFS from the file scale) and the correction's powerGain.
#include <optional>
#include <string>
#include <vector>

#include "tone_measurement.h"

struct ToneReadoutOptions {
  std::optional<double> toneHz;  // the fundamental within 1/3 octave of it; none: the band's
  double bandLowHz = 20;
  double bandHighHz = 20000;  // held at the Nyquist frequency, N/2 bins times the spacing
  int harmonics = 10;         // K >= 1, the highest harmonic number counted
};

struct HarmonicLevel {
  int number = 0;  // 2 .. K
  int peakBin = 0;
  double frequencyHz = 0;  // number times the fundamental's
  double power = 0;
  double levelDb = 0;
  double relativeDb = 0;  // levelDb minus the fundamental's
};

struct ToneReadout {
  MeasuredTone fundamental;
  std::vector<HarmonicLevel> harmonics;  // the harmonics measured, in order of their number
  double bandLowHz = 0, bandHighHz = 0;  // the band used: the upper limit held at Nyquist
  int harmonicsAsked = 0;                // K
  double harmonicPower = 0;              // the harmonics' powers summed
  double noisePower = 0;
  double thdPercent = 0, thdDb = 0;
  double thdNPercent = 0, thdNDb = 0;
  double snrDb = 0, sinadDb = 0;
};

// The readout, or when there is none (no tone, options that make no sense, a tone too close to
// its harmonics for the window's main lobe), the reason in one plain sentence.
struct ToneReadoutResult {
  std::optional<ToneReadout> readout;
  std::string noReadout;
};

ToneReadoutResult ReadTone(const PowerSpectrumView& spectrum, const WindowProperties& window,
                           const ToneReadoutOptions& options);

// A header line, written "# key: value".
struct ToneHeaderLine {
  std::string key, value;
};

// tone_hz, tone_db, thd_percent, thd_db, thd_n_percent, thd_n_db, snr_db, sinad_db,
// tone_band_hz ("LOW-HIGH") and harmonics (K), in that order. Measured values carry 17
// significant digits, as the CSV's averages do, so that they read back to the same bits; the
// band limits and K are written shortest; infinities are "inf" and "-inf". No locale.
std::vector<ToneHeaderLine> ToneHeaderLines(const ToneReadout& readout);

inline constexpr const char* HarmonicColumnNames = "harmonic,frequency_hz,level_db,relative_db";

// One row per harmonic measured, in HarmonicColumnNames order and number format, without a
// line end.
std::vector<std::string> HarmonicRows(const ToneReadout& readout);
