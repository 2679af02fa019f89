#include "analyze_picture.h"

#include <QImageWriter>

#include "axes.h"
#include "capture.h"
#include "plotter.h"
#include "reconfigure.h"
#include "surface.h"
#include "view_range.h"

namespace {

// The window's layout in pixels at 96 dpi (15 twips to the pixel).
constexpr int AxisLabelWidth = 535, AxisLabelHeight = 274;
constexpr int ScopeWidth = 511, ScopeHeight = 250;
constexpr int PlotTop = 2;
constexpr QPoint SlicesCaptionAt{436, 14}, SliceCountAt{468, 14};
constexpr int XRangeAtStartUp = 1, VerticalScaleAtStartUp = 10;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t GridPen = 0xC0C0C0;
constexpr double SliceLabelPoints = 6.75;

struct HeadlessPlot {
  Surface axisLabel{AxisLabelWidth, AxisLabelHeight, White};
  Surface scope{ScopeWidth, ScopeHeight, White};
  Surface scopeBuff{ScopeWidth, ScopeHeight, White};
  Surface grid{ScopeWidth, ScopeHeight, White};
  Surface xAxisBuff{1, AxisLabelHeight - ScopeHeight, White};
  Surface clipBuff{AxisLabelWidth, AxisLabelHeight, White};
  PlotSurfaces plot{scope, scopeBuff, grid, axisLabel, xAxisBuff, PlotTop};
};

// The rebuild of the window for the final N and rate, leaving the analysis alone.
void DrawAxesAndGrid(AnalyzerState& state, HeadlessPlot& surfaces) {
  surfaces.grid.SetForeColor(GridPen);
  state.PlotLeft = static_cast<int16_t>(AxisLabelWidth - ScopeWidth);
  ResizeFrequencySurfaces(state, surfaces.plot);
  UpdateXRange(state, surfaces.plot, XRangeAtStartUp, VerticalScaleAtStartUp);
  UpdateVerticalScale(state, surfaces.plot, VerticalScaleAtStartUp);
}

}  // namespace

QImage BatchPicture(const BatchOutcome& outcome) {
  HeadlessPlot surfaces;
  AnalyzerState state = outcome.state;
  state.ScopeWidth = ScopeWidth;
  state.ScopeHeight = ScopeHeight;
  DrawAxesAndGrid(state, surfaces);
  // The window's last frame continues the average line from where the frame before it ended,
  // and the one before the last frame showed (nearly) the same average.
  Plotter(state, surfaces.plot);
  Plotter(state, surfaces.plot);
  surfaces.clipBuff.SetFontName("Small Fonts");
  surfaces.clipBuff.SetFontSize(SliceLabelPoints);
  const QString count =
      outcome.hasDrawnFrame ? QString::number(outcome.shownSliceCount) : QString();
  const CaptureSources sources{surfaces.axisLabel,
                               surfaces.scope,
                               QPoint(state.PlotLeft, PlotTop),
                               state.PlotLeft,
                               {QStringLiteral("Slices:"), SlicesCaptionAt},
                               {count, SliceCountAt}};
  ComposeCapture(surfaces.clipBuff, sources);
  return surfaces.clipBuff.Image().convertToFormat(QImage::Format_RGB32);
}

bool SavePng(const QImage& image, const std::string& path, std::string* error) {
  QImageWriter writer(QString::fromStdString(path), "png");
  if (writer.write(image)) return true;
  if (error) *error = writer.errorString().toStdString();
  return false;
}
