#include "peak_hold.h"

#include <algorithm>

#include "analyzer_state.h"
#include "decibel_levels.h"

static_assert(PeakHold::EmptyDb == EmptyLevelDb);

void PeakHold::SwitchOn(int bins, std::time_t began) {
  m_on = true;
  m_levelsDb.assign(static_cast<size_t>(std::max(bins, 0)), EmptyDb);
  m_slicesHeld = 0;
  m_began = began;
}

void PeakHold::SwitchOff() {
  m_on = false;
  m_levelsDb = {};
  m_slicesHeld = 0;
  m_began = 0;
}

void PeakHold::Restart(int bins, std::time_t began) {
  if (m_on) SwitchOn(bins, began);
}

void PeakHold::Hold(std::span<const float> levelsDb) {
  if (!m_on) return;
  if (levelsDb.size() != m_levelsDb.size())
    SwitchOn(static_cast<int>(levelsDb.size()), std::time(nullptr));
  float* held = m_levelsDb.data();
  const float* level = levelsDb.data();
  for (size_t k = 0; k < m_levelsDb.size(); ++k) held[k] = std::max(held[k], level[k]);
  ++m_slicesHeld;
}

void PeakHold::HoldWithAverage(std::span<const float> levelsDb, int sliceCount, double* average) {
  if (!m_on) return;
  if (levelsDb.size() != m_levelsDb.size())
    SwitchOn(static_cast<int>(levelsDb.size()), std::time(nullptr));
  FoldIntoAverageAndMaxima(levelsDb.data(), static_cast<int>(levelsDb.size()), sliceCount, average,
                           m_levelsDb.data());
  ++m_slicesHeld;
}

void PeakHold::HoldMaxima(std::span<const float> maxima, long long slices) {
  if (!m_on || slices == 0) return;
  if (maxima.size() != m_levelsDb.size())
    SwitchOn(static_cast<int>(maxima.size()), std::time(nullptr));
  // A chain of std::max from the held level ends at that level or above it, so this picks
  // the chain's end.
  for (size_t k = 0; k < m_levelsDb.size(); ++k) m_levelsDb[k] = std::max(m_levelsDb[k], maxima[k]);
  m_slicesHeld += slices;
}
