// One real capture: PortAudio through ALSA's pulse plugin from the test PulseAudio daemon
// (tools/pulse-daemon), whose default source carries a 1 kHz sine of amplitude 16384.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "live_state.h"
#include "portaudio_wave_input.h"
#include "recording_live_host.h"
#include "wave_capture.h"

namespace {

// Waits really sleep, until the stream's callback wakes them.
class RealClockHost : public RecordingLiveHost {
 public:
  using RecordingLiveHost::RecordingLiveHost;
  std::chrono::nanoseconds Now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void WaitForEvents(std::chrono::nanoseconds until) override {
    ++waits;
    std::unique_lock lock(m_mutex);
    const std::chrono::steady_clock::time_point deadline(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(until));
    m_woken.wait_until(lock, deadline, [this] { return m_wakeUps > 0; });
    m_wakeUps = 0;
  }
  void Wake() override {
    std::lock_guard lock(m_mutex);
    ++m_wakeUps;
    m_woken.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_woken;
  int m_wakeUps = 0;
};

// Points the pulse plugin at the test daemon unless the caller chose a server.
bool ReachTestDaemon() {
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  const char* dir = std::getenv("KESTRAVA_PULSE_DIR");
  const std::string socket = std::string(dir != nullptr ? dir : "/tmp/kestrava-pulse") + "/native";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0) return false;
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  return true;
}

int DeviceNamed(WaveInput& input, const std::string& name) {
  for (int device = 0; device < input.DeviceCount(); ++device) {
    if (input.DeviceName(device) == name) return device;
  }
  return -1;
}

TEST(PortAudioCapture, PulseSineLandsOnItsBinAtItsLevel) {
  if (!ReachTestDaemon()) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test PulseAudio daemon is not running";
    GTEST_SKIP() << "start it with: bash tools/pulse-daemon start";
  }
  PortAudioWaveInput input;
  const int device = DeviceNamed(input, "pulse");
  ASSERT_GE(device, 0) << "PortAudio does not list the pulse device";
  EXPECT_TRUE(input.SupportsMono16At44100(device));

  AnalyzerState state = LiveState(1024, 44100);
  RealClockHost host(state);
  host.onPump = [&](int pump) {
    if (pump == 6) CloseWaveInput(state, input);
  };
  OpenWaveInput(state, input, host, device);

  ASSERT_TRUE(host.messages.empty()) << host.messages.front();
  ASSERT_EQ(host.peakBinAtFrame.size(), 6u);
  const int expectedBin = static_cast<int>(std::lround(1000.0 * 1024 / 44100));  // 23
  EXPECT_NEAR(host.peakBinAtFrame.back(), expectedBin, 1);
  // A Hanning window's mean is 0.5, and 0 dB is an amplitude of 3276.8.
  const double expectedDb = 20 * std::log10(16384 * 0.5 / 3276.8);
  EXPECT_NEAR(state.RealOut[host.peakBinAtFrame.back()], expectedDb, 1.0);
  EXPECT_EQ(state.WaveInHandle, 0);
}

}  // namespace
