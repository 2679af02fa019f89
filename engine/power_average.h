#pragma once
// The power average: per bin the sum over whole slices of |X|^2 AmpScale^2, the bin's power on
// the levels' own amplitude scale taken before the floor that keeps a silent bin's level
// finite, and the number of slices summed. Each power is the single-precision one the level is
// the logarithm of (24 bits, a mean within 3e-7 dB), summed in double: the pass that writes
// the levels adds it for next to nothing, and threads hand on half the bytes. Unlike the long-term
// average of levels it has no starting slice and leaves out a file's last, shorter slice
// (zero-filled under its own window, it reads lower), as Welch's method drops an incomplete
// segment. It restarts with the long-term average and carries over from one run to the next like
// it. Off at start-up: an off average sums nothing, so the plain analysis costs one test a slice.
#include <span>
#include <vector>

class PowerAverage {
 public:
  bool IsOn() const { return m_on; }
  // Starts summing afresh with `bins` bins.
  void SwitchOn(int bins);
  // Drops the sums.
  void SwitchOff();
  // Where the long-term average restarts: an on average starts afresh with `bins` bins, an off
  // one stays off.
  void Restart(int bins);

  // Adds one whole slice's powers, one a bin (Sums().size() of them), as
  // ScaledLevelsAndPowersFromPairs gives them. Only for an on average.
  void Add(std::span<const float> powers);
  // The same from the slice's transform, `bins` interleaved (re, im) pairs at ampScale, in the
  // pass that writes their levels (ScaledLevelsFromPairsAddingPowers): the same bits.
  void AddWithLevels(const float* pairs, int bins, float ampScale, float* levelsDb);
  // Takes sums that went on from Sums() elsewhere, per bin by + in slice order (the bits of
  // adding the slices one by one), and the slice count they reached.
  void Replace(std::span<const double> sums, long long slices);

  const std::vector<double>& Sums() const { return m_sums; }  // bins 0 .. N/2 - 1
  long long Slices() const { return m_slices; }

 private:
  bool m_on = false;
  std::vector<double> m_sums;
  long long m_slices = 0;
};

// The mean power of each bin, sum / slices; empty when no slice was summed.
std::vector<double> MeanPowers(const PowerAverage& average);

// The power-average level of each bin, 10 log10(sum / slices) dB on the levels' amplitude
// scale; empty when no slice was summed. Like every level it is never below FloorDb, which a
// bin without power reads, but the floor meets the mean, not the slices: a bin whose mean power
// lies above it reads that power, however many of its slices lay below.
std::vector<double> PowerAverageLevelsDb(const PowerAverage& average);
