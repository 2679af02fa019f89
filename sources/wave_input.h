#pragma once
// Sound-card input with one queued buffer at a time, as the capture loop drives it.
// Devices are the input devices numbered 0 .. DeviceCount() - 1. A handle is nonzero while a
// device is open; calls with handle 0 or a closed handle do nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "analyzer_state.h"

class WaveInput {
 public:
  virtual ~WaveInput() = default;

  virtual int DeviceCount() = 0;
  virtual std::string DeviceName(int device) = 0;
  // Whether the device records 44.1 kHz mono 16-bit.
  virtual bool SupportsMono16At44100(int device) = 0;

  // Opens the device for 16-bit mono at sampleRate Hz; returns its handle, or 0 when it does not
  // open (an unknown device number included). Recording begins with Start. The device calls
  // bufferDone from its own thread each time it has set the done bit of a buffer there;
  // bufferDone must not block, and it is no longer called once Reset or Close has returned.
  virtual int32_t Open(int device, int sampleRate, std::function<void()> bufferDone) = 0;
  virtual void Start(int32_t handle) = 0;
  // Queues the one buffer: header.data must hold header.bufferLengthBytes / 2 samples and
  // header.flags must be 0. The device fills it from the next incoming samples and then sets
  // WaveHeaderDone in header.flags from its own thread, or before Queue returns when those
  // samples are there already; samples that arrive while no buffer is queued are dropped.
  virtual void Queue(int32_t handle, WaveHeaderRecord& header) = 0;
  // Reads the done bit fresh (an acquire load, so the samples written before it are visible).
  virtual bool IsDone(WaveHeaderRecord& header) = 0;
  // Takes the buffer back; one still being filled is withdrawn. Afterwards the device no longer
  // touches it.
  virtual void Unprepare(int32_t handle, WaveHeaderRecord& header) = 0;
  // Stops recording and withdraws a queued buffer, finished or not.
  virtual void Reset(int32_t handle) = 0;
  virtual void Close(int32_t handle) = 0;
};
