#pragma once
// A stand-in for the lab A/D driver on machines without the hardware. It answers the entries as
// the program relies on them and appends every call to a log ("AD1srate(1, 22.68)").
// Channel c (1 or 2) delivers the tone toneHz[c - 1] of the given amplitude, sampled at the
// programmed period and phase-continuous from one acquisition to the next.
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "s232.h"

enum class BusModule { DD1, AD1, AD2 };

struct SimulatedS232Options {
  std::vector<BusModule> modules{BusModule::AD1};  // what sits on the bus
  int32_t initStatus = 1;                          // results of S2init, XBlock, APlock
  int32_t busLockStatus = 1;
  int32_t processorLockStatus = 1;
  int32_t version = 3;
  // Status polls that report "running" after go; negative: the acquisition never finishes.
  int statusPolls = 3;
  // Also keep reporting "running" until points x period has passed on the steady clock, so that
  // acquisitions take their real time.
  bool realTime = false;
  std::array<double, 2> toneHz{1000.0, 3000.0};
  double amplitude = 8000.0;
  // Off for long runs: the status wait alone logs thousands of calls per slice.
  bool recordCalls = true;
};

class SimulatedS232 : public S232 {
 public:
  explicit SimulatedS232(SimulatedS232Options options = {});

  const std::vector<std::string>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // Buffers allotted and not yet dropped, and the depth of the stack.
  size_t LiveBufferCount() const { return m_buffers.size(); }
  size_t StackDepth() const { return m_stack.size(); }

  int32_t S2init(int32_t a, int32_t b, int32_t c) override;
  int32_t XBlock(int32_t a, int32_t b) override;
  int32_t APlock(int32_t a, int32_t b) override;
  int32_t XB1version(int32_t a, int32_t b) override;
  void XBunlock(int32_t a) override;
  void APunlock(int32_t a) override;
  void S2close() override;
  int32_t XB1device(int32_t code, int32_t number) override;
  int32_t allot16(int32_t n) override;
  void record(int32_t a) override;
  void qpush16(int32_t buffer) override;
  void pop16(int16_t* destination) override;
  void trash() override;
  void dropall() override;
  void DD1clear(int32_t device) override { Clear("DD1", device); }
  void DD1srate(int32_t device, float period) override { SetPeriod("DD1", device, period); }
  void DD1mode(int32_t device, int32_t mode) override { SetMode("DD1", device, mode); }
  void DD1npts(int32_t device, int32_t points) override { SetPoints("DD1", device, points); }
  void DD1arm(int32_t device) override { Arm("DD1", device); }
  void DD1go(int32_t device) override { Go("DD1", device); }
  int32_t DD1status(int32_t device) override { return Status("DD1", device); }
  void AD1clear(int32_t device) override { Clear("AD1", device); }
  void AD1srate(int32_t device, float period) override { SetPeriod("AD1", device, period); }
  void AD1mode(int32_t device, int32_t mode) override { SetMode("AD1", device, mode); }
  void AD1npts(int32_t device, int32_t points) override { SetPoints("AD1", device, points); }
  void AD1arm(int32_t device) override { Arm("AD1", device); }
  void AD1go(int32_t device) override { Go("AD1", device); }
  int32_t AD1status(int32_t device) override { return Status("AD1", device); }
  void AD2clear(int32_t device) override { Clear("AD2", device); }
  void AD2srate(int32_t device, float period) override { SetPeriod("AD2", device, period); }
  void AD2mode(int32_t device, int32_t mode) override { SetMode("AD2", device, mode); }
  void AD2npts(int32_t device, int32_t points) override { SetPoints("AD2", device, points); }
  void AD2arm(int32_t device) override { Arm("AD2", device); }
  void AD2go(int32_t device) override { Go("AD2", device); }
  int32_t AD2status(int32_t device) override { return Status("AD2", device); }

 private:
  struct Converter {
    float periodMicroseconds = 0;
    int32_t mode = 0;
    int32_t points = 0;
    bool armed = false;
    bool running = false;
    int pollsLeft = 0;
    std::chrono::steady_clock::time_point readyAt;
  };

  void Log(const std::string& call) {
    if (m_options.recordCalls) m_calls.push_back(call);
  }
  void Clear(const std::string& name, int32_t device);
  void SetPeriod(const std::string& name, int32_t device, float period);
  void SetMode(const std::string& name, int32_t device, int32_t mode);
  void SetPoints(const std::string& name, int32_t device, int32_t points);
  void Arm(const std::string& name, int32_t device);
  void Go(const std::string& name, int32_t device);
  int32_t Status(const std::string& name, int32_t device);
  // Writes the finished acquisition into the record buffer, continuing the channel's tone.
  void Deliver(Converter& converter);

  SimulatedS232Options m_options;
  std::vector<std::string> m_calls;
  std::map<std::string, Converter> m_converters;
  std::map<int32_t, std::vector<int16_t>> m_buffers;
  std::vector<std::vector<int16_t>> m_stack;
  int32_t m_nextBuffer = 1;
  int32_t m_recordBuffer = 0;  // 0: record was not called since the last allotment
  std::array<double, 2> m_phaseRadians{0.0, 0.0};  // per channel, continued across slices
};
