#pragma once
// A FileAnalysisHost that keeps what the window would show and lets a test script the user's
// actions between two slices. Its rate selection rebuilds the state as the window's does.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "analyzer_state.h"
#include "file_analysis_host.h"

struct Warning {
  std::string text;
  std::string title;
  bool operator==(const Warning&) const = default;
};

class RecordingFileHost : public FileAnalysisHost {
 public:
  explicit RecordingFileHost(AnalyzerState& state) : m_state(state) {}

  // The state the window starts with: N, rate, fresh buffers, the window and the live scale.
  static void Prepare(AnalyzerState& state, int windowSize, int sampleRate,
                      const std::string& windowType);

  void DrawFrame() override { frameCounts.push_back(m_state.SliceCount); }
  void ProcessPendingEvents() override {
    ++eventPasses;
    if (onEvents) onEvents();
  }
  void Repaint() override { ++repaints; }
  void SetProgressPercent(int percent) override { progress.push_back(percent); }
  void SetGaugeVisible(bool visible) override { gaugeVisible = visible; }
  void SetSliceRateVisible(bool visible) override { sliceRateVisible = visible; }
  void SetSliceRateText(const std::string& text) override { sliceRateText = text; }
  char DecimalPoint() const override { return '.'; }
  void SetFileCaption(const std::string& caption) override { captions.push_back(caption); }
  void ShowAverageOnly() override {
    m_state.LongTermAvg = true;
    m_state.FreeRun = false;
  }
  bool IsStartEnabled() const override { return startEnabled; }
  void SetStartEnabled(bool enabled) override { startEnabled = enabled; }
  void SetSelectionsEnabled(bool enabled) override { selectionsEnabled = enabled; }
  std::string WindowTypeName() const override { return windowType; }
  int SelectedSampleRate() const override { return m_state.SampleRate; }
  void SelectSampleRate(int rate) override;
  std::string AskFileName() override;
  void AskStereoChannel() override;
  void ShowWarning(const std::string& text, const std::string& title) override {
    warnings.push_back({text, title});
  }
  void FocusSlider() override { ++sliderFocus; }

  std::string windowType = "Hanning";
  std::deque<std::string> fileAnswers;  // AskFileName answers, "" when exhausted
  std::deque<int16_t> channelAnswers;   // AskStereoChannel answers, 1 when exhausted
  std::function<void()> onEvents;       // the user's actions in each pass of the event loop

  std::vector<int> frameCounts;  // SliceCount as each frame was drawn
  std::vector<int> progress;
  std::vector<std::string> captions;
  std::vector<Warning> warnings;
  std::vector<int> rateSwitches;
  int stereoQuestions = 0;
  int eventPasses = 0;
  int repaints = 0;
  int sliderFocus = 0;
  bool gaugeVisible = false;
  bool sliceRateVisible = true;
  bool startEnabled = true;
  bool selectionsEnabled = true;
  std::string sliceRateText;

 private:
  AnalyzerState& m_state;
};
