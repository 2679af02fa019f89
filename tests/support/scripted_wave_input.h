#pragma once
// A sound-card input that follows a script: its devices, whether Open succeeds, how many
// buffers it fills before it falls silent, when it fills them, and the signal it fills them
// with. Every call is logged, e.g. "Open(1, 44100)", "Queue", "Reset(7)".
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
  // When a queued buffer is filled: at once by Queue; when the test calls FillQueued
  // (deferFill); or, as a driver does, by a thread of its own fillDelay after Queue.
  bool deferFill = false;
  std::chrono::milliseconds fillDelay{0};
  // The value of the k-th sample since the device was opened.
  std::function<int16_t(long long)> signal = [](long long) { return int16_t{0}; };

  std::vector<std::string> calls;
  int polls = 0;

  ScriptedWaveInput() = default;
  ScriptedWaveInput(const ScriptedWaveInput&) = delete;
  ScriptedWaveInput& operator=(const ScriptedWaveInput&) = delete;
  ~ScriptedWaveInput() override { StopFiller(); }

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
  int32_t Open(int device, int sampleRate, std::function<void()> bufferDone) override {
    calls.push_back("Open(" + std::to_string(device) + ", " + std::to_string(sampleRate) + ")");
    m_sample = 0;
    m_filled = 0;
    m_bufferDone = std::move(bufferDone);
    return opens ? OpenHandle : 0;
  }
  void Start(int32_t handle) override { Log("Start", handle); }
  void Queue(int32_t handle, WaveHeaderRecord& header) override {
    Log("Queue", handle);
    if (buffersBeforeSilence >= 0 && m_filled >= buffersBeforeSilence) return;
    ++m_filled;
    m_queued = &header;
    if (fillDelay.count() > 0) {
      StartFiller();
    } else if (!deferFill) {
      FillQueued();
    }
  }
  // Fills the queued buffer, sets its done bit and tells the loop, as the driver does.
  void FillQueued() {
    WaveHeaderRecord* header = m_queued;
    if (header == nullptr) return;
    m_queued = nullptr;
    for (uint32_t i = 0; i < header->bufferLengthBytes / 2; ++i) {
      header->data[i] = signal(m_sample++);
    }
    std::atomic_ref(header->flags).fetch_or(WaveHeaderDone, std::memory_order_release);
    if (m_bufferDone) m_bufferDone();
  }
  bool IsDone(WaveHeaderRecord& header) override {
    ++polls;
    return (std::atomic_ref(header.flags).load(std::memory_order_acquire) & WaveHeaderDone) != 0;
  }
  void Unprepare(int32_t handle, WaveHeaderRecord&) override {
    Withdraw();
    Log("Unprepare", handle);
  }
  void Reset(int32_t handle) override {
    Withdraw();
    Log("Reset", handle);
  }
  void Close(int32_t handle) override {
    Withdraw();
    Log("Close", handle);
  }

 private:
  void Log(const std::string& name, int32_t handle) {
    calls.push_back(name == "Queue" ? name : name + "(" + std::to_string(handle) + ")");
  }
  void Withdraw() {
    StopFiller();
    m_queued = nullptr;
  }
  void StartFiller() {
    StopFiller();
    m_cancelled = false;
    m_filler = std::thread([this] {
      std::unique_lock lock(m_fillerMutex);
      if (m_fillerWake.wait_for(lock, fillDelay, [this] { return m_cancelled; })) return;
      FillQueued();
    });
  }
  void StopFiller() {
    if (!m_filler.joinable()) return;
    {
      std::lock_guard lock(m_fillerMutex);
      m_cancelled = true;
    }
    m_fillerWake.notify_all();
    m_filler.join();
  }

  long long m_sample = 0;
  int m_filled = 0;
  WaveHeaderRecord* m_queued = nullptr;
  std::function<void()> m_bufferDone;
  std::thread m_filler;
  std::mutex m_fillerMutex;
  std::condition_variable m_fillerWake;
  bool m_cancelled = false;
};
