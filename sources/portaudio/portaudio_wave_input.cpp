#include "portaudio_wave_input.h"

#include <portaudio.h>

#include <cmath>
#include <mutex>
#include <optional>

#include "audio_library_messages.h"
#include "capture_history.h"

namespace {

// The smallest slice: a divisor of every slice size, so that each callback either fills part of
// a slice or finishes it exactly. Fewer callbacks cost less processor time; a slice that ends
// early in a callback is still filled at once when it is queued, from the samples kept.
constexpr unsigned long FramesPerCallback = 1024;
constexpr std::chrono::milliseconds ShutdownLimit{1000};

PaStreamParameters MonoInt16(int index) {
  PaStreamParameters parameters{};
  parameters.device = index;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  parameters.suggestedLatency = Pa_GetDeviceInfo(index)->defaultLowInputLatency;
  return parameters;
}

// Two callbacks' worth: the host then hands the samples over one callback at a time (with
// ALSA, a period of FramesPerCallback, the fragment a sound server sends), so that a live run
// wakes the process about once per smallest slice rather than as often as the device could.
double CaptureLatencySeconds(int sampleRate) {
  return 2.0 * static_cast<double>(FramesPerCallback) / sampleRate;
}

}  // namespace

struct PortAudioWaveInput::Stream {
  PaStream* handle = nullptr;
  std::function<void()> bufferDone;
  // Guards the history and the queue state below. The user-interface thread holds it only to
  // queue or withdraw a buffer, copying at most one buffer's samples, so the callback waits for
  // it microseconds at most.
  std::mutex queueMutex;
  std::optional<CaptureHistory> history;
  WaveHeaderRecord* queued = nullptr;
  uint32_t filled = 0;  // samples already in the queued buffer
  std::chrono::steady_clock::time_point queuedAt;
  bool bufferBegun = false;  // whether the history has been told of the queued buffer
  bool withdrawn = false;    // Reset or Close ran: nothing is filled or signalled any more
  // The stream's clock minus the steady clock, in seconds, as the last callback saw them.
  std::optional<double> clockOffset;

  // On PortAudio's thread: count samples, the first captured at adcSeconds on the stream's
  // clock, which reads nowSeconds (both 0 when the host does not tell).
  void Deliver(const int16_t* samples, unsigned long count, double adcSeconds, double nowSeconds);
  // With the lock held and a buffer queued: tells the history of it once, then fills it from
  // the samples that have reached the device; whether that finished it.
  bool Fill();
};

namespace {

int OnInput(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
            PaStreamCallbackFlags, void* userData) {
  auto* stream = static_cast<PortAudioWaveInput::Stream*>(userData);
  if (input != nullptr) {
    const double now = time->currentTime > 0 ? time->currentTime : Pa_GetStreamTime(stream->handle);
    stream->Deliver(static_cast<const int16_t*>(input), frames, time->inputBufferAdcTime, now);
  }
  return paContinue;
}

}  // namespace

namespace {

double SteadySeconds(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

}  // namespace

void PortAudioWaveInput::Stream::Deliver(const int16_t* samples, unsigned long count,
                                         double adcSeconds, double nowSeconds) {
  const double steadyNow = SteadySeconds(std::chrono::steady_clock::now());
  std::lock_guard lock(queueMutex);
  history->Append(samples, count, adcSeconds);
  clockOffset = nowSeconds - steadyNow;
  if (withdrawn || queued == nullptr) return;
  if (Fill()) bufferDone();
}

bool PortAudioWaveInput::Stream::Fill() {
  if (!bufferBegun) {
    // The queue time on the stream's clock; unknown before the first callback.
    if (!clockOffset) return false;
    history->BeginBuffer(SteadySeconds(queuedAt) + *clockOffset);
    bufferBegun = true;
  }
  WaveHeaderRecord& header = *queued;
  const uint32_t length = header.bufferLengthBytes / 2;
  filled += static_cast<uint32_t>(history->Take(header.data + filled, length - filled));
  if (filled < length) return false;
  queued = nullptr;
  std::atomic_ref(header.flags).fetch_or(WaveHeaderDone, std::memory_order_release);
  return true;
}

PortAudioWaveInput::PortAudioWaveInput() {
  FilterAudioLibraryMessages();
  m_initialised = m_calls.Run(
                      [up = m_libraryUp] {
                        const ProbeSilence probing;
                        up->store(Pa_Initialize() == paNoError);
                      },
                      StartUpLimit) &&
                  m_libraryUp->load();
}

PortAudioWaveInput::~PortAudioWaveInput() {
  if (m_stream != nullptr) Close(m_handle);
  // A stream the sound server still holds keeps PortAudio busy; the program then ends without
  // terminating it rather than wait for the server.
  if (m_calls.WaitIdle(ShutdownLimit) && m_libraryUp->load()) {
    m_calls.Run([] { Pa_Terminate(); }, ShutdownLimit);
  }
}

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
  auto supported = std::make_shared<bool>(false);
  const bool answered = m_calls.Run(
      [index, supported] {
        const ProbeSilence probing;
        const PaStreamParameters parameters = MonoInt16(index);
        *supported = Pa_IsFormatSupported(&parameters, nullptr, 44100) == paFormatIsSupported;
      },
      ProbeLimit);
  return answered && *supported;
}

