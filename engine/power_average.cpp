#include "power_average.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analyze_slice.h"
#include "decibel_levels.h"

void PowerAverage::SwitchOn(int bins) {
  m_on = true;
  m_sums.assign(static_cast<size_t>(std::max(bins, 0)), 0.0);
  m_slices = 0;
}

void PowerAverage::SwitchOff() {
  m_on = false;
  m_sums = {};
  m_slices = 0;
}

void PowerAverage::Restart(int bins) {
  if (m_on) SwitchOn(bins);
}

void PowerAverage::Add(std::span<const float> powers) {
  if (!m_on || powers.size() != m_sums.size())
    throw std::logic_error("a slice's powers for a power average that is off or of another size");
  AddPowers(powers.data(), static_cast<int>(powers.size()), m_sums.data());
  ++m_slices;
}

void PowerAverage::AddWithLevels(const float* pairs, int bins, float ampScale, float* levelsDb) {
  if (!m_on || static_cast<size_t>(bins) != m_sums.size())
    throw std::logic_error("a slice's powers for a power average that is off or of another size");
  ScaledLevelsFromPairsAddingPowers(pairs, bins, ampScale, levelsDb, m_sums.data());
  ++m_slices;
}

void PowerAverage::Replace(std::span<const double> sums, long long slices) {
  if (!m_on || sums.size() != m_sums.size())
    throw std::logic_error("sums for a power average that is off or of another size");
  std::copy(sums.begin(), sums.end(), m_sums.begin());
  m_slices = slices;
}

std::vector<double> PowerAverageLevelsDb(const PowerAverage& average) {
  if (average.Slices() == 0) return {};
  std::vector<double> levels(average.Sums().size());
  const auto slices = static_cast<double>(average.Slices());
  for (size_t k = 0; k < levels.size(); ++k) {
    const double power = average.Sums()[k] / slices;
    levels[k] = power > 0 ? std::max<double>(10.0 * std::log10(power), FloorDb) : FloorDb;
  }
  return levels;
}

std::vector<double> MeanPowers(const PowerAverage& average) {
  if (average.Slices() == 0) return {};
  std::vector<double> powers(average.Sums().begin(), average.Sums().end());
  for (double& power : powers) power /= static_cast<double>(average.Slices());
  return powers;
}
