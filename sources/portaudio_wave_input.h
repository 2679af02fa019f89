#pragma once
// WaveInput on PortAudio. Device numbers count only PortAudio's devices with input channels, in
// PortAudio's order. One device is open at a time; its stream callback plays the driver: it
// copies incoming samples into the queued buffer and marks it done when full.
// A sample reaches the device the stream's input latency after its capture (CaptureHistory), so
// that the bursts an audio server delivers in do not decide which samples a buffer gets.
#include <mutex>
#include <optional>

#include "capture_history.h"
#include "wave_input.h"

typedef void PaStream;

class PortAudioWaveInput : public WaveInput {
 public:
  // Initialises PortAudio; without it (no audio system) there are no devices.
  PortAudioWaveInput();
  ~PortAudioWaveInput() override;
  PortAudioWaveInput(const PortAudioWaveInput&) = delete;
  PortAudioWaveInput& operator=(const PortAudioWaveInput&) = delete;

  int DeviceCount() override;
  std::string DeviceName(int device) override;
  bool SupportsMono16At44100(int device) override;
  int32_t Open(int device, int sampleRate) override;
  void Start(int32_t handle) override;
  void Queue(int32_t handle, WaveHeaderRecord& header) override;
  bool IsDone(WaveHeaderRecord& header) override;
  void Unprepare(int32_t handle, WaveHeaderRecord& header) override;
  void Reset(int32_t handle) override;
  void Close(int32_t handle) override;

  // Called on PortAudio's thread with count incoming samples, the first captured at
  // adcSeconds on the stream's clock (0 when the host does not tell).
  void Deliver(const int16_t* samples, unsigned long count, double adcSeconds);

 private:
  int PortAudioIndex(int device) const;  // -1 when there is no such input device
  bool IsOpenHandle(int32_t handle) const { return handle != 0 && handle == m_handle; }

  bool m_initialised = false;
  PaStream* m_stream = nullptr;
  int32_t m_handle = 0;
  int32_t m_lastHandle = 0;
  // Only the callback touches it, from Open to Close.
  std::optional<CaptureHistory> m_history;
  // Guards the queue state below; the callback only tries it and leaves its samples in the
  // history when the user-interface thread holds it, so it never blocks.
  std::mutex m_queueMutex;
  WaveHeaderRecord* m_queued = nullptr;
  uint32_t m_filled = 0;         // samples already in the queued buffer
  double m_queuedAtSeconds = 0;  // stream time of the Queue call
  bool m_bufferBegun = false;    // whether the history has been told of the queued buffer
};
