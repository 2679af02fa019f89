// A file cut short while the window analyses it: the message box of the other file errors,
// and the slices read before the fault stay in the average.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <filesystem>

#include "analyze_test_files.h"
#include "fake_platform.h"
#include "gauge_widget.h"

namespace {

using ui_fakes::ShownMessage;

TEST(FileReadFaultInTheWindow, ShowsTheFileErrorBoxAndKeepsTheSlicesBefore) {
  constexpr int N = 1024;
  TempDir folder;
  const std::string path =
      analyze_test::WriteWav(folder.File("cut.wav"), 22050, 1, analyze_test::Signal(5 * N, 30, 1));
  ui_fakes::TestWindow window;
  Base& base = *window.base;
  window.events.script = [&](int pass) {
    if (pass == 2) std::filesystem::resize_file(path, 44 + 2 * (2 * N + 10));
  };
  window.fileDialog.answers.push_back(QString::fromStdString(path));
  base.Ui().CmdFile->click();
  EXPECT_EQ(window.messages.shown,
            (std::vector<ShownMessage>{
                {"This file could not be read to its end\r\n\r\nThe data ended after 2058 of the "
                 "5120 samples it held when it was opened\r\n\r\nThe average keeps the 2 slices "
                 "read before the fault",
                 "Kestrava File Input Error:  " + path, MessageIcon::Exclamation}}));
  EXPECT_EQ(base.State().SliceCount, 3);
  EXPECT_FALSE(base.State().FileRunning);
  EXPECT_FALSE(base.Ui().Gauge1->isVisible());
  EXPECT_EQ(base.Ui().CmdFile->text(), "File...");
}

}  // namespace
