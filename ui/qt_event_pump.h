#pragma once
#include "event_pump.h"

// Lets Qt deliver every pending event (clicks, keys, timers, repaints) and returns.
class QtEventPump : public EventPump {
 public:
  void ProcessPendingEvents() override;
};
