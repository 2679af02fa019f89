#pragma once
// A main window on fakes of every platform service: no sound card, no lab driver, no files.
#include <QCoreApplication>
#include <memory>

#include "base.h"
#include "commands_doubles.h"
#include "event_pump.h"
#include "file_dialog.h"
#include "missing_s232.h"
#include "random_source.h"
#include "wave_input.h"

namespace commands_test {

class NoWaveInput : public WaveInput {
 public:
  int DeviceCount() override { return 0; }
  std::string DeviceName(int) override { return {}; }
  bool SupportsMono16At44100(int) override { return false; }
  int32_t Open(int, int) override { return 0; }
  void Start(int32_t) override {}
  void Queue(int32_t, WaveHeaderRecord&) override {}
  bool IsDone(WaveHeaderRecord&) override { return false; }
  void Unprepare(int32_t, WaveHeaderRecord&) override {}
  void Reset(int32_t) override {}
  void Close(int32_t) override {}
};

class CancelledFileDialog : public FileDialog {
 public:
  QString AskOpen(QWidget*) override { return {}; }
};

class QtPump : public EventPump {
 public:
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

class HalfRandom : public RandomSource {
 public:
  double Next() override { return 0.5; }
};

// The window at 96 dots per inch, so that its layout has the standard pixel sizes.
struct CommandsWindow {
  NoWaveInput waveInput;
  MissingS232 labDriver;
  RecordingMessageBoxes messages;
  CancelledFileDialog fileDialog;
  RecordingClipboard clipboard;
  QtPump events;
  HalfRandom random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, events, random};
  std::unique_ptr<Base> base = std::make_unique<Base>(platform, 96);

  CommandsWindow() {
    base->SetEndProgram([] {});
  }
};

}  // namespace commands_test
