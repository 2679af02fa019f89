// A file cut short while the window analyses it, or before: the message box of the other file
// errors, and the slices read before the fault stay in the average.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <filesystem>

#include "analyze_test_files.h"
#include "fake_platform.h"
#include "file_analysis.h"
#include "gauge_widget.h"

namespace {

using ui_fakes::ShownMessage;

TEST(FileReadFaultInTheWindow, ShowsTheFileErrorBoxAndKeepsTheSlicesBefore) {
  constexpr int N = 1024;
  // One thread reads the file some slices at a time: the cut, made while the first read's
  // slices are analysed, lands in the second read.
  const int Block = FileAnalysis::WholeSlicesPerRead(N) * N;
  TempDir folder;
  const std::string path = analyze_test::WriteWav(folder.File("cut.wav"), 22050, 1,
                                                  analyze_test::Signal(Block + 5 * N, 30, 1));
  ui_fakes::TestWindow window;
  Base& base = *window.base;
  window.events.script = [&](int pass) {
    if (pass == 2) std::filesystem::resize_file(path, 44 + 2 * (Block + 2 * N + 10));
  };
  window.fileDialog.answers.push_back(QString::fromStdString(path));
  base.Ui().CmdFile->click();
  const int kept = Block / N + 2;
  EXPECT_EQ(
      window.messages.shown,
      (std::vector<ShownMessage>{
          {path + "\r\n\r\nThis file could not be read to its end\r\n\r\nThe data ended after " +
               std::to_string(kept * N + 10) + " of the " + std::to_string(Block + 5 * N) +
               " samples it held when it was opened\r\n\r\nThe average keeps the " +
               std::to_string(kept) + " slices read before the fault",
           "Kestrava File Input Error", MessageIcon::Exclamation}}));
  EXPECT_EQ(base.State().SliceCount, kept + 1);
  EXPECT_FALSE(base.State().FileRunning);
  EXPECT_FALSE(base.Ui().Gauge1->isVisible());
  EXPECT_EQ(base.Ui().CmdFile->text(), "File...");
}

// A copy cut short before it was opened: its samples are analysed as ever, last slice and all,
// and the box says that they are not all its header declares.
TEST(FileReadFaultInTheWindow, ShowsTheBoxForDataShortOfItsHeader) {
  constexpr int N = 1024;
  TempDir folder;
  const std::string path =
      analyze_test::WriteWav(folder.File("copy.wav"), 22050, 1, analyze_test::Signal(6 * N, 30, 1));
  std::filesystem::resize_file(path, 44 + 2 * (3 * N + 100));
  ui_fakes::TestWindow window;
  Base& base = *window.base;
  window.fileDialog.answers.push_back(QString::fromStdString(path));
  base.Ui().CmdFile->click();
  EXPECT_EQ(window.messages.shown,
            (std::vector<ShownMessage>{
                {path +
                     "\r\n\r\nThis file could not be read to its end\r\n\r\nThe data ended "
                     "after " +
                     std::to_string(3 * N + 100) + " of the " + std::to_string(6 * N) +
                     " samples its header declares\r\n\r\nThe average keeps the 4 slices read "
                     "before the fault",
                 "Kestrava File Input Error", MessageIcon::Exclamation}}));
  EXPECT_EQ(base.State().SliceCount, 5);
  EXPECT_FALSE(base.State().FileRunning);
  EXPECT_EQ(base.Ui().CmdFile->text(), "File...");
}

}  // namespace
