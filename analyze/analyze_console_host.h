#pragma once
// The file analysis hosted by a terminal instead of the window: the window's messages become
// lines on an error stream, the stereo question is answered by the --channel choice, and what
// only a screen shows (gauge, captions, focus) is left out; frames are drawn only for a
// picture. The state's selections stand in for the window's lists.
#include <functional>
#include <string>

#include "analyzer_state.h"
#include "file_analysis_host.h"

class HeadlessWindowPlot;

// The window's start-up settings with N = windowSize and the named window: fresh buffers, the
// live scale, the sample rate 22050, Free Run on and the average off.
void StartUpState(AnalyzerState& state, int windowSize, const std::string& windowType);

// What the window's rebuild after a change of sample rate or FFT size does to the analysis:
// fresh buffers (the average restarts at the empty level), the live scale, the window for N.
void ReconfigureState(AnalyzerState& state, const std::string& windowType);

// One message as one line: "path: " + the text, its CR LF line breaks joined with ". " (or
// " " after a text that ends in its own full stop).
std::string ConsoleMessageLine(const std::string& path, const std::string& text);

// The line for a stereo file when no channel was chosen.
std::string StereoWithoutChannelText();

class ConsoleFileHost : public FileAnalysisHost {
 public:
  // channel: 1 or 2 for stereo files, 0 refuses them. reportLine gets each message line
  // without its newline, on the analysing thread. plot, when given, draws every frame and
  // rebuild the window would draw; without it nothing is drawn.
  ConsoleFileHost(AnalyzerState& state, std::string windowType, int channel,
                  std::function<void(const std::string&)> reportLine,
                  HeadlessWindowPlot* plot = nullptr);

  // The path the following analysis reads, named in its message lines. Clears FileRefused.
  void BeginFile(const std::string& path);
  // Whether the current file was refused (a failed check, an unreadable file, stereo without a
  // channel): nothing of it reached the average.
  bool FileRefused() const { return m_fileRefused; }
  // Whether the current file could not be read to its end: only its slices before the fault
  // reached the average.
  bool FileFaulted() const { return m_fileFaulted; }
  // How often a file switched the sample rate, which restarts the average.
  int RateSwitches() const { return m_rateSwitches; }

  void DrawFrame() override;
  // The picture is a function of the files and options alone, not of the machine's speed.
  bool DrawsEverySlice() const override { return true; }
  void ProcessPendingEvents() override {}
  void Repaint() override {}
  void SetProgressPercent(int) override {}
  void SetGaugeVisible(bool) override {}
  void SetSliceRateVisible(bool) override {}
  void SetSliceRateText(const std::string&) override {}
  char DecimalPoint() const override { return '.'; }
  void SetFileCaption(const std::string&) override {}
  void ShowAverageOnly() override;
  bool IsStartEnabled() const override { return true; }
  void SetStartEnabled(bool) override {}
  void SetSelectionsEnabled(bool) override {}
  std::string WindowTypeName() const override { return m_windowType; }
  int SelectedSampleRate() const override { return m_state.SampleRate; }
  void SelectSampleRate(int rate) override;
  std::string AskFileName() override { return {}; }
  void AskStereoChannel() override;
  void ShowWarning(const std::string& text, const std::string& title) override;
  void ShowReadFault(const std::string& text, const std::string& title) override;
  // An empty average would pass for a measurement of silence.
  bool RefusesFilesWithoutSamples() const override { return true; }
  void FocusSlider() override {}

 private:
  AnalyzerState& m_state;
  std::string m_windowType;
  int m_channel;
  std::function<void(const std::string&)> m_reportLine;
  HeadlessWindowPlot* m_plot;
  std::string m_path;
  bool m_fileRefused = false;
  bool m_fileFaulted = false;
  int m_rateSwitches = 0;
};
