#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "capture.h"
#include "capture_data.h"
#include "fake_platform.h"
#include "qt_clipboard.h"

namespace {

using ui_fakes::RecordingClipboard;
using ui_fakes::RecordingMessageBoxes;

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

AnalyzerState AnalysedState() {
  AnalyzerState state;
  state.WindowSize = 1024;
  state.SampleRate = 44100;
  AllocateBuffers(state);
  state.RealOut[2] = -20.5f;
  state.AvgSpectrum[2] = -33.25;
  state.SliceCount = 43;
  return state;
}

Surface Picture() {
  Surface picture(20, 10, 0xFFFFFF);
  picture.SetPixel(3, 4, 0x0000FF);
  return picture;
}

}  // namespace

TEST(CaptureCsv, DescribesWhatThePlotShows) {
  const SpectrumSource source{"", {"/rec/a.wav", "/rec/b.wav"}, AmplitudeScale::File};
  const std::string csv = CaptureCsv(AnalysedState(), "Blackman", source, 0);
  for (const char* line :
       {"# program: Kestrava 1.80\n", "# sample_rate_hz: 44100\n", "# window: Blackman\n",
        "# source: file /rec/a.wav\n# source: file /rec/b.wav\n", "# slices_averaged: 42\n",
        "# amplitude_scale: file, 2/(N*32768)\n", "\n2,86.1328125,-20.5,-33.25\n"})
    EXPECT_NE(csv.find(line), std::string::npos) << line;
}

TEST(CaptureCsvPath, SharesTheNumberOfThePicture) {
  EXPECT_EQ(CaptureCsvPath("/app/file001.bmp"), "/app/file001.csv");
  EXPECT_EQ(CaptureCsvPath("/app/file1000.bmp"), "/app/file1000.csv");
}

TEST(CaptureDataFiles, TheNumberIsFreeOnlyWhenPictureAndDataAreBoth) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Touch(folder.filePath("file001.bmp"));
  Touch(folder.filePath("file002.csv"));  // its picture was deleted, its numbers kept
  RecordingMessageBoxes messages;
  const Surface picture = Picture();
  const auto path = SaveCaptureFile(picture, folder.path(), messages);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, CaptureFilePath(folder.path(), 3));
  const std::string csv = CaptureCsv(AnalysedState(), "Hanning", {}, 0);
  EXPECT_TRUE(SaveCaptureCsv(*path, csv, messages));
  EXPECT_EQ(Contents(folder.filePath("file003.csv")), QByteArray::fromStdString(csv));
  EXPECT_EQ(Contents(folder.filePath("file002.csv")), QByteArray()) << "left alone";
  EXPECT_TRUE(messages.shown.empty());
}

TEST(CaptureDataFiles, DataThatCannotBeWrittenIsToldAndLeavesNoFile) {
  QTemporaryDir folder;
  const QString bmp = folder.filePath("missing/file001.bmp");
  RecordingMessageBoxes messages;
  EXPECT_FALSE(SaveCaptureCsv(bmp, "x", messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, "Kestrava Capture Error");
  EXPECT_EQ(messages.shown[0].text.rfind("The capture data could not be written to " +
                                             CaptureCsvPath(bmp).toStdString() + ": ",
                                         0),
            0u)
      << messages.shown[0].text;
  EXPECT_FALSE(QFile::exists(CaptureCsvPath(bmp)));
}

TEST(CopyPicAndDataToClipboard, GivesOneItemWithThePictureAndTheNumbers) {
  RecordingClipboard clipboard;
  const Surface picture = Picture();
  CopyPicAndDataToClipboard(picture, "bin,frequency_hz\n", clipboard);
  ASSERT_EQ(clipboard.images.size(), 1u);
  EXPECT_EQ(clipboard.images[0].pixel(3, 4), picture.Image().pixel(3, 4));
  EXPECT_EQ(clipboard.texts, std::vector<std::string>{"bin,frequency_hz\n"});
}

TEST(QtClipboard, HoldsTheImageAsPlainTextAndAsCsv) {
  QtClipboard clipboard;
  const QImage image = Picture().Image().convertToFormat(QImage::Format_RGB32);
  clipboard.SetImageAndText(image, "0,0,-96.3295975,-100\n");
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).pixel(3, 4), image.pixel(3, 4));
  EXPECT_EQ(data->text(), "0,0,-96.3295975,-100\n");
  EXPECT_EQ(data->data("text/csv"), "0,0,-96.3295975,-100\n");
}
