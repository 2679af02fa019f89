#include "analyze_console_host.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "analyze_options.h"
#include "analyze_picture.h"
#include "analyze_slice.h"
#include "reconfigure.h"
#include "window_functions.h"

namespace {

constexpr int32_t StartUpSampleRate = 22050;
constexpr uint32_t StartUpFreeColor = 0xFF0000;
constexpr uint32_t StartUpAvgColor = 0x0000FF;

}  // namespace

void StartUpState(AnalyzerState& state, int windowSize, const std::string& windowType) {
  state.WindowSize = windowSize;
  state.SampleRate = StartUpSampleRate;
  state.FreeColor = StartUpFreeColor;
  state.AvgColor = StartUpAvgColor;
  state.FreeRun = true;
  state.LongTermAvg = false;
  state.SliceCount = 0;
  ReconfigureState(state, windowType);
}

void ReconfigureState(AnalyzerState& state, const std::string& windowType) {
  RestartSliceBuffers(state, std::time(nullptr));
  state.AmpScale = LiveAmpScale(state.WindowSize);
  ComputeWindow(state, windowType, state.WindowSize);
}

std::string ConsoleMessageLine(const std::string& path, const std::string& text) {
  std::string line = path + ": ";
  size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    const size_t end = std::min(text.find("\r\n", start), text.size());
    if (end > start) {
      if (!first) line += line.back() == '.' ? " " : ". ";
      line.append(text, start, end - start);
      first = false;
    }
    start = end + 2;
  }
  return line;
}

std::string StereoWithoutChannelText() {
  return "This wave file is in stereo. Please select which channel to analyze: --channel 1 "
         "(left) or --channel 2 (right)";
}

ConsoleBatchListener::ConsoleBatchListener(AnalyzerState& state, std::string windowType,
                                           int channel,
                                           std::function<void(const std::string&)> reportLine,
                                           HeadlessWindowPlot* plot)
    : m_state(state),
      m_windowType(std::move(windowType)),
      m_channel(channel),
      m_reportLine(std::move(reportLine)),
      m_plot(plot) {}

void ConsoleBatchListener::FileError(const std::string& path, const std::string& message) {
  m_reportLine(ConsoleMessageLine(InputDisplayName(path), message));
  ++m_refusals;
}

void ConsoleBatchListener::RateSwitched(int sampleRate) {
  m_state.SampleRate = sampleRate;
  if (m_plot)
    m_plot->Reconfigure(m_state, m_windowType);
  else
    ReconfigureState(m_state, m_windowType);
  ++m_rateSwitches;
}

int ConsoleBatchListener::AskChannel(const std::string& path) {
  if (m_channel == 0) {
    m_reportLine(ConsoleMessageLine(InputDisplayName(path), StereoWithoutChannelText()));
    ++m_refusals;
  }
  return m_channel;
}

void ConsoleBatchListener::FrameDue() {
  if (m_plot) m_plot->DrawFrame(m_state);
}
