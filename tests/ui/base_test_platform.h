#pragma once
// Fakes of every platform interface, for tests that build the whole main window, and a fixture
// whose window records the end of the program instead of ending the test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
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

namespace base_test {

// One input device that records 44.1 kHz mono 16-bit but never opens.
class UnopenableWaveInput : public WaveInput {
 public:
  int DeviceCount() override { return 1; }
  std::string DeviceName(int) override { return "Test input"; }
  bool SupportsMono16At44100(int) override { return true; }
  int32_t Open(int, int) override {
    ++opens;
    return 0;
  }
  void Start(int32_t) override {}
  void Queue(int32_t, WaveHeaderRecord&) override {}
  bool IsDone(WaveHeaderRecord&) override { return false; }
  void Unprepare(int32_t, WaveHeaderRecord&) override {}
  void Reset(int32_t) override {}
  void Close(int32_t) override { ++closes; }
  int opens = 0;
  int closes = 0;
};

class RecordingMessages : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& title, MessageIcon) override {
    shown.push_back(title + ": " + text);
  }
  std::vector<std::string> shown;
};

class CancelledFileDialog : public FileDialog {
 public:
  QString AskOpen(QWidget*) override {
    ++asked;
    return QString();
  }
  int asked = 0;
};

class DiscardingClipboard : public Clipboard {
 public:
  void SetImage(const QImage&) override {}
};

// Runs the script with the pass number (from 1) before letting Qt deliver pending events.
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

struct TestPlatform {
  UnopenableWaveInput waveInput;
  MissingS232 labDriver;
  RecordingMessages messages;
  CancelledFileDialog fileDialog;
  DiscardingClipboard clipboard;
  ScriptedEventPump events;
  FixedRandom random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, events, random};
};

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateWindow(0); }
  void CreateWindow(double dotsPerInch) {
    base = std::make_unique<Base>(host.platform, dotsPerInch);
    base->SetEndProgram([this] { ++endings; });
  }
  // A key press as the platform delivers it: to the widget with the focus.
  void PressKey(QWidget* target, int key, const QString& text = QString(),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scanCode = 0) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(target, &press);
  }

  TestPlatform host;
  std::unique_ptr<Base> base;
  int endings = 0;
};

}  // namespace base_test
