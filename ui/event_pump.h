#pragma once
// The one place where the analysis loops let pending user-interface events run, so that a test
// can script what happens between two slices (a Stop press at slice k).
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessPendingEvents() = 0;
};
