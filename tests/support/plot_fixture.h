#pragma once
// The plot of the standard layout for drawing tests and benchmarks: 511 x 250 at N = 1024 and
// 22050 Hz, the whole range shown at a vertical scale of 10, the free-run trace blue, the
// average red, over a grey grid.
#include <cstdint>

#include "analyzer_state.h"
#include "axes.h"
#include "plot_surfaces.h"
#include "surface.h"

struct PlotFixture {
  static constexpr uint32_t GridGrey = 0xC0C0C0, Blue = 0xFF0000, Red = 0x0000FF;

  AnalyzerState state;
  Surface scope{511, 250}, scopeBuff{511, 250}, grid{512, 250}, axisLabel{535, 274},
      xAxisBuff{512, 24};
  PlotSurfaces surfaces{scope, scopeBuff, grid, axisLabel, xAxisBuff};

  explicit PlotFixture(int windowSize = 1024, int scopeWidth = 511) {
    state.WindowSize = windowSize;
    state.SampleRate = 22050;
    state.ScopeWidth = scopeWidth;
    state.ScopeHeight = 250;
    state.PlotLeft = 24;
    state.FreeColor = Blue;
    state.AvgColor = Red;
    AllocateBuffers(state);
    scope.SetSize(scopeWidth, 250);
    scopeBuff.SetSize(scopeWidth, 250);
    grid.SetSize(windowSize / 2, 250);
    xAxisBuff.SetSize(windowSize / 2, 24);
    grid.SetForeColor(GridGrey);
    SetVerticalScale(10);
    SetView(0);
  }
  void SetVerticalScale(int v) {
    state.YScale = static_cast<float>(state.ScopeHeight / (-10.0 * v));
  }
  void SetView(int firstBin) {
    state.FirstBin = static_cast<int16_t>(firstBin);
    state.LastBin = static_cast<int16_t>(firstBin + state.ScopeWidth);
  }
  void DrawGrid(int v = 10) {
    XLabelwrite(state, surfaces);
    YLabelwrite(state, surfaces, v);
  }
};
