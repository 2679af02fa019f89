// The analyzer without a window against the window itself: the same files and settings give the
// same average to the last bit, and the same picture as the window's capture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "analyze_batch.h"
#include "analyze_picture.h"
#include "analyze_test_files.h"
#include "base.h"
#include "clipboard.h"
#include "event_pump.h"
#include "file_dialog.h"
#include "message_boxes.h"
#include "missing_s232.h"
#include "random_source.h"
#include "wave_input.h"

using analyze_test::Signal;
using analyze_test::TestFolder;
using analyze_test::WriteWav;

namespace {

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

class SilentMessages : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string&, MessageIcon) override {
    shown.push_back(text);
  }
  std::vector<std::string> shown;
};

class NoFileDialog : public FileDialog {
 public:
  QString AskOpen(QWidget*) override { return {}; }
};

class ItemClipboard : public Clipboard {
 public:
  void SetImage(const QImage& image) override { this->image = image; }
  void SetImageAndText(const QImage& image, const std::string& csv) override {
    this->image = image;
    text = csv;
  }
  QImage image;
  std::string text;
};

class NoEvents : public EventPump {
 public:
  void ProcessPendingEvents() override {}
};

class FixedRandom : public RandomSource {
 public:
  double Next() override { return 0.25; }
};

struct Window {
  NoWaveInput waveInput;
  MissingS232 labDriver;
  SilentMessages messages;
  NoFileDialog fileDialog;
  ItemClipboard clipboard;
  NoEvents events;
  FixedRandom random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, events, random};
  Base base{platform, 96};
};

// What follows the header: the rows, which hold no time.
std::string Rows(const std::string& csv) {
  return csv.substr(csv.find("bin,frequency_hz,free_run_db,average_db\n"));
}

struct Case {
  int fftSize;
  std::string window;
  std::vector<std::pair<int, int>> files;  // sample rate, samples
};

class AnalyzerAndWindow : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(AnalyzerAndWindow, GiveTheSameAverageAndPicture) {
  const Case& c = GetParam();
  TestFolder folder;
  std::vector<std::string> paths;
  for (const auto& [rate, samples] : c.files)
    paths.push_back(
        WriteWav(folder.Path(std::to_string(paths.size()) + "-" + std::to_string(rate) + "Hz.wav"),
                 rate, 1, Signal(samples, 40.5 + 17 * paths.size(), paths.size())));
  const AnalyzeSettings settings{c.fftSize, c.window, 0};
  HeadlessWindowPlot plot;
  const BatchOutcome outcome = AnalyzeBatch(
      settings, paths, [](const std::string&) {}, &plot);

  Window window;
  Base& base = window.base;
  base.CmbWindowSize->setCurrentText(QString::number(c.fftSize));
  base.CmbWindowType->setCurrentText(QString::fromStdString(c.window));
  QStringList dropped;
  for (const auto& path : paths) dropped << QString::fromStdString(path);
  base.OnFilesDropped(dropped);

  const AnalyzerState& shown = base.State;
  ASSERT_EQ(shown.WindowSize, c.fftSize);
  EXPECT_EQ(shown.SampleRate, outcome.state.SampleRate);
  EXPECT_EQ(shown.SliceCount, outcome.state.SliceCount);
  for (int k = 0; k < c.fftSize / 2; ++k) {
    ASSERT_EQ(shown.AvgSpectrum[k], outcome.state.AvgSpectrum[k]) << "average, bin " << k;
    ASSERT_EQ(shown.RealOut[k], outcome.state.RealOut[k]) << "newest slice, bin " << k;
  }

  base.State.bitcopy = false;
  base.OnCmdCaptureClick();
  EXPECT_EQ(window.clipboard.image,
            plot.Capture(outcome.state).convertToFormat(window.clipboard.image.format()));
  EXPECT_EQ(Rows(window.clipboard.text), Rows(BatchCsv(outcome, settings, 0)));
}

// A frame's average line starts where the frame before it ended, and which slices get a frame
// depends on a 16 ms pacing. Each batch therefore ends with a file shorter than N: its one
// slice is the last frame, and the frame before it is the previous file's last, whatever the
// timing.
INSTANTIATE_TEST_SUITE_P(
    Batches, AnalyzerAndWindow,
    ::testing::Values(
        Case{1024, "Hanning", {{22050, 3 * 1024 + 100}, {22050, 700}}},
        Case{2048, "Harris-Nuttall", {{22050, 9000}, {22050, 500}}},
        Case{4096, "Boxcar", {{22050, 5000}, {48000, 100}, {44100, 3 * 4096 + 7}, {44100, 4000}}},
        Case{16384, "Poisson", {{32768, 40000}, {32768, 10000}}}),
    [](const auto& info) {
      std::string name = "N" + std::to_string(info.param.fftSize) + info.param.window;
      std::erase(name, '-');
      return name;
    });

TEST(WindowCaptureData, IsWrittenBesideEachNumberedPicture) {
  TestFolder folder;
  const std::string path = WriteWav(folder.Path("take.wav"), 22050, 1, Signal(3000, 40.5, 9));
  Window window;
  Base& base = window.base;
  base.OnFilesDropped({QString::fromStdString(path)});
  base.CaptureFolder = QString::fromStdString(folder.Path("captures"));
  std::filesystem::create_directory(folder.Path("captures"));
  base.State.bitcopy = true;
  base.OnCmdCaptureClick();
  base.OnCmdCaptureClick();
  EXPECT_TRUE(window.messages.shown.empty());
  for (const char* name : {"file001", "file002"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.Path(std::string("captures/") + name + ".bmp")));
    std::ifstream file(folder.Path(std::string("captures/") + name + ".csv"));
    const std::string csv((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(csv.find("# source: file " + path + "\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("# amplitude_scale: file"), std::string::npos);
    EXPECT_NE(csv.find("# slices_averaged: 3\n"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 10 + 512)
        << "9 comment lines, the column names, 512 bins";
  }
}
