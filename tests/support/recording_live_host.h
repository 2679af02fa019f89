#pragma once
// A capture host that records what the window would show and runs a scripted action at each
// event pump and at each wait (the n-th is 1-based). Its clock advances by `tick` on every
// reading, and a wait lasts until its end unless its script reports an event or something
// wakes it, so a bounded wait runs out without sleeping.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "analyzer_state.h"
#include "live_capture_host.h"

class RecordingLiveHost : public LiveCaptureHost {
 public:
  explicit RecordingLiveHost(AnalyzerState& state) : m_state(state) {}

  std::function<void(int pump)> onPump = [](int) {};
  // What happens during the n-th wait; true when that was an event, such as a Stop click.
  std::function<bool(int wait)> onWait = [](int) { return false; };
  std::chrono::nanoseconds tick = std::chrono::milliseconds(1);
  std::chrono::nanoseconds clock{0};

  std::vector<int32_t> sliceCountAtFrame;  // SliceCount as each frame was drawn
  std::vector<int> peakBinAtFrame;         // bin of the highest RealOut level per frame
  std::vector<std::string> messages;       // "title|text"
  std::vector<std::string> rates;          // captions shown in the rate label
  int pumps = 0;
  int waits = 0;
  int wakes = 0;
  std::vector<std::chrono::nanoseconds> waitEnds;  // the `until` of every wait
  int hides = 0;
  int stoppedLooks = 0;

  void DrawFrame() override {
    sliceCountAtFrame.push_back(m_state.SliceCount);
    int peak = 0;
    for (int k = 1; k < m_state.WindowSize / 2; ++k) {
      if (m_state.RealOut[k] > m_state.RealOut[peak]) peak = k;
    }
    peakBinAtFrame.push_back(peak);
  }
  void PumpEvents() override { onPump(++pumps); }
  void WaitForEvents(std::chrono::nanoseconds until) override {
    const int wakesBefore = wakes;
    waitEnds.push_back(until);
    if (!onWait(++waits) && wakes == wakesBefore) clock = std::max(clock, until);
  }
  void Wake() override { ++wakes; }
  void HideSliceRate() override { ++hides; }
  void ShowSliceRate(const std::string& caption) override { rates.push_back(caption); }
  char DecimalPoint() override { return '.'; }
  void ShowMessage(const std::string& text, const std::string& title) override {
    messages.push_back(title + "|" + text);
  }
  void ShowStoppedLook() override { ++stoppedLooks; }
  std::chrono::nanoseconds Now() override { return clock += tick; }

 private:
  AnalyzerState& m_state;
};
