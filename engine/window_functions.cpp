#include "window_functions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>
#include <mutex>
#include <stdexcept>

#include "joined_text.h"

namespace {

double Coefficient(WindowType type, int i, int length) {
  const double pi = 4.0 * std::atan(1.0);
  const double phase = 2.0 * pi * i / length;
  const double c1 = std::cos(phase);
  const double c2 = std::cos(2.0 * phase);
  const double c3 = std::cos(3.0 * phase);
  const double c4 = std::cos(4.0 * phase);
  const double half = length / 2.0;
  const double d = (i - half) / half;
  switch (type) {
    case WindowType::Hanning:
      return 0.5 - 0.5 * c1;
    case WindowType::Hamming:
      return 0.54 - 0.46 * c1;
    case WindowType::Boxcar:
      return 1.0;
    case WindowType::Bartlett:
      return 1.0 - std::fabs(d);
    case WindowType::Blackman:
      return 0.42 - 0.5 * c1 + 0.08 * c2;
    case WindowType::HarrisNuttall:
      return 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3;
    case WindowType::Gaussian:
      return std::exp(-0.5 * (2.5 * d) * (2.5 * d));
    case WindowType::Poisson:
      return std::exp(-4.0 * std::fabs(d));
    case WindowType::FlatTop:
      // Five terms: a tone between bins reads its amplitude within 0.02 dB.
      return 0.21557895 - 0.41663158 * c1 + 0.277263158 * c2 - 0.083578947 * c3 + 0.006947368 * c4;
  }
  return 0.0;
}

std::vector<float> Compute(WindowType type, int length) {
  std::vector<float> coefficients(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i)
    coefficients[static_cast<size_t>(i)] = static_cast<float>(Coefficient(type, i, length));
  return coefficients;
}

// The five FFT sizes of all eight types fit, with room for the short last slices of a batch.
class WindowCache {
 public:
  std::shared_ptr<const std::vector<float>> Get(WindowType type, int length) {
    if (auto found = Find(type, length)) return found;
    auto computed = std::make_shared<const std::vector<float>>(Compute(type, length));
    std::lock_guard lock(m_mutex);
    // Another thread may have computed the same window meanwhile; its copy serves.
    if (auto found = FindLocked(type, length)) return found;
    m_entries.push_front({type, length, computed});
    if (m_entries.size() > MaxEntries) m_entries.pop_back();
    return computed;
  }

 private:
  struct Entry {
    WindowType type;
    int length;
    std::shared_ptr<const std::vector<float>> coefficients;
  };

  std::shared_ptr<const std::vector<float>> Find(WindowType type, int length) {
    std::lock_guard lock(m_mutex);
    return FindLocked(type, length);
  }

  std::shared_ptr<const std::vector<float>> FindLocked(WindowType type, int length) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
      return e.type == type && e.length == length;
    });
    if (found == m_entries.end()) return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found);
    return found->coefficients;
  }

  static constexpr size_t MaxEntries = 48;
  std::mutex m_mutex;
  std::list<Entry> m_entries;  // the most recently used first
};

}  // namespace

std::shared_ptr<const std::vector<float>> WindowCoefficients(WindowType type, int length) {
  static WindowCache cache;
  return cache.Get(type, length);
}

const std::vector<std::string>& WindowTypeNames() {
  static const std::vector<std::string> names = {"Hanning",  "Hamming",  "Boxcar",
                                                 "Bartlett", "Blackman", "Harris-Nuttall",
                                                 "Gaussian", "Poisson",  "Flat Top"};
  return names;
}

std::optional<WindowType> WindowTypeFromName(std::string_view name) {
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  const auto& names = WindowTypeNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (std::ranges::equal(names[i], name, {}, lower, lower)) return static_cast<WindowType>(i);
  return std::nullopt;
}

const std::string& WindowTypeName(WindowType type) {
  return WindowTypeNames().at(static_cast<size_t>(type));
}

std::string UnknownWindowTypeMessage(std::string_view name) {
  return "invalid window '" + std::string(name) + "': must be one of " + Joined(WindowTypeNames());
}

WindowType WindowTypeOrThrow(std::string_view name) {
  const auto type = WindowTypeFromName(name);
  if (!type) throw std::invalid_argument(UnknownWindowTypeMessage(name));
  return *type;
}

void ComputeWindow(AnalyzerState& state, WindowType type, int length) {
  const auto coefficients = WindowCoefficients(type, length);
  state.WindowCoef.assign(coefficients->begin(), coefficients->end());
  state.Window = type;
}
