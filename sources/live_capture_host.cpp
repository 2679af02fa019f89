#include "live_capture_host.h"

std::chrono::nanoseconds SliceWaitLimit(int windowSize, int sampleRate) {
  const auto slice = std::chrono::nanoseconds(1'000'000'000LL * windowSize / sampleRate);
  return std::chrono::seconds(1) + 2 * slice;
}
