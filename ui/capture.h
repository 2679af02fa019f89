#pragma once
// The capture picture and the numbered bitmap files it can be written to.
#include <QPoint>
#include <QString>
#include <optional>
#include <string>

#include "message_boxes.h"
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

// folder + "/file" + n as at least three digits + ".bmp".
QString CaptureFilePath(const QString& folder, int number);

inline constexpr int LastCaptureNumber = 32767;

// Writes picture as a 24-bit BMP and csv beside it (CaptureCsvPath) under the smallest number
// from 1 to LastCaptureNumber whose two names are both free, and returns the picture's path.
// Each name is claimed by creating it exclusively, so that captures running at once, from this
// window or another, never share a number. The two files appear complete or not at all: a
// failure, told in a message box with the system's reason, leaves neither.
std::optional<QString> SaveCapture(const Surface& picture, const std::string& csv,
                                   const QString& folder, MessageBoxes& messages);