int32_t PortAudioWaveInput::Open(int device, int sampleRate, std::function<void()> bufferDone) {
  const int index = PortAudioIndex(device);
  if (index < 0 || m_stream != nullptr) return 0;
  auto stream = std::make_shared<Stream>();
  stream->bufferDone = std::move(bufferDone);
  const auto open = [stream, index, sampleRate] {
    PaStreamParameters parameters = MonoInt16(index);
    parameters.suggestedLatency = CaptureLatencySeconds(sampleRate);
    if (Pa_OpenStream(&stream->handle, &parameters, nullptr, sampleRate, FramesPerCallback,
                      paClipOff, OnInput, stream.get()) != paNoError) {
      stream->handle = nullptr;
      return;
    }
    const double latencySeconds = Pa_GetStreamInfo(stream->handle)->inputLatency;
    stream->history.emplace(
        sampleRate, latencySeconds,
        static_cast<size_t>(std::ceil(latencySeconds * sampleRate)) + 4 * FramesPerCallback);
  };
  // Opened after the caller gave up: nobody will use it.
  const auto closeLate = [stream] {
    if (stream->handle != nullptr) Pa_CloseStream(stream->handle);
  };
  if (!m_calls.Run(open, OpenLimit, closeLate) || stream->handle == nullptr) return 0;
  m_stream = std::move(stream);
  m_handle = ++m_lastHandle;
  return m_handle;
}

void PortAudioWaveInput::Start(int32_t handle) {
  if (!IsOpenHandle(handle)) return;
  m_calls.Post([stream = m_stream] { Pa_StartStream(stream->handle); });
}

void PortAudioWaveInput::Queue(int32_t handle, WaveHeaderRecord& header) {
  if (!IsOpenHandle(handle)) return;
  std::lock_guard lock(m_stream->queueMutex);
  if (m_stream->withdrawn) return;
  m_stream->queued = &header;
  m_stream->filled = 0;
  m_stream->queuedAt = std::chrono::steady_clock::now();
  m_stream->bufferBegun = false;
  // Samples that reached the device at the queue time or later may be here already; the loop
  // finds the buffer done without waiting for another callback.
  m_stream->Fill();
}

bool PortAudioWaveInput::IsDone(WaveHeaderRecord& header) {
  return (std::atomic_ref(header.flags).load(std::memory_order_acquire) & WaveHeaderDone) != 0;
}

void PortAudioWaveInput::Unprepare(int32_t handle, WaveHeaderRecord& header) {
  if (!IsOpenHandle(handle)) return;
  std::lock_guard lock(m_stream->queueMutex);
  if (m_stream->queued == &header) m_stream->queued = nullptr;
}

void PortAudioWaveInput::Withdraw() {
  std::lock_guard lock(m_stream->queueMutex);
  m_stream->queued = nullptr;
  m_stream->withdrawn = true;
}

void PortAudioWaveInput::Reset(int32_t handle) {
  if (!IsOpenHandle(handle)) return;
  Withdraw();
  m_calls.Post([stream = m_stream] { Pa_AbortStream(stream->handle); });
}

void PortAudioWaveInput::Close(int32_t handle) {
  if (!IsOpenHandle(handle)) return;
  Withdraw();
  m_calls.Post([stream = m_stream] { Pa_CloseStream(stream->handle); });
  m_stream.reset();
  m_handle = 0;
}
