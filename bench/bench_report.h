#pragma once
// Shared helpers of the benchmark programs: timing and the one output format.
#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

// One figure per line, "name value unit", as bench/run collects them.
inline void Report(const std::string& name, double value, const std::string& unit) {
  std::printf("%s %.6g %s\n", name.c_str(), value, unit.c_str());
  std::fflush(stdout);
}

// Calls fn() repeatedly for at least minSeconds and returns calls per second.
template <typename Fn>
double MeasureRate(Fn&& fn, double minSeconds = 0.5) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < 3; ++i) fn();  // warm caches and plans
  long calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 16; ++i) fn();
    calls += 16;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < minSeconds);
  return static_cast<double>(calls) / elapsed;
}

}  // namespace bench
