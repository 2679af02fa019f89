// The whole plot for a tone in noise, with both traces, composed as a capture shows it. Besides
// checking where the parts lie, it leaves plot_picture.png in the working directory to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <random>

#include "axes.h"
#include "pixel_columns.h"
#include "plotter.h"

namespace {

TEST(PlotPicture, ToneInNoiseWithBothTracesOverGridAndAxes) {
  AnalyzerState state;
  state.WindowSize = 1024;
  state.SampleRate = 22050;
  state.ScopeWidth = 511;
  state.ScopeHeight = 250;
  state.PlotLeft = 24;
  state.FreeColor = 0xFF0000;
  state.AvgColor = 0x0000FF;
  state.FreeRun = state.LongTermAvg = true;
  state.YScale = -2.5f;
  state.LastBin = 511;
  AllocateBuffers(state);
  Surface scope(511, 250), scopeBuff(511, 250), grid(512, 250), axisLabel(535, 274),
      xAxisBuff(512, 24);
  grid.SetForeColor(0xC0C0C0);
  PlotSurfaces surfaces{scope, scopeBuff, grid, axisLabel, xAxisBuff};

  // A 3 kHz tone at -12 dB (bin 139) over noise around -70 dB; the average a little lower.
  std::mt19937 random(5);
  std::normal_distribution<double> noise(-70, 4);
  for (int b = 0; b < 512; ++b) {
    const double tone = 1 - std::min(1.0, std::abs(b - 139) / 3.0);
    state.RealOut[b] = static_cast<float>(std::max(noise(random), -70 + tone * 58));
    state.AvgSpectrum[b] = -76 + tone * 58 + (noise(random) + 70) / 4;
  }
  XLabelwrite(state, surfaces);
  YLabelwrite(state, surfaces, 10);
  Plotter(state, surfaces);
  Surface picture = axisLabel;
  BitBlt(picture, state.PlotLeft, surfaces.PlotTop, 511, 250, scope, 0, 0, RasterOp::SrcCopy);
  ASSERT_TRUE(picture.Image().save(QDir::current().filePath("plot_picture.png")));

  // The tone's bar reaches its level (-12 dB, row 30); the noise stays low; the 5 kHz grid
  // line shows above the noise; the strip's 3k tick sits under the tone.
  const std::vector<int> toneBar = RowsWith(scopeBuff, 139, 0xFF0000);
  const std::vector<int> noiseBar = RowsWith(scopeBuff, 300, 0xFF0000);
  ASSERT_FALSE(toneBar.empty());
  ASSERT_FALSE(noiseBar.empty());
  EXPECT_EQ(toneBar.front(), 30);
  EXPECT_GT(noiseBar.front(), 150);
  EXPECT_EQ(scope.Pixel(139, 31), 0xC00000);  // bar over the 3 kHz line
  EXPECT_EQ(scope.Pixel(232, 120), 0xC0C0C0);
  EXPECT_EQ(picture.Pixel(state.PlotLeft + 139, 254), 0);
}

}  // namespace
