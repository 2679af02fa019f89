#include "rate_timer.h"

#include <charconv>
#include <chrono>

namespace {

int64_t ReadTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void StartRateTimer(AnalyzerState& state) {
  state.TimerFrequency = 1'000'000'000;
  const int64_t first = ReadTicks();
  const int64_t second = ReadTicks();
  state.TimerOverhead = second - first;
  state.TimerStart = ReadTicks();
}

std::string ShowSliceRate(AnalyzerState& state, char decimalPoint) {
  state.TimerEnd = ReadTicks();
  return SliceRateCaption(state, decimalPoint);
}

std::string SliceRateCaption(const AnalyzerState& state, char decimalPoint) {
  const double seconds =
      static_cast<double>(state.TimerEnd - state.TimerStart - state.TimerOverhead) /
      static_cast<double>(state.TimerFrequency);
  return FormatSliceRate(state.SliceCount / seconds, decimalPoint) + " slices/s";
}

std::string FormatSliceRate(double slicesPerSecond, char decimalPoint) {
  // to_chars, unlike printf, ignores the C locale that the toolkit sets from the environment.
  char digits[400];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, slicesPerSecond, std::chars_format::fixed, 1)
          .ptr;
  std::string text(digits, end);
  const auto point = text.find('.');
  if (point == std::string::npos) return text;  // inf or nan have no digits to shape
  if (text.back() == '0') text.pop_back();
  text[point] = decimalPoint;
  const auto integerStart = text[0] == '-' ? 1u : 0u;
  if (text[integerStart] == '0') text.erase(integerStart, 1);
  return text;
}
