#pragma once
// The window's plot without a window, for the picture that the window's Capture gives after a
// batch: the standard layout at 96 dpi, the start-up view, colours and grid, and every frame the
// window would draw, since a frame's average line starts where the previous frame's ended.
// Needs a QGuiApplication (the offscreen platform serves) for the fonts.
#include <QImage>
#include <string>

#include "analyzer_state.h"
#include "plot_picture.h"

class HeadlessWindowPlot : public PlotPicture {
 public:
  HeadlessWindowPlot();

  // The capture of what the plot shows now.
  QImage Capture(const AnalyzerState& state);
};

// Writes the image as PNG through a temporary file (see WriteFileAtomically); on failure
// false and the reason.
bool SavePng(const QImage& image, const std::string& path, std::string* error);
