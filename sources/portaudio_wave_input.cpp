/*
 * Records mono 16-bit samples from one PortAudio input stream into a buffer the caller supplies.
 * Open creates the stream and its history, and the handle it returns must accompany the later
 * calls, which ignore any other handle. Queue publishes a buffer under m_queueMutex; on
 * PortAudio's thread OnInput hands samples to Deliver, which passes them through the history into
 * that buffer and sets the done flag that IsDone polls.
 */
#include "portaudio_wave_input.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// A divisor of every slice size, so that each callback either fills part of a slice or finishes
// it exactly, and the next slice starts with the next callback.
constexpr unsigned long FramesPerCallback = 256;

int OnInput(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
            PaStreamCallbackFlags, void* userData) {
  if (input != nullptr) {
    static_cast<PortAudioWaveInput*>(userData)->Deliver(static_cast<const int16_t*>(input), frames,
                                                        time->inputBufferAdcTime);
  }
  return paContinue;
}

// The index must be a valid one from PortAudioIndex, because the device info is dereferenced
// unchecked.
PaStreamParameters MonoInt16(int index) {
  PaStreamParameters parameters{};
  parameters.device = index;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  parameters.suggestedLatency = Pa_GetDeviceInfo(index)->defaultLowInputLatency;
  return parameters;
}

}  // namespace

PortAudioWaveInput::PortAudioWaveInput() : m_initialised(Pa_Initialize() == paNoError) {}

PortAudioWaveInput::~PortAudioWaveInput() {
  if (m_stream != nullptr) Close(m_handle);
  if (m_initialised) Pa_Terminate();
}

// Counts input devices until the wanted one: with input channels 0, 2, 0, 1 by index, device 1 is
// index 3.
int PortAudioWaveInput::PortAudioIndex(int device) const {
  if (!m_initialised || device < 0) return -1;
  int inputs = 0;
  for (int index = 0; index < Pa_GetDeviceCount(); ++index) {
    if (Pa_GetDeviceInfo(index)->maxInputChannels <= 0) continue;
    if (inputs == device) return index;
    ++inputs;
  }
  return -1;
}

int PortAudioWaveInput::DeviceCount() {
  if (!m_initialised) return 0;
  int inputs = 0;
  for (int index = 0; index < Pa_GetDeviceCount(); ++index) {
    if (Pa_GetDeviceInfo(index)->maxInputChannels > 0) ++inputs;
  }
  return inputs;
}

std::string PortAudioWaveInput::DeviceName(int device) {
  const int index = PortAudioIndex(device);
  return index < 0 ? std::string() : std::string(Pa_GetDeviceInfo(index)->name);
}

bool PortAudioWaveInput::SupportsMono16At44100(int device) {
  const int index = PortAudioIndex(device);
  if (index < 0) return false;
  const PaStreamParameters parameters = MonoInt16(index);
  return Pa_IsFormatSupported(&parameters, nullptr, 44100) == paFormatIsSupported;
}

int32_t PortAudioWaveInput::Open(int device, int sampleRate) {
  const int index = PortAudioIndex(device);
  if (index < 0 || m_stream != nullptr) return 0;
  const PaStreamParameters parameters = MonoInt16(index);
  if (Pa_OpenStream(&m_stream, &parameters, nullptr, sampleRate, FramesPerCallback, paClipOff,
                    OnInput, this) != paNoError) {
    m_stream = nullptr;
    return 0;
  }
  const double latencySeconds = Pa_GetStreamInfo(m_stream)->inputLatency;
  // The history must exist before Start, since Deliver uses it unchecked. The last argument is the
  // latency in samples, rounded up, plus four callbacks: 0.01 s at 44100 Hz gives 441 + 1024 =
  // 1465.
  m_history.emplace(
      sampleRate, latencySeconds,
      static_cast<size_t>(std::ceil(latencySeconds * sampleRate)) + 4 * FramesPerCallback);
  // Incrementing first keeps 0 free to mean failure, and a handle from before a Close no longer
  // matches.
  m_handle = ++m_lastHandle;
  return m_handle;
}

void PortAudioWaveInput::Start(int32_t handle) {
  if (IsOpenHandle(handle)) Pa_StartStream(m_stream);
}

void PortAudioWaveInput::Queue(int32_t handle, WaveHeaderRecord& header) {
  if (!IsOpenHandle(handle)) return;
  const double now = Pa_GetStreamTime(m_stream);
  std::lock_guard lock(m_queueMutex);
  // Only the pointer is kept, so the header must stay alive until it is done or withdrawn. A
  // buffer still queued is replaced without being marked done.
  m_queued = &header;
  m_filled = 0;
  m_queuedAtSeconds = now;
  m_bufferBegun = false;
}

bool PortAudioWaveInput::IsDone(WaveHeaderRecord& header) {
  return (std::atomic_ref(header.flags).load(std::memory_order_acquire) & WaveHeaderDone) != 0;
}

void PortAudioWaveInput::Unprepare(int32_t handle, WaveHeaderRecord& header) {
  if (!IsOpenHandle(handle)) return;
  std::lock_guard lock(m_queueMutex);
  if (m_queued == &header) m_queued = nullptr;
}

void PortAudioWaveInput::Reset(int32_t handle) {
  if (!IsOpenHandle(handle)) return;
  Pa_AbortStream(m_stream);
  std::lock_guard lock(m_queueMutex);
  m_queued = nullptr;
}

void PortAudioWaveInput::Close(int32_t handle) {
  if (!IsOpenHandle(handle)) return;
  // The stream closes before the history goes, because the callback uses the history without the
  // lock.
  Pa_CloseStream(m_stream);
  m_stream = nullptr;
  m_handle = 0;
  m_history.reset();
  std::lock_guard lock(m_queueMutex);
  m_queued = nullptr;
}

void PortAudioWaveInput::Deliver(const int16_t* samples, unsigned long count, double adcSeconds) {
  // Appending comes before the lock attempt, so a callback that finds the mutex held or no buffer
  // queued still keeps its samples.
  m_history->Append(samples, count, adcSeconds);
  std::unique_lock lock(m_queueMutex, std::try_to_lock);
  if (!lock.owns_lock() || m_queued == nullptr) return;
  if (!m_bufferBegun) {
    m_history->BeginBuffer(m_queuedAtSeconds);
    m_bufferBegun = true;
  }
  WaveHeaderRecord& header = *m_queued;
  // Two bytes per sample: 2048 bytes hold 1024 samples, so with 768 filled at most 256 more are
  // taken.
  const uint32_t length = header.bufferLengthBytes / 2;
  m_filled += static_cast<uint32_t>(m_history->Take(header.data + m_filled, length - m_filled));
  if (m_filled < length) return;
  // The pointer is dropped before the flag is set, so a finished buffer is not written again. The
  // release order pairs with the acquire in IsDone, making the samples visible to whoever sees the
  // flag.
  m_queued = nullptr;
  std::atomic_ref(header.flags).fetch_or(WaveHeaderDone, std::memory_order_release);
}
