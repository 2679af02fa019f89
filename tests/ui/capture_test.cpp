#include "capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "copy_pic.h"
#include "fake_platform.h"

namespace {

using ui_fakes::RecordingClipboard;
using ui_fakes::RecordingMessageBoxes;

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;

// The standard layout: a 535 x 274 axes picture holding a 511 x 250 plot at (24, 2), the
// "Slices:" label at (436, 14) of the plot and the count at (468, 14).
class CaptureComposition : public ::testing::Test {
 protected:
  void SetUp() override {
    axisLabel.SetSize(535, 274);
    axisLabel.SetPixel(3, 260, 0x112233);
    scope.SetSize(511, 250);
    scope.SetPixel(0, 0, 0x00FF00);
    scope.SetPixel(510, 249, 0xFF0000);
    clipBuff.SetSize(535, 274);
    clipBuff.SetFontName("Small Fonts");
    clipBuff.SetFontSize(6.75);
  }

  void Compose(const QString& count) {
    ComposeCapture(
        clipBuff,
        {axisLabel, scope, QPoint(24, 2), 24, {"Slices:", {436, 14}}, {count, {468, 14}}});
  }

  // Pixels in the rectangle that are not white; grey tells whether they are r = g = b >= minGrey.
  int CountInk(const QRect& area, bool* allLightGrey = nullptr) const {
    int ink = 0;
    if (allLightGrey) *allLightGrey = true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const int64_t p = clipBuff.Pixel(x, y);
        if (p == White) continue;
        ++ink;
        const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        if (allLightGrey && (r != g || g != b || r < 0xC0)) *allLightGrey = false;
      }
    }
    return ink;
  }

  Surface axisLabel, scope, clipBuff;
};

TEST_F(CaptureComposition, HoldsAxesPlotTitleAndSliceTexts) {
  Compose("37");
  EXPECT_EQ(clipBuff.Pixel(3, 260), 0x112233);
  EXPECT_EQ(clipBuff.Pixel(24, 2), 0x00FF00);
  EXPECT_EQ(clipBuff.Pixel(534, 251), 0xFF0000);
  bool titleGrey = false;
  EXPECT_GT(CountInk({32, 5, 110, 22}, &titleGrey), 40);
  EXPECT_TRUE(titleGrey) << "the title is light grey";
  EXPECT_GT(CountInk({460, 14, 30, 12}), 10) << "Slices:";
  EXPECT_GT(CountInk({492, 14, 14, 12}), 5) << "the count";
  EXPECT_EQ(CountInk({0, 30, 535, 220}), 0) << "nothing else on the white plot";
}

TEST_F(CaptureComposition, WithoutACountOnlySlicesIsWritten) {
  Compose("");
  EXPECT_GT(CountInk({460, 14, 30, 12}), 10);
  EXPECT_EQ(CountInk({495, 14, 30, 12}), 0);
}

TEST_F(CaptureComposition, FontBecomesSevenPointsAndRepeatsAreIdentical) {
  Compose("5");
  EXPECT_EQ(clipBuff.FontSize(), 7);
  EXPECT_EQ(clipBuff.FontName(), "Small Fonts");
  EXPECT_FALSE(clipBuff.Italic());
  EXPECT_EQ(clipBuff.ForeColor(), Black);
  const QImage first = clipBuff.Image().copy();
  Compose("5");
  EXPECT_EQ(clipBuff.Image(), first);
}

TEST_F(CaptureComposition, ClipboardGetsTheWholePicture) {
  Compose("5");
  RecordingClipboard clipboard;
  CopyPicToClipboard(clipBuff, clipboard);
  ASSERT_EQ(clipboard.images.size(), 1u);
  const QImage& copied = clipboard.images[0];
  ASSERT_EQ(copied.size(), QSize(535, 274));
  EXPECT_EQ(copied.pixel(24, 2), clipBuff.Image().pixel(24, 2));
  EXPECT_EQ(copied.pixel(40, 12), clipBuff.Image().pixel(40, 12));
}

TEST(CaptureFiles, PathHasAtLeastThreeDigits) {
  EXPECT_EQ(CaptureFilePath("/a", 1), "/a/file001.bmp");
  EXPECT_EQ(CaptureFilePath("/a", 999), "/a/file999.bmp");
  EXPECT_EQ(CaptureFilePath("/a", 1000), "/a/file1000.bmp");
}

TEST(CaptureFiles, NoNumberWhenAllAreTaken) {
  EXPECT_FALSE(NextCaptureNumber("/x", [](const QString&) { return true; }));
  EXPECT_EQ(NextCaptureNumber("/x", [](const QString& p) { return p != "/x/file32767.bmp"; }),
            32767);
}

class CaptureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    picture.SetSize(535, 274);
    picture.SetPixel(10, 10, 0x0000FF);
  }
  void Touch(const QString& name) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir dir;
  Surface picture;
  RecordingMessageBoxes messages;
};

TEST_F(CaptureFolder, FillsTheSmallestFreeNumbers) {
  Touch("file001.bmp");
  Touch("file003.bmp");
  EXPECT_EQ(SaveCaptureFile(picture, dir.path(), messages), dir.filePath("file002.bmp"));
  EXPECT_EQ(SaveCaptureFile(picture, dir.path(), messages), dir.filePath("file004.bmp"));
  EXPECT_TRUE(messages.shown.empty());

  QFile file(dir.filePath("file002.bmp"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GT(bytes.size(), 54);
  EXPECT_EQ(bytes.left(2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24) << "bits per pixel";
  EXPECT_EQ(static_cast<uint8_t>(bytes[30]), 0) << "uncompressed";
  const QImage read(dir.filePath("file002.bmp"), "BMP");
  ASSERT_EQ(read.size(), QSize(535, 274));
  EXPECT_EQ(read.pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(CaptureFolder, FolderThatIsAFileGivesAMessageAndNoFile) {
  Touch("plain");
  const QString folder = dir.filePath("plain");
  EXPECT_FALSE(SaveCaptureFile(picture, folder, messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  const std::string path = (folder + "/file001.bmp").toStdString();
  EXPECT_NE(messages.shown[0].text.find(path), std::string::npos) << messages.shown[0].text;
  EXPECT_GT(messages.shown[0].text.size(), path.size() + 40) << "carries the reason";
}

TEST_F(CaptureFolder, ReadOnlyFolderGivesAMessageAndNoFile) {
  // Root writes into folders without write permission, but not into /proc.
  const bool root = geteuid() == 0;
  const QString folder = root ? QStringLiteral("/proc") : dir.path();
  if (!root) {
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  EXPECT_FALSE(SaveCaptureFile(picture, folder, messages));
  if (!root) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(messages.shown.size(), 1u);
  const QString path = folder + "/file001.bmp";
  EXPECT_NE(messages.shown[0].text.find(path.toStdString()), std::string::npos);
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CaptureFolder, EveryNumberTakenIsToldAndNothingOverwritten) {
  for (int n = 1; n <= LastCaptureNumber; ++n) {
    QFile file(CaptureFilePath(dir.path(), n));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(SaveCaptureFile(picture, dir.path(), messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("file32767.bmp"), std::string::npos);
  EXPECT_EQ(QFile(CaptureFilePath(dir.path(), 1)).size(), 0);
}

}  // namespace
