#pragma once
// A main window on fakes for the file-analysis tests: the open-file dialog answers from a
// queue, message boxes are recorded with their icon, and a script runs in every pass of the
// event loop (between two slices, or while the stereo chooser waits).
#include <QCoreApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base.h"
#include "clipboard.h"
#include "event_pump.h"
#include "file_dialog.h"
#include "message_boxes.h"
#include "missing_s232.h"
#include "random_source.h"
#include "wave_input.h"

namespace file_window_test {

// One input device, so that Start is enabled, which never opens.
class UnopenableWaveInput : public WaveInput {
 public:
  int DeviceCount() override { return 1; }
  std::string DeviceName(int) override { return "Test input"; }
  bool SupportsMono16At44100(int) override { return true; }
  int32_t Open(int, int) override { return 0; }
  void Start(int32_t) override {}
  void Queue(int32_t, WaveHeaderRecord&) override {}
  bool IsDone(WaveHeaderRecord&) override { return false; }
  void Unprepare(int32_t, WaveHeaderRecord&) override {}
  void Reset(int32_t) override {}
  void Close(int32_t) override {}
};

class QueuedFileDialog : public FileDialog {
 public:
  QString AskOpen(QWidget*) override {
    if (answers.empty()) return {};
    const QString path = answers.front();
    answers.pop_front();
    return path;
  }
  std::deque<QString> answers;
};

struct ShownMessage {
  std::string text;
  std::string title;
  MessageIcon icon;
  bool operator==(const ShownMessage&) const = default;
};

class RecordingMessages : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& title, MessageIcon icon) override {
    shown.push_back({text, title, icon});
  }
  std::vector<ShownMessage> shown;
};

class NoClipboard : public Clipboard {
 public:
  void SetImage(const QImage&) override {}
};

// Runs the script with the pass number (from 1), then lets Qt deliver pending events.
class ScriptedEventPump : public EventPump {
 public:
  void ProcessPendingEvents() override {
    ++passes;
    if (script) script(passes);
    QCoreApplication::processEvents();
  }
  std::function<void(int pass)> script;
  int passes = 0;
};

class FixedRandom : public RandomSource {
 public:
  double Next() override { return 0.25; }
};

// The window at 96 dots per inch, as after start-up.
struct FileWindow {
  UnopenableWaveInput waveInput;
  MissingS232 labDriver;
  RecordingMessages messages;
  QueuedFileDialog fileDialog;
  NoClipboard clipboard;
  ScriptedEventPump events;
  FixedRandom random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, events, random};
  std::unique_ptr<Base> base = std::make_unique<Base>(platform, 96);

  FileWindow() {
    base->SetEndProgram([] {});
  }
};

}  // namespace file_window_test
