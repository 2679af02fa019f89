#pragma once
// The plot as a capture shows it, composed without a widget, for the window and the headless
// analyzer alike.
#include <QPoint>
#include <QString>

#include "surface.h"

// A label that sits on the plot: its caption and its top left inside the plot, in pixels.
struct PlotLabel {
  QString caption;
  QPoint topLeft;
};

struct CaptureSources {
  const Surface& axisLabel;  // axes picture, copied whole
  const Surface& scope;      // the plot as shown, marker included
  QPoint plotTopLeft;        // where the plot lies inside axisLabel
  int plotLeft = 0;          // PlotLeft: the slice texts are moved right by it, not down
  PlotLabel slicesCaption;   // "Slices:"
  PlotLabel sliceCount;      // last count shown, or empty
};

// Composes the picture into clipBuff (which has axisLabel's size): the axes, the plot, the grey
// italic 12-point title and the two slice texts in black in clipBuff's own font. The title
// step rounds clipBuff's font size to a whole number of points, so 6.75 becomes 7 for good.
void ComposeCapture(Surface& clipBuff, const CaptureSources& sources);
