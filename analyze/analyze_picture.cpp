#include "analyze_picture.h"

#include <QBuffer>
#include <QImageWriter>

#include "analyze_console_host.h"
#include "atomic_file.h"
#include "plot_picture.h"
#include "plotter.h"
#include "reconfigure.h"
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

}  // namespace

HeadlessWindowPlot::HeadlessWindowPlot()
    : m_axisLabel(AxisLabelWidth, AxisLabelHeight, White),
      m_scope(ScopeWidth, ScopeHeight, White),
      m_scopeBuff(ScopeWidth, ScopeHeight, White),
      m_grid(ScopeWidth, ScopeHeight, White),
      m_xAxisBuff(1, AxisLabelHeight - ScopeHeight, White),
      m_clipBuff(AxisLabelWidth, AxisLabelHeight, White),
      m_plot{m_scope, m_scopeBuff, m_grid, m_axisLabel, m_xAxisBuff, PlotTop} {
  m_grid.SetForeColor(GridPen);
  m_clipBuff.SetFace(SmallLabelFace);
}

void HeadlessWindowPlot::Reconfigure(AnalyzerState& state, const std::string& windowType) {
  state.ScopeWidth = ScopeWidth;
  state.ScopeHeight = ScopeHeight;
  ReconfigureState(state, windowType);
  state.PlotLeft = static_cast<int16_t>(AxisLabelWidth - ScopeWidth);
  ResizeFrequencySurfaces(state, m_plot);
  UpdateXRange(state, m_plot, XRangeAtStartUp, VerticalScaleAtStartUp);
  DrawFrame(state);
  UpdateVerticalScale(state, m_plot, VerticalScaleAtStartUp);
  DrawFrame(state);
  BitBlt(m_scope, 0, 0, ScopeWidth, ScopeHeight, m_grid, state.FirstBin, 0, RasterOp::SrcCopy);
}

void HeadlessWindowPlot::DrawFrame(AnalyzerState& state) {
  Plotter(state, m_plot);
  if (state.LongTermAvg) m_shownCount = QString::number(state.SliceCount);
}

QImage HeadlessWindowPlot::Capture(const AnalyzerState& state) {
  const CaptureSources sources{m_axisLabel,
                               m_scope,
                               QPoint(state.PlotLeft, PlotTop),
                               state.PlotLeft,
                               {QStringLiteral("Slices:"), SlicesCaptionAt},
                               {m_shownCount, SliceCountAt}};
  ComposeCapture(m_clipBuff, sources);
  return m_clipBuff.Image().convertToFormat(QImage::Format_RGB32);
}

bool SavePng(const QImage& image, const std::string& path, std::string* error) {
  // Encoded in memory, so that the file is written, and its failures caught, in one place.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  return WriteFileAtomically(path, std::string_view(png.constData(), png.size()), error);
}
