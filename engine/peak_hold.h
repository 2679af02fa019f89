#pragma once
// The peak-hold trace: per bin, the highest slice level (the values the free-run bars show)
// since the trace was switched on or last restarted. Like the long-term average it restarts
// when the buffers are rebuilt for a new FFT size or rate, and nothing else clears it, so it
// carries over from one run to the next. Off at start-up.
#include <ctime>
#include <span>
#include <vector>

class PeakHold {
 public:
  // The level every bin holds before its first slice: the empty level of fresh buffers, below
  // the floor, so a trace with nothing held yet lies under the plot's bottom edge.
  static constexpr float EmptyDb = -100.0f;

  bool IsOn() const { return m_on; }
  // Starts holding with `bins` bins at EmptyDb; began is when, for the data header.
  void SwitchOn(int bins, std::time_t began);
  // Drops the held levels.
  void SwitchOff();
  // Where the average restarts: an on trace starts afresh with `bins` bins, an off one stays off.
  void Restart(int bins, std::time_t began);

  // Folds one slice into the maxima: bin k keeps max(held k, levelsDb k). A slice of another
  // bin count belongs to another FFT size, so it restarts the trace first. Only for an on trace:
  // the per-slice path asks IsOn() first, so an off trace costs one test.
  void Hold(std::span<const float> levelsDb);
  // The same, and the slice folded into average at sliceCount as FoldIntoAverage does, in one
  // pass over the levels.
  void HoldWithAverage(std::span<const float> levelsDb, int sliceCount, double* average);
  // Holds `slices` slices at once from their per-bin maxima, taken from LevelsDb() (or EmptyDb
  // for another bin count) with std::max in slice order: the bits of holding them one by one.
  void HoldMaxima(std::span<const float> maxima, long long slices);

  const std::vector<float>& LevelsDb() const { return m_levelsDb; }  // bins 0 .. N/2 - 1
  long long SlicesHeld() const { return m_slicesHeld; }
  std::time_t Began() const { return m_began; }

 private:
  bool m_on = false;
  std::vector<float> m_levelsDb;
  long long m_slicesHeld = 0;
  std::time_t m_began = 0;
};
