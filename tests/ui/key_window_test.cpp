#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "base_test_platform.h"
#include "key_commands.h"
#include "slider_widget.h"
#include "surface_view.h"

namespace base_test {
namespace {

class WindowKeys : public BaseTest {
 protected:
  // A pixel inside the plot area of the axis picture that only a redraw of the axes clears.
  void MarkAxisPicture() { base->Picture().AxisLabel.SetPixel(300, 100, 0x00FF00); }
  bool AxesRedrawn() const { return base->Picture().AxisLabel.Pixel(300, 100) == 0xFFFFFF; }
};

TEST_F(WindowKeys, ArrowsStepTheSlidersAndRedrawEvenAtTheirEnds) {
  struct Case {
    int key;
    int startValue;
    int expectedValue;
  };
  for (const Case& c : {Case{Qt::Key_Up, 10, 10}, Case{Qt::Key_Down, 2, 2}, Case{Qt::Key_Up, 5, 6},
                        Case{Qt::Key_Down, 5, 4}}) {
    base->Ui().Slider->SetBarCurrentValue(c.startValue);
    MarkAxisPicture();
    PressKey(base.get(), c.key);
    EXPECT_EQ(base->Ui().Slider->BarCurrentValue(), c.expectedValue) << "from " << c.startValue;
    EXPECT_FLOAT_EQ(base->State().YScale, 250.0f / (-10.0f * c.expectedValue));
    EXPECT_TRUE(AxesRedrawn()) << "from " << c.startValue;
  }
}

TEST_F(WindowKeys, LeftAndRightMoveTheXRangeByOneTickInterval) {
  PressKey(base.get(), Qt::Key_Left);
  EXPECT_EQ(base->Ui().XSlider->BarCurrentValue(), 1) << "N = 1024 has the range 1..1";
  PressKey(base.get(), Qt::Key_Right);
  EXPECT_EQ(base->State().FirstBin, 0);
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("2048"));
  PressKey(base.get(), Qt::Key_Right);
  EXPECT_EQ(base->State().FirstBin, 92);
  MarkAxisPicture();
  PressKey(base.get(), Qt::Key_Left);
  PressKey(base.get(), Qt::Key_Left);
  EXPECT_EQ(base->Ui().XSlider->BarCurrentValue(), 1);
  EXPECT_EQ(base->State().FirstBin, 0);
  EXPECT_TRUE(AxesRedrawn());
}

TEST_F(WindowKeys, TogglesTheTraceBoxesWhateverTheModifiers) {
  PressKey(base.get(), Qt::Key_A, "a");
  EXPECT_TRUE(base->State().LongTermAvg);
  PressKey(base.get(), Qt::Key_A, "A", Qt::ShiftModifier);
  EXPECT_FALSE(base->State().LongTermAvg);
  PressKey(base.get(), Qt::Key_F, "\x06", Qt::ControlModifier);
  EXPECT_FALSE(base->State().FreeRun);
  EXPECT_TRUE(base->Ui().yPos->isHidden());
}

TEST_F(WindowKeys, EveryKeyIsSwallowedAndMovesTheFocusToThePlot) {
  // Unswallowed, End would select the last window type and Down the next one.
  for (int key : {Qt::Key_End, Qt::Key_Down, Qt::Key_Return, Qt::Key_5}) {
    base->Ui().CmbWindowType->setFocus();
    PressKey(base->Ui().CmbWindowType, key);
    EXPECT_EQ(base->Ui().CmbWindowType->currentText(), QStringLiteral("Hanning")) << key;
    EXPECT_EQ(base->focusWidget(), base->Ui().AxisLabelView) << key;
  }
}

TEST_F(WindowKeys, AnOpenListOfTheWindowIsNotOperatedByKeysEither) {
  for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Return}) {
    base->Ui().CmbWindowType->showPopup();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    PressKey(base->Ui().CmbWindowType->view(), key);
    PressKey(base->Ui().CmbWindowType->view(), Qt::Key_Return, "\r");
    EXPECT_EQ(base->Ui().CmbWindowType->currentText(), QStringLiteral("Hanning")) << key;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << key;
    EXPECT_EQ(base->focusWidget(), base->Ui().AxisLabelView) << key;
  }
  base->Ui().DevicesBox->showPopup();
  PressKey(base->Ui().DevicesBox->view(), Qt::Key_A, "a");
  EXPECT_TRUE(base->State().LongTermAvg) << "the key's command runs";
}

TEST_F(WindowKeys, SlashEndsTheProgramByItsCharacterOrTheUsKey) {
  PressKey(base->Ui().ChkAvg, Qt::Key_Slash, "/");
  EXPECT_EQ(endings, 1);
  PressKey(base->Ui().ChkAvg, Qt::Key_Minus, "-", Qt::NoModifier, UsSlashKeyScanCode);
  EXPECT_EQ(endings, 2);
}

TEST_F(WindowKeys, ACommandWhoseControlIsDisabledDoesNothing) {
  base->Ui().ChkAvg->setEnabled(false);
  PressKey(base.get(), Qt::Key_A, "a");
  EXPECT_FALSE(base->State().LongTermAvg);
  base->Ui().CmdExit->setEnabled(false);
  PressKey(base.get(), Qt::Key_Slash, "/");
  EXPECT_EQ(endings, 0);
}

// A mono 16-bit 22050 Hz WAV file of ten 1024-sample slices of a 1 kHz sine.
QString WriteTenSliceWav(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("mono-22050Hz-1kHz.wav"));
  const int samples = 10 * 1024;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << qint32(36 + 2 * samples);
  out.writeRawData("WAVEfmt ", 8);
  out << qint32(16) << qint16(1) << qint16(1) << qint32(22050) << qint32(44100) << qint16(2)
      << qint16(16);
  out.writeRawData("data", 4);
  out << qint32(2 * samples);
  for (int i = 0; i < samples; ++i)
    out << qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 22050.0)));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TEST_F(WindowKeys, ExitFromInsideAFileAnalysisEndsTheProgramBetweenTwoSlices) {
  QTemporaryDir dir;
  const QString path = WriteTenSliceWav(dir);
  int passAtEnd = 0;
  base->SetEndProgram([&] {
    ++endings;
    passAtEnd = host.events.passes;
  });
  host.events.script = [this](int pass) {
    if (pass == 3) PressKey(base->Ui().ScopeView, Qt::Key_Slash, "/");
  };
  base->OnFilesDropped({path});
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(passAtEnd, 3) << "Exit ran inside the loop, after the third slice";
  EXPECT_TRUE(base->isVisible()) << "no close handling runs";
}

}  // namespace
}  // namespace base_test
