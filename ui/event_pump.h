#pragma once
// The one place where the analysis loops let pending user-interface events run, so that a test
// can script what happens between two slices (a Stop press at slice k).
#include <chrono>

class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessPendingEvents() = 0;
  // Sleeps until events arrive, WakeUp is called or timeout has passed, and runs the events that
  // arrived. May return early.
  virtual void WaitForEvents(std::chrono::nanoseconds timeout) = 0;
  // Ends the current or the next WaitForEvents. Safe from any thread; never blocks.
  virtual void WakeUp() = 0;
};
