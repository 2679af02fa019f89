#include "wave_capture.h"

#include <algorithm>

#include "analyze_slice.h"
#include "rate_timer.h"

namespace {

WaveFormatRecord Mono16Format(int sampleRate) {
  WaveFormatRecord format;
  format.formatTag = 1;
  format.channels = 1;
  format.samplesPerSec = static_cast<uint32_t>(sampleRate);
  format.avgBytesPerSec = 2 * static_cast<uint32_t>(sampleRate);
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  format.extraSize = 0;
  return format;
}

enum class BufferWait { Done, Stopped, Stalled };

// Sleeps in the event system until the driver marks the buffer done and wakes the loop; the
// commands run meanwhile, and a Stop among them abandons the slice being recorded.
BufferWait WaitForBuffer(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host) {
  const auto deadline = host.Now() + SliceWaitLimit(state.WindowSize, state.SampleRate);
  while (!input.IsDone(state.WaveHeader)) {
    if (host.Now() > deadline) return BufferWait::Stalled;
    host.WaitForEvents(deadline);
    if (state.WaveInHandle == 0) return BufferWait::Stopped;
  }
  return BufferWait::Done;
}

void GiveUpOnStalledDevice(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host) {
  input.Unprepare(state.WaveInHandle, state.WaveHeader);
  input.Reset(state.WaveInHandle);
  input.Close(state.WaveInHandle);
  state.WaveInHandle = 0;
  state.Running = false;
  host.ShowStoppedLook();
  host.ShowMessage(WaveStalledText, InputErrorTitle);
}

}  // namespace

void OpenWaveInput(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host, int device) {
  state.WaveFormat = Mono16Format(state.SampleRate);
  state.WaveInHandle = input.Open(device, state.SampleRate, [&host] { host.Wake(); });
  if (state.WaveInHandle == 0) {
    host.ShowMessage(WaveOpenFailedText, InputErrorTitle);
    return;
  }
  input.Start(state.WaveInHandle);
  WaveCaptureLoop(state, input, host);
}

void WaveCaptureLoop(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host) {
  state.WaveLoopActive = true;
  std::fill(state.Samples.begin(), state.Samples.end(), int16_t{0});
  host.HideSliceRate();
  const bool timerStarted = state.LongTermAvg;
  if (timerStarted) StartRateTimer(state);
  state.SliceCount = 1;
  do {
    state.WaveHeader.data = state.Samples.data();
    state.WaveHeader.bufferLengthBytes = 2 * static_cast<uint32_t>(state.WindowSize);
    state.WaveHeader.flags = 0;
    input.Queue(state.WaveInHandle, state.WaveHeader);
    const BufferWait wait = WaitForBuffer(state, input, host);
    if (wait == BufferWait::Stalled) {
      GiveUpOnStalledDevice(state, input, host);
      state.WaveLoopActive = false;
      return;
    }
    if (wait == BufferWait::Stopped) break;
    input.Unprepare(state.WaveInHandle, state.WaveHeader);
    const bool averaging = state.LongTermAvg;
    AnalyzeSlice(state, averaging);
    host.DrawFrame();
    if (averaging) ++state.SliceCount;
    host.PumpEvents();
  } while (state.WaveInHandle != 0);
  if (state.LongTermAvg && timerStarted) {
    host.ShowSliceRate(ShowSliceRate(state, host.DecimalPoint()));
  }
  state.WaveLoopActive = false;
}

void CloseWaveInput(AnalyzerState& state, WaveInput& input) {
  if (state.UseTDT) return;
  input.Reset(state.WaveInHandle);
  input.Close(state.WaveInHandle);
  state.WaveInHandle = 0;
}
