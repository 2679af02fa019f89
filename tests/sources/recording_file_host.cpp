/*
 * Plays the user's part in file analysis: it answers questions from queues a test fills, notes
 * rate switches and channel questions, and rebuilds the analyzer state when the rate changes.
 */
#include "recording_file_host.h"

#include "analyze_slice.h"
#include "window_functions.h"

void RecordingFileHost::Prepare(AnalyzerState& state, int windowSize, int sampleRate,
                                const std::string& windowType) {
  state.WindowSize = windowSize;
  state.SampleRate = sampleRate;
  // AllocateBuffers gets nothing but the state, so size and rate have to be stored first.
  AllocateBuffers(state);
  ComputeWindow(state, windowType, windowSize);
  state.AmpScale = LiveAmpScale(windowSize);
}

void RecordingFileHost::SelectSampleRate(int rate) {
  rateSwitches.push_back(rate);
  Prepare(m_state, m_state.WindowSize, rate, windowType);
}

std::string RecordingFileHost::AskFileName() {
  if (fileAnswers.empty()) return {};
  std::string path = fileAnswers.front();
  fileAnswers.pop_front();
  return path;
}

void RecordingFileHost::AskStereoChannel() {
  ++stereoQuestions;
  m_state.Channel = 1;
  if (channelAnswers.empty()) return;
  m_state.Channel = channelAnswers.front();
  channelAnswers.pop_front();
}
