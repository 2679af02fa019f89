/*
 * Drives the main window through its combo boxes, sliders and check boxes, then reads the outcome
 * from State() and from pixels of the drawn picture. Setting a control runs the window's handler
 * before the call returns, so the checks follow directly. A column stands for a bin minus FirstBin
 * and a row for decibels times YScale, which gives the expected coordinates. The trace tests plant
 * their spectra in the state instead of recording sound.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "base_test_platform.h"
#include "slider_widget.h"

namespace base_test {
namespace {

using BaseView = BaseTest;

// The plot shows 512 of the N / 2 bins and the slider counts from 1, so maximum is N / 2 - 511:
// for N = 2048, 1024 - 511 = 513.
struct SizeCase {
  int windowSize;
  int bigStepAt22050, bigStepAt32768, bigStepAt44100;
  int maximum;
};

// Selecting an FFT size and a rate rebuilds the X range, the surfaces and the average.
TEST_F(BaseView, EveryFftSizeAndRateGivesTheXRangeOfOneTickPerBigStep) {
  // Up to 4096 a big step is the whole number of bins in 1 kHz: 2048 * 1000 / 22050 = 92.9 gives
  // 92. The larger sizes stay within one of the step for 4096.
  const std::vector<SizeCase> table{{1024, 46, 31, 23, 1},
                                    {2048, 92, 62, 46, 513},
                                    {4096, 185, 125, 92, 1537},
                                    {8192, 186, 125, 92, 3585},
                                    {16384, 186, 125, 93, 7681}};
  for (const SizeCase& c : table) {
    const int steps[] = {c.bigStepAt22050, c.bigStepAt32768, c.bigStepAt44100};
    for (int rate = 0; rate < 3; ++rate) {
      base->Ui().XSlider->SetBarCurrentValue(c.maximum);
      base->Ui().CmbWindowSize->setCurrentText(QString::number(c.windowSize));
      // The entries of steps must follow the order of the rates in this box. From the second pass
      // on the size is unchanged, so the rate alone causes the rebuild.
      base->Ui().CmbSampleRate->setCurrentIndex(rate);
      const AnalyzerState& s = base->State();
      SCOPED_TRACE(testing::Message() << "N " << c.windowSize << " at " << s.SampleRate << " Hz");
      ASSERT_EQ(s.WindowSize, c.windowSize);
      EXPECT_EQ(base->Ui().XSlider->BarBigChange(), steps[rate]);
      EXPECT_EQ(base->Ui().XSlider->BarCVMax(), c.maximum);
      EXPECT_EQ(base->Ui().XSlider->BarCurrentValue(), 1);
      EXPECT_EQ(s.FirstBin, 0);
      EXPECT_EQ(s.LastBin, 511);
      EXPECT_FLOAT_EQ(s.AmpScale, 2.0f / (static_cast<float>(c.windowSize) * 3276.8f));
      EXPECT_EQ(base->Picture().Grid.Width(), c.windowSize / 2);
      EXPECT_EQ(base->Picture().XAxisBuff.Width(), c.windowSize / 2);
      EXPECT_EQ(s.WindowCoef.size(), static_cast<size_t>(c.windowSize));
      ASSERT_EQ(s.AvgSpectrum.size(), static_cast<size_t>(c.windowSize));
      EXPECT_EQ(s.AvgSpectrum[c.windowSize / 4], -100.0) << "the average restarts";
    }
  }
}

// Both sizes step by 92 at 44100 Hz, but by 185 and 186 at 22050 Hz, so switching back and forth
// shows that neither leaves its step behind.
TEST_F(BaseView, SwitchingBetween4096And8192KeepsOrChangesTheBigStepByRate) {
  base->Ui().CmbSampleRate->setCurrentText(QStringLiteral("44100"));
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("4096"));
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("8192"));
  EXPECT_EQ(base->Ui().XSlider->BarBigChange(), 92);
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("4096"));
  EXPECT_EQ(base->Ui().XSlider->BarBigChange(), 92);
  base->Ui().CmbSampleRate->setCurrentText(QStringLiteral("22050"));
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("8192"));
  EXPECT_EQ(base->Ui().XSlider->BarBigChange(), 186);
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("4096"));
  EXPECT_EQ(base->Ui().XSlider->BarBigChange(), 185);
}

TEST_F(BaseView, TheXRangeSliderScrollsBinsAndGridLinesTogether) {
  base->Ui().CmbWindowSize->setCurrentText(QStringLiteral("2048"));
  const int firstLine = 92;  // 1 kHz at N = 2048 and 22050 Hz
  ASSERT_EQ(base->Picture().Scope.Pixel(firstLine, 120), 0xC0C0C0);
  base->Ui().XSlider->SetBarCurrentValue(11);
  EXPECT_EQ(base->State().FirstBin, 10);
  EXPECT_EQ(base->State().LastBin, 521);
  EXPECT_EQ(base->Picture().Scope.Pixel(firstLine - 10, 120), 0xC0C0C0);
  EXPECT_EQ(base->Picture().Scope.Pixel(firstLine, 120), 0xFFFFFF);
  // The slider stops at its maximum of 513, so FirstBin is 513 - 1 = 512 and LastBin is 512 + 511
  // = 1023.
  base->Ui().XSlider->SetBarCurrentValue(9999);
  EXPECT_EQ(base->State().FirstBin, 512);
  EXPECT_EQ(base->State().LastBin, 1023) << "the last bin of the spectrum";
}

TEST_F(BaseView, TheVerticalScaleSpansTenDecibelsPerStep) {
  // YScale is -25 / v pixels per decibel and the row is that of -10 dB: v = 8 gives -3.125 and
  // 31.25, cut to 31.
  for (const auto& [value, yScale, minorRow] :
       {std::tuple{10, -2.5f, 25}, {8, -3.125f, 31}, {2, -12.5f, 125}}) {
    base->Ui().Slider->SetBarCurrentValue(value);
    EXPECT_FLOAT_EQ(base->State().YScale, yScale);
    EXPECT_EQ(base->Picture().Scope.Pixel(300, minorRow), 0xC0C0C0) << "v " << value;
  }
}

// Every bin at -12 dB: at v = 10 the free-run bars fill each column from row 30 down, and the
// average line runs along row 30.
class BaseTraces : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    std::fill(base->State().RealOut.begin(), base->State().RealOut.end(), -12.0f);
    std::fill(base->State().AvgSpectrum.begin(), base->State().AvgSpectrum.end(), -12.0);
    base->Plotter();
  }
  // Row 210 of this column lies inside the bar and off the grid lines, so it turns white when the
  // bar goes.
  static constexpr int Column = 300;
};

TEST_F(BaseTraces, UncheckingFreeRunHidesItsReadoutAndRemovesTheBarsAtOnce) {
  ASSERT_EQ(base->Picture().Scope.Pixel(Column, 210), 0xFF0000);
  base->Ui().ChkFree->setChecked(false);
  EXPECT_FALSE(base->State().FreeRun);
  EXPECT_TRUE(base->Ui().yPos->isHidden());
  EXPECT_EQ(base->Picture().Scope.Pixel(Column, 210), 0xFFFFFF);
  base->Ui().ChkFree->setChecked(true);
  EXPECT_FALSE(base->Ui().yPos->isHidden());
  EXPECT_EQ(base->Picture().Scope.Pixel(Column, 210), 0xFF0000);
}

TEST_F(BaseTraces, CheckingTheAverageShowsItsLabelsAndTheSliceCount) {
  base->State().SliceCount = 37;
  base->Ui().ChkAvg->setChecked(true);
  EXPECT_TRUE(base->State().LongTermAvg);
  // Bar and average meet at row -12 * -2.5 = 30, so this pixel also shows that the line is drawn
  // over the bar.
  EXPECT_EQ(base->Picture().Scope.Pixel(Column, 30), 0x0000FF) << "the average line at -12 dB";
  for (QWidget* shown : std::initializer_list<QWidget*>{base->Ui().AyPos, base->Ui().LblAvgnam,
                                                        base->Ui().LblAvgnum})
    EXPECT_FALSE(shown->isHidden());
  EXPECT_EQ(base->Ui().LblAvgnum->text(), QStringLiteral("37"));
  base->Ui().ChkAvg->setChecked(false);
  EXPECT_TRUE(base->Ui().LblAvgnam->isHidden());
  EXPECT_EQ(base->Picture().Scope.Pixel(Column, 30), 0xFF0000) << "only the bar is left";
}

}  // namespace
}  // namespace base_test
