#pragma once
// A sound-card input that follows a script: its devices, whether Open succeeds, how many
// buffers it fills before it falls silent, and the signal it fills them with. Every call is
// logged, e.g. "Open(1, 44100)", "Queue", "Reset(7)".
#include <functional>
#include <string>
#include <vector>

#include "wave_input.h"

struct ScriptedDevice {
  std::string name;
  bool supportsMono16At44100 = true;
};

class ScriptedWaveInput : public WaveInput {
 public:
  static constexpr int32_t OpenHandle = 7;

  std::vector<ScriptedDevice> devices;
  bool opens = true;
  int buffersBeforeSilence = -1;  // negative: every queued buffer is filled
  // The value of the k-th sample since the device was opened.
  std::function<int16_t(long long)> signal = [](long long) { return int16_t{0}; };

  std::vector<std::string> calls;
  int polls = 0;

  int CountOf(const std::string& call) const {
    int count = 0;
    for (const auto& c : calls) count += c == call ? 1 : 0;
    return count;
  }

  int DeviceCount() override { return static_cast<int>(devices.size()); }
  std::string DeviceName(int device) override { return devices.at(device).name; }
  bool SupportsMono16At44100(int device) override {
    return devices.at(device).supportsMono16At44100;
  }
  int32_t Open(int device, int sampleRate) override {
    calls.push_back("Open(" + std::to_string(device) + ", " + std::to_string(sampleRate) + ")");
    m_sample = 0;
    m_filled = 0;
    return opens ? OpenHandle : 0;
  }
  void Start(int32_t handle) override { Log("Start", handle); }
  void Queue(int32_t handle, WaveHeaderRecord& header) override {
    Log("Queue", handle);
    if (buffersBeforeSilence >= 0 && m_filled >= buffersBeforeSilence) return;
    ++m_filled;
    for (uint32_t i = 0; i < header.bufferLengthBytes / 2; ++i) header.data[i] = signal(m_sample++);
    header.flags |= WaveHeaderDone;
  }
  bool IsDone(WaveHeaderRecord& header) override {
    ++polls;
    return (header.flags & WaveHeaderDone) != 0;
  }
  void Unprepare(int32_t handle, WaveHeaderRecord&) override { Log("Unprepare", handle); }
  void Reset(int32_t handle) override { Log("Reset", handle); }
  void Close(int32_t handle) override { Log("Close", handle); }

 private:
  void Log(const std::string& name, int32_t handle) {
    calls.push_back(name == "Queue" ? name : name + "(" + std::to_string(handle) + ")");
  }

  long long m_sample = 0;
  int m_filled = 0;
};
