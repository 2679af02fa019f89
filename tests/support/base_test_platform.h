#pragma once
// A fixture whose main window, on fakes of every platform service, records the end of the
// program instead of ending the test program. The sound card is one input device that records
// 44.1 kHz mono 16-bit but never opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "base.h"
#include "fake_platform.h"

namespace base_test {

using ui_fakes::FakePlatform;

class BaseTest : public ::testing::Test {
 protected:
  BaseTest() {
    host.waveInput.devices = {{"Test input"}};
    host.waveInput.opens = false;
  }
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

  FakePlatform host;
  std::unique_ptr<Base> base;
  int endings = 0;
};

}  // namespace base_test
