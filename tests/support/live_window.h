#pragma once
// A main window on a scripted sound card and a choice of lab driver, with what the live tests
// look at and do: the controls a run disables, and a Stop click at a given pass of the event
// loop.
#include <QComboBox>
#include <QPushButton>
#include <memory>
#include <vector>

#include "fake_platform.h"

namespace live_test {

struct LiveWindow : ui_fakes::TestWindow {
  using TestWindow::TestWindow;

  // The five controls that a live run disables.
  std::vector<QWidget*> RunControls() const {
    return {base->Ui().DevicesBox, base->Ui().CmdFile, base->Ui().CmbSampleRate,
            base->Ui().CmbWindowSize, base->Ui().CmbWindowType};
  }
  bool AllRunControlsEnabled(bool enabled) const {
    for (QWidget* control : RunControls()) {
      if (control->isEnabled() != enabled) return false;
    }
    return true;
  }
  // The Stop click, as the user gives it between two slices.
  void StopAtPass(int pass) {
    events.script = [this, pass](int n) {
      if (n == pass) base->Ui().StartButton->click();
    };
  }
};

}  // namespace live_test
