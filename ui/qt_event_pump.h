#pragma once
#include "event_pump.h"

// Lets Qt deliver every pending event (clicks, keys, timers, repaints) and returns; the wait
// sleeps in Qt's event dispatcher, which WakeUp interrupts.
class QtEventPump : public EventPump {
 public:
  void ProcessPendingEvents() override;
  void WaitForEvents(std::chrono::nanoseconds timeout) override;
  void WakeUp() override;
};
