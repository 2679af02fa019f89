#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "base_test_platform.h"
#include "filled_shape.h"
#include "frm_options.h"
#include "gauge_widget.h"
#include "slider_widget.h"
#include "surface_view.h"

namespace base_test {
namespace {

QStringList Entries(const QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

using BaseStartUp = BaseTest;

TEST_F(BaseStartUp, LeavesTheAnalyzerStateReadyForTheFirstSlice) {
  const AnalyzerState& s = base->State;
  EXPECT_EQ(base->windowTitle(), QStringLiteral("Kestrava  1.80"));
  EXPECT_EQ(s.ScopeWidth, 511);
  EXPECT_EQ(s.ScopeHeight, 250);
  EXPECT_EQ(s.WindowSize, 1024);
  EXPECT_EQ(s.SampleRate, 22050);
  EXPECT_FLOAT_EQ(s.AmpScale, 5.9604645e-7f);
  ASSERT_EQ(s.WindowCoef.size(), 1024u);
  EXPECT_FLOAT_EQ(s.WindowCoef[256], 0.5f) << "the Hanning window";
  EXPECT_FLOAT_EQ(s.WindowCoef[512], 1.0f);
  ASSERT_EQ(s.RealOut.size(), 1024u);
  for (size_t i = 0; i < s.RealOut.size(); ++i) {
    ASSERT_EQ(s.RealOut[i], -100.0f);
    ASSERT_EQ(s.AvgSpectrum[i], -100.0);
  }
  EXPECT_EQ(s.FirstBin, 0);
  EXPECT_EQ(s.LastBin, 511);
  EXPECT_FLOAT_EQ(s.YScale, -2.5f);
  EXPECT_EQ(s.PlotLeft, 24);
  EXPECT_FLOAT_EQ(s.TickStep, 1.0f);
  EXPECT_TRUE(s.FreeRun);
  EXPECT_FALSE(s.LongTermAvg);
  EXPECT_EQ(s.FreeColor, 0xFF0000u);
  EXPECT_EQ(s.AvgColor, 0x0000FFu);
  EXPECT_FALSE(s.Running);
  EXPECT_FALSE(s.FileRunning);
  EXPECT_FALSE(s.WaveLoopActive);
  EXPECT_EQ(s.WaveInHandle, 0);
  EXPECT_EQ(s.SliceCount, 0);
}

TEST_F(BaseStartUp, ShowsTheFreeRunReadoutAndHidesTheAverageLabelsAndTheGauge) {
  EXPECT_TRUE(base->isVisible());
  EXPECT_TRUE(base->ChkFree->isChecked());
  EXPECT_FALSE(base->ChkAvg->isChecked());
  EXPECT_FALSE(base->yPos->isHidden());
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{base->AyPos, base->LblAvgnam, base->LblAvgnum, base->Gauge1})
    EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
  EXPECT_FALSE(base->Sps->isHidden());
  EXPECT_EQ(base->LblAvgnam->text(), QStringLiteral("Slices:"));
  EXPECT_EQ(base->StartButton->text(), QStringLiteral("Start"));
  EXPECT_EQ(base->CmdFile->text(), QStringLiteral("File..."));
  ASSERT_NE(base->OptionsForm, nullptr);
  EXPECT_TRUE(base->OptionsForm->isHidden());
}

TEST_F(BaseStartUp, FillsTheFixedListsAndSelectsTheirDefaults) {
  EXPECT_EQ(Entries(base->CmbWindowType),
            (QStringList{"Hanning", "Hamming", "Boxcar", "Bartlett", "Blackman", "Harris-Nuttall",
                         "Gaussian", "Poisson"}));
  EXPECT_EQ(Entries(base->CmbWindowSize), (QStringList{"1024", "2048", "4096", "8192", "16384"}));
  EXPECT_EQ(Entries(base->CmbSampleRate), (QStringList{"22050", "32768", "44100"}));
  EXPECT_EQ(base->CmbWindowType->currentText(), QStringLiteral("Hanning"));
  EXPECT_EQ(base->CmbWindowSize->currentText(), QStringLiteral("1024"));
  EXPECT_EQ(base->CmbSampleRate->currentText(), QStringLiteral("22050"));
  const QStringList colours{"Blue",    "Red",        "Green",     "Cyan",
                            "Magenta", "Light Grey", "Dark Grey", "Black"};
  EXPECT_EQ(Entries(base->OptionsForm->CmbFreeColor), colours);
  EXPECT_EQ(Entries(base->OptionsForm->CmbAvgColor), colours);
  EXPECT_EQ(Entries(base->OptionsForm->CmbGrid), (QStringList{"Solid", "Dashed", "Dotted"}));
  EXPECT_EQ(base->OptionsForm->CmbFreeColor->currentText(), QStringLiteral("Blue"));
  EXPECT_EQ(base->OptionsForm->CmbAvgColor->currentText(), QStringLiteral("Red"));
  EXPECT_EQ(base->OptionsForm->CmbGrid->currentText(), QStringLiteral("Solid"));
}

TEST_F(BaseStartUp, SetsTheSlidersForTheFirstFftSize) {
  EXPECT_EQ(base->Slider->BarCurrentValue(), 10);
  EXPECT_EQ(base->Slider->BarCVMin(), 2);
  EXPECT_EQ(base->Slider->BarCVMax(), 10);
  EXPECT_EQ(base->XSlider->BarCurrentValue(), 1);
  EXPECT_EQ(base->XSlider->BarCVMin(), 1);
  EXPECT_EQ(base->XSlider->BarCVMax(), 1);
  EXPECT_EQ(base->XSlider->BarBigChange(), 46);
}

TEST_F(BaseStartUp, SizesTheSurfacesAndDrawsTheGridOnThePlot) {
  EXPECT_EQ(base->AxisLabelSurface.Width(), 535);
  EXPECT_EQ(base->AxisLabelSurface.Height(), 274);
  EXPECT_EQ(base->ScopeBuff.Width(), 511);
  EXPECT_EQ(base->ScopeBuff.Height(), 250);
  EXPECT_EQ(base->Grid.Width(), 512);
  EXPECT_EQ(base->Grid.Height(), 250);
  EXPECT_EQ(base->XAxisBuff.Width(), 512);
  EXPECT_EQ(base->XAxisBuff.Height(), 24);
  EXPECT_EQ(base->ClipBuff.Width(), 535);
  EXPECT_EQ(base->ClipBuff.Height(), 274);
  EXPECT_EQ(base->Plot.PlotTop, 2);
  // 1 kHz is bin 46 at N = 1024 and 22050 Hz; -20 dB is row 50 at v = 10.
  EXPECT_EQ(base->ScopeSurface.Pixel(46, 120), 0xC0C0C0);
  EXPECT_EQ(base->ScopeSurface.Pixel(300, 50), 0xC0C0C0);
  EXPECT_EQ(base->ScopeSurface.Pixel(45, 120), 0xFFFFFF);
  EXPECT_EQ(base->AxisLabelSurface.Pixel(23, 100), 0x000000) << "the dB axis line";
}

// Left, top, width and height in twips and the container, as the layout gives them.
struct Placement {
  const char* name;
  int left, top, width, height;
};

TEST_F(BaseStartUp, PlacesEveryControlAtItsTwipPositionOnA96DpiScreen) {
  const Base& b = *base;
  const std::vector<std::pair<const QWidget*, Placement>> table{
      {b.AxisLabelView, {"AxisLabel", 30, 30, 8025, 4110}},
      {b.ScopeView, {"Scope", 360, 30, 7665, 3750}},
      {b.LblAvgnam, {"LblAvgnam", 6540, 210, 435, 165}},
      {b.Frame4, {"Frame4", 60, 4170, 885, 885}},
      {b.Shape1, {"Shape1", 60, 210, 765, 615}},
      {b.xPos, {"xPos", 300, 240, 465, 165}},
      {b.LblYFree, {"LblYFree", 120, 600, 135, 195}},
      {b.Frame3, {"Frame3", 990, 4170, 1005, 1275}},
      {b.OnLED, {"OnLED", 60, 150, 885, 255}},
      {b.StartButton, {"StartButton", 60, 500, 900, 340}},
      {b.CmdFile, {"CmdFile", 1050, 5070, 900, 315}},
      {b.Frame5, {"Frame5", 60, 4980, 885, 465}},
      {b.Gauge1, {"Gauge1", 60, 150, 765, 255}},
      {b.Sps, {"Sps", 30, 210, 825, 165}},
      {b.Frame2, {"Frame2", 2040, 4170, 2985, 1275}},
      {b.CmbWindowType, {"CmbWindowType", 60, 390, 1125, 315}},
      {b.Label5, {"Label5", 2130, 180, 825, 225}},
      {b.CmbSampleRate, {"CmbSampleRate", 2100, 390, 825, 315}},
      {b.Slider, {"Slider", 780, 750, 2145, 195}},
      {b.Label4, {"Label4", 90, 990, 645, 225}},
      {b.XSlider, {"XSlider", 780, 1020, 2145, 195}},
      {b.Frame1, {"Frame1", 5070, 4170, 2985, 375}},
      {b.ChkAvg, {"ChkAvg", 120, 130, 1725, 195}},
      {b.ChkFree, {"ChkFree", 1920, 130, 1005, 195}},
      {b.Frame6, {"Frame6", 5070, 4470, 2985, 525}},
      {b.DevicesBox, {"DevicesBox", 60, 150, 2865, 315}},
      {b.Frame7, {"Frame7", 5070, 4920, 2985, 525}},
      {b.CmdCapture, {"CmdCapture", 60, 155, 710, 330}},
      {b.CmdExit, {"CmdExit", 2220, 155, 710, 330}},
  };
  for (const auto& [widget, p] : table) {
    const QRect expected(qRound(p.left / 15.0), qRound(p.top / 15.0), qRound(p.width / 15.0),
                         qRound(p.height / 15.0));
    EXPECT_EQ(widget->geometry(), expected) << p.name;
  }
  EXPECT_EQ(b.ScopeView->parentWidget(), b.AxisLabelView);
  EXPECT_EQ(b.LblAvgnum->parentWidget(), b.ScopeView);
  EXPECT_EQ(b.Gauge1->parentWidget(), static_cast<QWidget*>(b.Frame5));
  EXPECT_EQ(b.size(), QSize(539, 366));
  EXPECT_EQ(b.minimumSize(), b.maximumSize()) << "not resizable";
}

TEST_F(BaseStartUp, GivesTheControlsTheirCaptionsAndKeyTips) {
  const std::vector<std::pair<const QWidget*, QString>> tips{
      {base->StartButton, "Key: <space>"},
      {base->CmdFile, "key: w"},
      {base->ChkAvg, "key: a"},
      {base->CmdCapture, "key: c"},
      {base->CmdOptions, "key: o"},
      {base->CmdExit, "key: /"},
      {base->xPos, "For coordinates, hold shift key while mouse is over plot"}};
  for (const auto& [widget, tip] : tips) EXPECT_EQ(widget->toolTip(), tip);
  EXPECT_EQ(base->CmdAbout->toolTip(), QString());
  EXPECT_EQ(base->ChkAvg->text(), QStringLiteral("Long Term Average"));
  EXPECT_EQ(base->ChkFree->text(), QStringLiteral("Free Run"));
  EXPECT_EQ(base->LblSlide->text(), QStringLiteral("Y Scale"));
  EXPECT_EQ(base->Label4->text(), QStringLiteral("X Range"));
}

TEST(BaseStartUpOrder, ShowsTheWindowBeforeSearchingForInputDevices) {
  class VisibilityProbe : public ScriptedWaveInput {
   public:
    int DeviceCount() override {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<Base*>(window) != nullptr) shownAtSearch = window->isVisible();
      return ScriptedWaveInput::DeviceCount();
    }
    bool shownAtSearch = false;
  };
  FakePlatform host;
  VisibilityProbe probe;
  probe.devices = {{"Test input"}};
  Platform platform{probe,          *host.labDriver, host.messages, host.fileDialog,
                    host.clipboard, host.events,     host.random};
  Base window(platform);
  EXPECT_TRUE(probe.shownAtSearch);
}

class BaseOnAWideScreen : public BaseTest {
 protected:
  void SetUp() override { CreateWindow(144); }
};

TEST_F(BaseOnAWideScreen, DrawsOnlyTheBinsThatExistWhenThePlotIsWiderThanTheSpectrum) {
  ASSERT_EQ(base->State.ScopeWidth, 766);
  EXPECT_EQ(base->State.FirstBin, 0);
  EXPECT_EQ(base->State.LastBin, 511);
  EXPECT_EQ(base->XSlider->BarCVMax(), 1);
  base->State.RealOut.assign(1024, 0.0f);  // transform output beyond bin 511 must not show
  base->Plotter();
  EXPECT_EQ(base->ScopeSurface.Pixel(500, 200), 0xFF0000) << "an analysed bin";
  EXPECT_EQ(base->ScopeSurface.Pixel(600, 200), 0xFFFFFF) << "no bin 600 at N = 1024";
}

}  // namespace
}  // namespace base_test
