#pragma once
// WaveInput on PortAudio. Device numbers count only PortAudio's devices with input channels, in
// PortAudio's order. One device is open at a time; its stream callback plays the driver: it
// copies incoming samples into the queued buffer, marks it done when full and wakes the loop.
// Queue itself fills the buffer first from the samples the callbacks have kept.
// A sample reaches the device the stream's input latency after its capture (CaptureHistory), so
// that the bursts an audio server delivers in do not decide which samples a buffer gets.
//
// A frozen sound server holds PortAudio's calls for as long as it is frozen. So every call runs
// on an AudioCallThread: opening and probing wait for a bounded time and fail after it; Start,
// Reset and Close do not wait at all. The buffer is withdrawn at once by Reset and Close, and a
// stream the server holds is closed whenever the server lets it go.
#include <atomic>
#include <chrono>
#include <memory>

#include "audio_call_thread.h"
#include "wave_input.h"

class PortAudioWaveInput : public WaveInput {
 public:
  static constexpr std::chrono::milliseconds StartUpLimit{3000};
  static constexpr std::chrono::milliseconds ProbeLimit{1000};
  // Below half a second, so that a Stop given right after Start still acts within one.
  static constexpr std::chrono::milliseconds OpenLimit{400};

  // Initialises PortAudio; without it (no audio system, or no answer within StartUpLimit) there
  // are no devices.
  PortAudioWaveInput();
  ~PortAudioWaveInput() override;
  PortAudioWaveInput(const PortAudioWaveInput&) = delete;
  PortAudioWaveInput& operator=(const PortAudioWaveInput&) = delete;

  int DeviceCount() override;
  std::string DeviceName(int device) override;
  // False also when the device gives no answer within ProbeLimit.
  bool SupportsMono16At44100(int device) override;
  // 0 also when the device is not open within OpenLimit.
  int32_t Open(int device, int sampleRate, std::function<void()> bufferDone) override;
  void Start(int32_t handle) override;
  void Queue(int32_t handle, WaveHeaderRecord& header) override;
  bool IsDone(WaveHeaderRecord& header) override;
  void Unprepare(int32_t handle, WaveHeaderRecord& header) override;
  void Reset(int32_t handle) override;
  void Close(int32_t handle) override;

  struct Stream;  // one open stream, shared with the calls that close it

 private:
  int PortAudioIndex(int device) const;  // -1 when there is no such input device
  bool IsOpenHandle(int32_t handle) const { return handle != 0 && handle == m_handle; }
  void Withdraw();  // the callback no longer fills nor signals

  AudioCallThread m_calls;
  // Set by the start-up call once PortAudio runs, also when that was too late to be used.
  std::shared_ptr<std::atomic<bool>> m_libraryUp = std::make_shared<std::atomic<bool>>(false);
  bool m_initialised = false;  // PortAudio ran within StartUpLimit
  std::shared_ptr<Stream> m_stream;
  int32_t m_handle = 0;
  int32_t m_lastHandle = 0;
};
