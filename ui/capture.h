#pragma once
// The capture picture and the numbered bitmap files it can be written to.
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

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

// The smallest n from 1 to LastCaptureNumber whose capture file does not exist; none when all
// are taken.
std::optional<int> NextCaptureNumber(const QString& folder,
                                     const std::function<bool(const QString&)>& exists);

// Writes picture to the next free capture file of folder as a 24-bit BMP and returns its path.
// A file that cannot be written, or no free number, is told in a message box; then nothing
// is written and none is returned.
std::optional<QString> SaveCaptureFile(const Surface& picture, const QString& folder,
                                       MessageBoxes& messages);
