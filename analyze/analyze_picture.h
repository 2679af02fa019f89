#pragma once
// The window's plot without a window, for the picture that the window's Capture gives after a
// batch: the standard layout at 96 dpi, the start-up view (X range 1, vertical scale 10),
// colours and grid, and every frame the window would draw, since a frame's average line
// starts where the previous frame's ended. Needs a QGuiApplication (the offscreen platform
// serves) for the fonts.
#include <QImage>
#include <QString>
#include <string>

#include "analyzer_state.h"
#include "plot_surfaces.h"
#include "surface.h"

class HeadlessWindowPlot {
 public:
  HeadlessWindowPlot();
  HeadlessWindowPlot(const HeadlessWindowPlot&) = delete;
  HeadlessWindowPlot& operator=(const HeadlessWindowPlot&) = delete;

  // The window's rebuild after a change of FFT size or sample rate: fresh buffers and scale,
  // the window for N (of the named type), the frequency surfaces, both axes, and the two
  // frames its view handlers draw.
  void Reconfigure(AnalyzerState& state, const std::string& windowType);
  // One frame as the window's plotter draws it, with the slice count beside "Slices:" taken
  // while the average is on.
  void DrawFrame(AnalyzerState& state);
  // The capture of what the plot shows now.
  QImage Capture(const AnalyzerState& state);

 private:
  Surface m_axisLabel, m_scope, m_scopeBuff, m_grid, m_xAxisBuff, m_clipBuff;
  PlotSurfaces m_plot;
  QString m_shownCount;
};

// Writes the image as PNG through a temporary file (see WriteFileAtomically); on failure
// false and the reason.
bool SavePng(const QImage& image, const std::string& path, std::string* error);
