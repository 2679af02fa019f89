/*
 * Drives the lab hardware code against simulated drivers and compares the exact order of driver
 * calls. TDTInit claims the hardware and gives back what it got when a claim fails, TDTCapture
 * acquires slices until state.Running turns false, and TDTShutdown releases everything. The
 * capture tests share one AnalyzerState with a recording host, whose onPump and onWait callbacks
 * play the user by changing that state from inside the loop. Simulated status polls and the host's
 * clock stand in for real time, so time limits can be checked without sleeping.
 */
#include "tdt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "live_state.h"
#include "missing_s232.h"
#include "recording_live_host.h"
#include "simulated_s232.h"

namespace {

using Calls = std::vector<std::string>;

struct InitCase {
  const char* name;
  // Status values returned by the three claims, in call order.
  int32_t init, busLock, processorLock;
  bool present;
  Calls calls;
};

class TDTStartUp : public ::testing::TestWithParam<InitCase> {};

TEST_P(TDTStartUp, ClaimsInOrderAndReleasesAPartialStartUp) {
  const InitCase& c = GetParam();
  SimulatedS232Options options;
  options.initStatus = c.init;
  options.busLockStatus = c.busLock;
  options.processorLockStatus = c.processorLock;
  SimulatedS232 driver(options);
  EXPECT_EQ(TDTInit(driver), c.present);
  EXPECT_EQ(driver.Calls(), c.calls);
}

// The three claims are made even when the first one reports 0, as the NothingAnswers case shows;
// statuses are judged afterwards.
const Calls Claims{"S2init(0, 1, 1000)", "XBlock(100, 0)", "APlock(100, 0)"};

// Takes the first list by value, so Claims itself stays unchanged when a case appends its
// releases.
Calls Then(Calls calls, const Calls& more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

// Presence needs a bit common to the three statuses: 1, 2 and 1 are each nonzero, yet 1 & 2 & 1 is
// 0, so StatusBitsDisjoint counts as absent. Release follows each status on its own: a claim that
// returned 0 is not undone, which is why BusNotLocked has no XBunlock and NothingAnswers has no
// release calls.
INSTANTIATE_TEST_SUITE_P(Statuses, TDTStartUp,
                         ::testing::Values(InitCase{"AllAnswer", 1, 1, 1, true, Claims},
                                           InitCase{"BusNotLocked", 1, 0, 1, false,
                                                    Then(Claims, {"APunlock(0)", "S2close()"})},
                                           InitCase{"NothingAnswers", 0, 0, 0, false, Claims},
                                           InitCase{"StatusBitsDisjoint", 1, 2, 1, false,
                                                    Then(Claims, {"XBunlock(0)", "APunlock(0)",
                                                                  "S2close()"})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TDTStartUpErrors, AMissingLibraryMeansNoHardware) {
  MissingS232 driver;
  EXPECT_FALSE(TDTInit(driver));
}

// A driver that fails while the bus is being claimed, after the start-up succeeded.
class BusLockThrows : public SimulatedS232 {
 public:
  // Calls the base first so that the attempt is in the call record before the exception leaves.
  int32_t XBlock(int32_t a, int32_t b) override {
    SimulatedS232::XBlock(a, b);
    throw S232Unavailable("bus gone");
  }
};

// The exception must not escape TDTInit. APlock is not reached and the bus claim never returned a
// status, so S2close is the one release left to make.
TEST(TDTStartUpErrors, AThrowingEntryStopsTheStartUpAndClosesWhatOpened) {
  BusLockThrows driver;
  EXPECT_FALSE(TDTInit(driver));
  EXPECT_EQ(driver.Calls(), (Calls{"S2init(0, 1, 1000)", "XBlock(100, 0)", "S2close()"}));
}

// Buffers and stack entries go first, while the driver is still open; closing comes last because
// the unlocks need it too.
TEST(TDTShutdownOrder, ReleasesSlicesThenUnlocksAndCloses) {
  SimulatedS232 driver;
  TDTShutdown(driver);
  EXPECT_EQ(driver.Calls(),
            (Calls{"trash()", "dropall()", "XBunlock(0)", "APunlock(0)", "S2close()"}));
}

TEST(TDTVersionEntry, AsksTheBusInterface) {
  SimulatedS232Options options;
  options.version = 5;
  SimulatedS232 driver(options);
  EXPECT_EQ(TDTVersion(driver), 5);
  EXPECT_EQ(driver.Calls(), (Calls{"XB1version(0, 1)"}));
}

// Gives each capture test a 1024-point, 44100 Hz state. The host is built from the state, so state
// has to stay declared before it.
class TDTCaptureRun : public ::testing::Test {
 protected:
  AnalyzerState state = LiveState(1024, 44100);
  RecordingLiveHost host{state};

  // The pump callback is what ends TDTCapture: clearing Running at pump number `slices` lets that
  // slice finish and prevents the next. Pumps are counted from 1, one per slice.
  void RunSlices(S232& driver, int slices) {
    host.onPump = [this, slices](int pump) {
      if (pump == slices) state.Running = false;
    };
    TDTCapture(state, driver, host);
  }
};

TEST_F(TDTCaptureRun, OneSliceFollowsTheDriverSequence) {
  SimulatedS232Options options;
  // Two busy answers lead to three AD1status calls, the third reporting the end.
  options.statusPolls = 2;
  SimulatedS232 driver(options);
  state.TDTChannel = 2;
  RunSlices(driver, 1);
  // The module search stops at the first answer: 18 gets none, 17 does, and 20 is not asked.
  // Channel 2 becomes mode 4 * 2 = 8, and the period is 1,000,000 / 44100 = 22.68 us. The buffer
  // is allocated before the search and dropped after the samples are popped.
  const Calls expected{"allot16(1024)",      "XB1device(18, 1)", "XB1device(17, 1)", "AD1clear(1)",
                       "AD1srate(1, 22.68)", "AD1mode(1, 8)",    "AD1npts(1, 1024)", "record(1)",
                       "AD1arm(1)",          "AD1go(1)",         "AD1status(1)",     "AD1status(1)",
                       "AD1status(1)",       "qpush16(1)",       "pop16()",          "trash()",
                       "dropall()"};
  EXPECT_EQ(driver.Calls(), expected);
  EXPECT_EQ(driver.LiveBufferCount(), 0u);
  EXPECT_EQ(driver.StackDepth(), 0u);
}

struct ModuleCase {
  const char* name;
  std::vector<BusModule> bus;
  int sampleRate;
  int channel;
  Calls programming;  // srate and mode calls of each slice
  int toneBin;        // where the channel's tone lands (1024 points)
};

// Combines the capture fixture with a parameter, so each bus runs with a fresh state and host.
class TDTModules : public TDTCaptureRun, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(TDTModules, ProgramsThePreferredModuleForEverySlice) {
  const ModuleCase& c = GetParam();
  SimulatedS232Options options;
  options.modules = c.bus;
  SimulatedS232 driver(options);
  // Assigns into the existing member, so the host keeps referring to the same object.
  state = LiveState(1024, c.sampleRate);
  state.TDTChannel = c.channel;
  RunSlices(driver, 3);

  Calls programming;
  std::copy_if(driver.Calls().begin(), driver.Calls().end(), std::back_inserter(programming),
               [](const std::string& call) {
                 // Keeps just the rate and mode calls; the rest of the sequence is covered by the
                 // single-slice test.
                 return call.find("srate") != std::string::npos ||
                        call.find("mode") != std::string::npos;
               });
  Calls expected;
  // The module is programmed again for each slice, so the expected pair of calls appears three
  // times.
  for (int slice = 0; slice < 3; ++slice) expected = Then(expected, c.programming);
  EXPECT_EQ(programming, expected);
  // The peak bin is tone * 1024 / rate, rounded: 3000 * 1024 / 44100 = 69.7 gives 70, 1000 * 1024
  // / 22050 = 46.4 gives 46, and 1000 * 1024 / 32768 = 31.25 gives 31. A wrong channel or rate
  // would move it.
  EXPECT_EQ(host.peakBinAtFrame, (std::vector<int>(3, c.toneBin)));
}

// Tones: channel 1 at 1 kHz, channel 2 at 3 kHz.
INSTANTIATE_TEST_SUITE_P(Buses, TDTModules,
                         ::testing::Values(ModuleCase{"AD1Channel2At44100",
                                                      {BusModule::AD1},
                                                      44100,
                                                      2,
                                                      {"AD1srate(1, 22.68)", "AD1mode(1, 8)"},
                                                      70},
                                           ModuleCase{"DD1BeforeAD1At22050",
                                                      {BusModule::AD1, BusModule::DD1},
                                                      22050,
                                                      1,
                                                      {"DD1srate(1, 45.35)", "DD1mode(1, 4)"},
                                                      46},
                                           ModuleCase{"AD2Alone",
                                                      {BusModule::AD2},
                                                      32768,
                                                      1,
                                                      {"AD2srate(1, 30.52)", "AD2mode(1, 4)"},
                                                      31}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no module found the acquisition calls are skipped, but the buffer is still pushed, popped
// and released, so the driver's stack stays balanced. Its silence puts the 512 bins of the half
// spectrum at the floor level.
TEST_F(TDTCaptureRun, WithoutAModuleTheSliceIsAnEmptyBuffer) {
  SimulatedS232Options options;
  options.modules = {};
  SimulatedS232 driver(options);
  RunSlices(driver, 1);
  EXPECT_EQ(driver.Calls(),
            (Calls{"allot16(1024)", "XB1device(18, 1)", "XB1device(17, 1)", "XB1device(20, 1)",
                   "qpush16(1)", "pop16()", "trash()", "dropall()"}));
  EXPECT_TRUE(std::all_of(state.RealOut.begin(), state.RealOut.begin() + 512,
                          [](float level) { return level == FloorDb; }));
}

struct TDTAverageCase {
  const char* name;
  bool onAtStart;
  // 0 means averaging is never switched on during the run, because pumps start at 1.
  int switchedOnAtPump;
  // SliceCount as each frame sees it. With averaging off it stays at 1; when averaging is switched
  // on at pump 1, the second frame counts 1 as the first averaged slice and the third counts 2.
  std::vector<int32_t> sliceCountAtFrame;
  bool rateShown;
};

class TDTAverage : public TDTCaptureRun, public ::testing::WithParamInterface<TDTAverageCase> {};

TEST_P(TDTAverage, ShowsTheRateOnlyWhenAveragingThroughout) {
  const TDTAverageCase& c = GetParam();
  SimulatedS232 driver;
  state.TDTChannel = 1;
  state.LongTermAvg = c.onAtStart;
  host.onPump = [&](int pump) {
    if (pump == c.switchedOnAtPump) state.LongTermAvg = true;
    if (pump == 3) state.Running = false;
  };
  TDTCapture(state, driver, host);
  EXPECT_EQ(host.sliceCountAtFrame, c.sliceCountAtFrame);
  // A rate is reported only if averaging was on from the start; a run that switches it on midway
  // has slices outside the average.
  EXPECT_EQ(host.rates.size(), c.rateShown ? 1u : 0u);
  EXPECT_EQ(host.hides, 1);
  // Applies to the run that never averages: its average must still hold the empty level in each
  // bin.
  if (!c.onAtStart && c.switchedOnAtPump == 0) {
    EXPECT_TRUE(std::all_of(state.AvgSpectrum.begin(), state.AvgSpectrum.end(),
                            [](double level) { return level == EmptyLevelDb; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TDTAverage,
    ::testing::Values(TDTAverageCase{"OnThroughout", true, 0, {1, 2, 3}, true},
                      TDTAverageCase{"OffThroughout", false, 0, {1, 1, 1}, false},
                      TDTAverageCase{"SwitchedOnMidRun", false, 1, {1, 1, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDTCaptureRun, AStatusThatNeverEndsStopsTheRunWithinTheBound) {
  SimulatedS232Options options;
  // A negative count makes the status report busy forever, so only the time limit can end this
  // run.
  options.statusPolls = -1;
  SimulatedS232 driver(options);
  state.TDTChannel = 1;
  state.LongTermAvg = true;
  TDTCapture(state, driver, host);

  EXPECT_FALSE(state.Running);
  EXPECT_EQ(host.stoppedLooks, 1);
  // The host records a message as its caption and text joined by "|".
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Kestrava Input Error|"
                                                     "TDT A-D converter stopped delivering "
                                                     "samples!"}));
  EXPECT_TRUE(host.sliceCountAtFrame.empty());
  EXPECT_TRUE(host.rates.empty());
  // These two bounds belong together: the loop may not give up before the limit, and its last wait
  // may end at most 5 ms after it.
  EXPECT_GE(host.clock, SliceWaitLimit(1024, 44100));
  EXPECT_LE(host.waitEnds.back(), SliceWaitLimit(1024, 44100) + std::chrono::milliseconds(5));
  const Calls tail(driver.Calls().end() - 3, driver.Calls().end());
  // After the last busy answer the slice is released without qpush16 or pop16, so unfinished
  // samples never reach the analysis.
  EXPECT_EQ(tail, (Calls{"AD1status(1)", "trash()", "dropall()"}));
  EXPECT_EQ(driver.LiveBufferCount(), 0u);
}

TEST_F(TDTCaptureRun, StopDuringTheStatusWaitReleasesTheSliceAndEnds) {
  SimulatedS232Options options;
  options.statusPolls = -1;
  SimulatedS232 driver(options);
  state.TDTChannel = 1;
  state.LongTermAvg = true;
  // Stops the run at the second wait, while the converter is still busy.
  host.onWait = [this](int wait) {
    if (wait == 2) state.Running = false;  // the Stop click
    return wait == 2;
  };
  TDTCapture(state, driver, host);

  EXPECT_EQ(host.waits, 2);
  EXPECT_TRUE(host.sliceCountAtFrame.empty());
  EXPECT_EQ(std::count(driver.Calls().begin(), driver.Calls().end(), "pop16()"), 0);
  const Calls tail(driver.Calls().end() - 3, driver.Calls().end());
  EXPECT_EQ(tail, (Calls{"AD1status(1)", "trash()", "dropall()"}));
  EXPECT_EQ(driver.LiveBufferCount(), 0u);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.stoppedLooks, 0);  // Stop shows it itself
  // A stopped run still reports its rate, although no slice was completed; the run that timed out
  // reports none.
  EXPECT_EQ(host.rates.size(), 1u);
}

// The loop sleeps for the acquisition's length (1024 x 22.68 us), then asks each millisecond.
TEST_F(TDTCaptureRun, TheStatusIsAskedOnceTheAcquisitionShouldBeOver) {
  SimulatedS232Options options;
  options.statusPolls = 3;
  SimulatedS232 driver(options);
  state.TDTChannel = 1;
  host.tick = std::chrono::nanoseconds(0);  // only the waits take time
  RunSlices(driver, 1);

  // Three busy answers and the final one make four calls, and the three busy answers match the
  // three waits below.
  EXPECT_EQ(std::count(driver.Calls().begin(), driver.Calls().end(), "AD1status(1)"), 4);
  using std::chrono::milliseconds;
  // 1024 x 22.68 us is 23,224,320 ns, but 22.68 as a float lies slightly higher, so rounding up
  // gives one nanosecond more. Rounding down would let the wait end before the acquisition does.
  const auto acquisition = std::chrono::nanoseconds(23'224'321);  // rounded up
  EXPECT_EQ(host.waitEnds,
            (std::vector<std::chrono::nanoseconds>{acquisition, acquisition + milliseconds(1),
                                                   acquisition + milliseconds(2)}));
}

struct PeriodCase {
  int sampleRate;
  float period;
};

class TDTPeriods : public ::testing::TestWithParam<PeriodCase> {};

// Worked values in microseconds: 1,000,000 / 22050 = 45.3515 gives 45.35, and 1,000,000 / 32768 =
// 30.5176 gives 30.52. The driver is programmed with this rounded period, so the wait must be
// computed from it as well.
TEST_P(TDTPeriods, AreRoundedToTwoDecimals) {
  EXPECT_FLOAT_EQ(TDTSamplePeriodFor(GetParam().sampleRate), GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(Rates, TDTPeriods,
                         ::testing::Values(PeriodCase{22050, 45.35f}, PeriodCase{32768, 30.52f},
                                           PeriodCase{44100, 22.68f}));

}  // namespace
