#pragma once
// A main window on a scripted sound card and a choice of lab driver, with an event pump that
// runs a scripted action after Qt's events (the n-th pump is 1-based).
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <functional>
#include <memory>

#include "../sources/scripted_wave_input.h"
#include "base.h"
#include "commands_window.h"
#include "filled_shape.h"

namespace live_test {

class ScriptedPump : public EventPump {
 public:
  std::function<void(int pump)> onPump = [](int) {};
  int pumps = 0;
  void ProcessPendingEvents() override {
    QCoreApplication::processEvents();
    onPump(++pumps);
  }
};

struct LiveWindow {
  explicit LiveWindow(std::vector<ScriptedDevice> devices, std::unique_ptr<S232> driver)
      : labDriver(std::move(driver)) {
    waveInput.devices = std::move(devices);
    base = std::make_unique<Base>(platform, 96);
    base->SetEndProgram([this] { ++programEnds; });
  }

  // The five controls that a live run disables.
  std::vector<QWidget*> RunControls() const {
    return {base->DevicesBox, base->CmdFile, base->CmbSampleRate, base->CmbWindowSize,
            base->CmbWindowType};
  }
  bool AllRunControlsEnabled(bool enabled) const {
    for (QWidget* control : RunControls()) {
      if (control->isEnabled() != enabled) return false;
    }
    return true;
  }
  // The Stop click, as the user gives it between two slices.
  void StopAtPump(int pump) {
    events.onPump = [this, pump](int n) {
      if (n == pump) base->StartButton->click();
    };
  }

  ScriptedWaveInput waveInput;
  std::unique_ptr<S232> labDriver;
  commands_test::RecordingMessageBoxes messages;
  commands_test::CancelledFileDialog fileDialog;
  commands_test::RecordingClipboard clipboard;
  ScriptedPump events;
  commands_test::HalfRandom random;
  Platform platform{waveInput, *labDriver, messages, fileDialog, clipboard, events, random};
  std::unique_ptr<Base> base;
  int programEnds = 0;
};

}  // namespace live_test
