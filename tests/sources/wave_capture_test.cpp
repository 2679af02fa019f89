#include "wave_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "live_state.h"
#include "recording_live_host.h"
#include "scripted_wave_input.h"

namespace {

class WaveCapture : public ::testing::Test {
 public:
  AnalyzerState state = LiveState(1024, 44100);
  ScriptedWaveInput input;
  RecordingLiveHost host{state};

  // Stop as the window does it: inside the event pump after `slices` slices.
  void StopAfter(int slices) {
    host.onPump = [this, slices](int pump) {
      if (pump == slices) CloseWaveInput(state, input);
    };
  }
};

TEST_F(WaveCapture, OpensMono16AtTheSampleRateAndRecordsUntilStop) {
  input.signal = BinSine(100, 1024, 16000);
  StopAfter(3);
  OpenWaveInput(state, input, host, 1);

  EXPECT_EQ(input.calls.front(), "Open(1, 44100)");
  EXPECT_EQ(state.WaveFormat.formatTag, 1);
  EXPECT_EQ(state.WaveFormat.channels, 1);
  EXPECT_EQ(state.WaveFormat.samplesPerSec, 44100u);
  EXPECT_EQ(state.WaveFormat.avgBytesPerSec, 88200u);
  EXPECT_EQ(state.WaveFormat.blockAlign, 2);
  EXPECT_EQ(state.WaveFormat.bitsPerSample, 16);
  EXPECT_EQ(state.WaveFormat.extraSize, 0);
  EXPECT_EQ(state.WaveHeader.bufferLengthBytes, 2048u);
  EXPECT_EQ(state.WaveHeader.data, state.Samples.data());

  // The slice in progress is finished and drawn; nothing is queued after the device closes.
  const std::vector<std::string> expected{"Open(1, 44100)", "Start(7)",     "Queue", "Unprepare(7)",
                                          "Queue",          "Unprepare(7)", "Queue", "Unprepare(7)",
                                          "Reset(7)",       "Close(7)"};
  EXPECT_EQ(input.calls, expected);
  EXPECT_EQ(host.peakBinAtFrame, (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(state.WaveInHandle, 0);
  EXPECT_FALSE(state.WaveLoopActive);
  EXPECT_EQ(host.hides, 1);
  EXPECT_TRUE(host.messages.empty());
}

struct AverageCase {
  const char* name;
  bool onAtStart;
  int switchedOnAtPump;  // 0: never switched
  std::vector<int32_t> sliceCountAtFrame;
  int32_t finalSliceCount;
  bool rateShown;
};

class WaveCaptureAverage : public WaveCapture, public ::testing::WithParamInterface<AverageCase> {};

TEST_P(WaveCaptureAverage, CountsAveragedSlicesAndShowsTheRateOnlyWhenOnThroughout) {
  const AverageCase& c = GetParam();
  state.LongTermAvg = c.onAtStart;
  host.onPump = [&](int pump) {
    if (pump == c.switchedOnAtPump) state.LongTermAvg = true;
    if (pump == 4) CloseWaveInput(state, input);
  };
  OpenWaveInput(state, input, host, 0);

  EXPECT_EQ(host.sliceCountAtFrame, c.sliceCountAtFrame);
  EXPECT_EQ(state.SliceCount, c.finalSliceCount);
  ASSERT_EQ(host.rates.size(), c.rateShown ? 1u : 0u);
  if (c.rateShown) {
    EXPECT_TRUE(host.rates[0].ends_with(" slices/s")) << host.rates[0];
  }
  if (c.finalSliceCount == 1) {
    EXPECT_TRUE(std::all_of(state.AvgSpectrum.begin(), state.AvgSpectrum.end(),
                            [](double level) { return level == EmptyLevelDb; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WaveCaptureAverage,
    ::testing::Values(AverageCase{"OnThroughout", true, 0, {1, 2, 3, 4}, 5, true},
                      AverageCase{"OffThroughout", false, 0, {1, 1, 1, 1}, 1, false},
                      AverageCase{"SwitchedOnMidRun", false, 2, {1, 1, 1, 2}, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveCapture, OpenFailureIsReportedOnceAndLeavesTheRunningLookToStop) {
  input.opens = false;
  OpenWaveInput(state, input, host, 0);

  EXPECT_EQ(host.messages, (std::vector<std::string>{"Kestrava Input Error|"
                                                     "Wave input device didn't open!"}));
  EXPECT_EQ(input.calls, (std::vector<std::string>{"Open(0, 44100)"}));
  EXPECT_TRUE(state.Running);
  EXPECT_EQ(host.stoppedLooks, 0);

  CloseWaveInput(state, input);  // Stop then finds no open device
  EXPECT_EQ(input.CountOf("Reset(0)"), 1);
  EXPECT_EQ(input.CountOf("Close(0)"), 1);
  EXPECT_EQ(state.WaveInHandle, 0);
}

TEST_F(WaveCapture, ADeviceThatStopsDeliveringEndsTheRunWithinTheBound) {
  std::fill(state.Samples.begin(), state.Samples.end(), int16_t{123});
  input.buffersBeforeSilence = 2;
  state.LongTermAvg = true;
  OpenWaveInput(state, input, host, 0);

  EXPECT_EQ(host.peakBinAtFrame.size(), 2u);
  EXPECT_EQ(host.pumps, 2);
  EXPECT_EQ(state.WaveInHandle, 0);
  EXPECT_FALSE(state.Running);
  EXPECT_FALSE(state.WaveLoopActive);
  EXPECT_EQ(host.stoppedLooks, 1);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Kestrava Input Error|"
                                                     "Wave input device stopped delivering "
                                                     "samples!"}));
  EXPECT_TRUE(host.rates.empty());
  const std::vector<std::string> tail(input.calls.end() - 4, input.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Queue", "Unprepare(7)", "Reset(7)", "Close(7)"}));
  // It waited for the whole bound, not less, asleep: the done bit was read once per wake-up.
  EXPECT_GE(host.clock, SliceWaitLimit(1024, 44100));
  EXPECT_EQ(host.waits, 1);
  EXPECT_LE(input.polls, 4);
}

struct WaitCase {
  const char* name;
  // What happens during each wait of the second slice, from its first.
  std::vector<std::function<bool(WaveCapture&)>> duringWaits;
  int frames;
  int32_t finalSliceCount;
  std::vector<std::string> tail;  // the device calls from the second Queue on
};

bool StopClick(WaveCapture& t) {
  CloseWaveInput(t.state, t.input);
  return true;
}
bool OtherEvent(WaveCapture&) { return true; }
bool BufferFilled(WaveCapture& t) {
  t.input.FillQueued();
  return false;
}
bool AverageSwitchedOff(WaveCapture& t) {
  t.state.LongTermAvg = false;
  return true;
}

class WaveCaptureWait : public WaveCapture, public ::testing::WithParamInterface<WaitCase> {};

// Events run while the loop sleeps for the buffer; only the driver's wake-up or a Stop ends it.
TEST_P(WaveCaptureWait, CommandsActWhileTheLoopWaitsForTheBuffer) {
  const WaitCase& c = GetParam();
  input.deferFill = true;
  state.LongTermAvg = true;
  int secondSliceWaits = 0;
  host.onWait = [&](int wait) {
    if (wait == 1) return BufferFilled(*this);
    const size_t k = static_cast<size_t>(secondSliceWaits++);
    return k < c.duringWaits.size() ? c.duringWaits[k](*this) : false;
  };
  StopAfter(2);
  OpenWaveInput(state, input, host, 0);

  EXPECT_EQ(static_cast<int>(host.peakBinAtFrame.size()), c.frames);
  EXPECT_EQ(state.SliceCount, c.finalSliceCount);
  const auto secondQueue = std::find(std::find(input.calls.begin(), input.calls.end(), "Queue") + 1,
                                     input.calls.end(), "Queue");
  EXPECT_EQ(std::vector<std::string>(secondQueue, input.calls.end()), c.tail);
  EXPECT_EQ(state.WaveInHandle, 0);
  EXPECT_FALSE(state.WaveLoopActive);
  EXPECT_TRUE(host.messages.empty());
  // No wait ran into its bound.
  EXPECT_LT(host.clock, SliceWaitLimit(1024, 44100));
}

INSTANTIATE_TEST_SUITE_P(
    Events, WaveCaptureWait,
    ::testing::Values(
        // The slice being recorded is abandoned: not analysed, not drawn, nothing queued after.
        WaitCase{"StopEndsTheRunAtOnce", {StopClick}, 1, 2, {"Queue", "Reset(7)", "Close(7)"}},
        WaitCase{"StopAfterOtherEvents",
                 {OtherEvent, OtherEvent, StopClick},
                 1,
                 2,
                 {"Queue", "Reset(7)", "Close(7)"}},
        // An event that is not the wake-up leaves the loop waiting for the same buffer.
        WaitCase{"OtherEventsKeepWaiting",
                 {OtherEvent, BufferFilled},
                 2,
                 3,
                 {"Queue", "Unprepare(7)", "Reset(7)", "Close(7)"}},
        WaitCase{"ACommandDuringTheWaitCountsForTheSlice",
                 {AverageSwitchedOff, BufferFilled},
                 2,
                 2,
                 {"Queue", "Unprepare(7)", "Reset(7)", "Close(7)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveCapture, TheDriverWakesTheLoopWhenTheBufferIsDone) {
  input.deferFill = true;
  host.onWait = [&](int) { return BufferFilled(*this); };
  StopAfter(3);
  OpenWaveInput(state, input, host, 0);
  EXPECT_EQ(host.waits, 3);
  EXPECT_EQ(host.wakes, 3);
  EXPECT_EQ(host.peakBinAtFrame.size(), 3u);
}

TEST_F(WaveCapture, SamplesAreZeroedOncePerRun) {
  std::fill(state.Samples.begin(), state.Samples.end(), int16_t{123});
  input.buffersBeforeSilence = 0;
  OpenWaveInput(state, input, host, 0);
  EXPECT_TRUE(std::all_of(state.Samples.begin(), state.Samples.end(),
                          [](int16_t sample) { return sample == 0; }));
}

TEST_F(WaveCapture, CloseDoesNothingWhileTheLabSourceIsSelected) {
  state.UseTDT = true;
  state.WaveInHandle = 5;
  CloseWaveInput(state, input);
  EXPECT_TRUE(input.calls.empty());
  EXPECT_EQ(state.WaveInHandle, 5);
}

struct LimitCase {
  int n;
  int sampleRate;
  double seconds;
};

class SliceWaitLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SliceWaitLimits, AreOneSecondPlusTwoSlices) {
  const LimitCase& c = GetParam();
  EXPECT_NEAR(std::chrono::duration<double>(SliceWaitLimit(c.n, c.sampleRate)).count(), c.seconds,
              1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SliceWaitLimits,
                         ::testing::Values(LimitCase{1024, 44100, 1.046440},
                                           LimitCase{16384, 22050, 2.486077},
                                           LimitCase{4096, 32768, 1.25}));

}  // namespace
