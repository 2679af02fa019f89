#include "window_functions.h"

#include <cmath>

namespace {

double Coefficient(WindowType type, int i, int length) {
  const double pi = 4.0 * std::atan(1.0);
  const double phase = 2.0 * pi * i / length;
  const double c1 = std::cos(phase);
  const double c2 = std::cos(2.0 * phase);
  const double c3 = std::cos(3.0 * phase);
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
  }
  return 0.0;
}

}  // namespace

const std::vector<std::string>& WindowTypeNames() {
  static const std::vector<std::string> names = {"Hanning",  "Hamming",  "Boxcar",
                                                 "Bartlett", "Blackman", "Harris-Nuttall",
                                                 "Gaussian", "Poisson"};
  return names;
}

std::optional<WindowType> WindowTypeFromName(std::string_view name) {
  const auto& names = WindowTypeNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<WindowType>(i);
  return std::nullopt;
}

void ComputeWindow(AnalyzerState& state, std::string_view typeName, int length) {
  state.WindowCoef.assign(static_cast<size_t>(length), 0.0f);
  const auto type = WindowTypeFromName(typeName);
  if (!type) return;
  for (int i = 0; i < length; ++i)
    state.WindowCoef[static_cast<size_t>(i)] = static_cast<float>(Coefficient(*type, i, length));
}
