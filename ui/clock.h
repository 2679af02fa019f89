#pragma once
// The monotonic clock of the window's bounded waits and frame pacing, so that a test can move
// time on instead of waiting for it.
#include <chrono>

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since an arbitrary fixed point; never goes back.
  virtual std::chrono::nanoseconds Now() = 0;
};

class SteadyClock : public Clock {
 public:
  std::chrono::nanoseconds Now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};
