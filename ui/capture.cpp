#include "capture.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <string>

#include "capture_data.h"

namespace {

constexpr uint32_t TitleGrey = 0xC0C0C0;
constexpr char CaptureErrorTitle[] = "Kestrava Capture Error";

void WriteTitle(Surface& clipBuff) {
  clipBuff.SetItalic(true);
  clipBuff.SetTextPosition(32, 5);
  const QString fontName = clipBuff.FontName();
  clipBuff.SetFontName("Arial");
  clipBuff.SetForeColor(TitleGrey);
  const double wholePoints = std::nearbyint(clipBuff.FontSize());
  clipBuff.SetFontSize(12);
  clipBuff.PrintText("Kestrava");
  clipBuff.SetItalic(false);
  clipBuff.SetFontSize(wholePoints);
  clipBuff.SetForeColor(0x000000);
  clipBuff.SetFontName(fontName);
}

void WritePlotLabel(Surface& clipBuff, const PlotLabel& label, int plotLeft) {
  clipBuff.SetTextPosition(plotLeft + label.topLeft.x(), label.topLeft.y());
  clipBuff.PrintText(label.caption);
}

}  // namespace

void ComposeCapture(Surface& clipBuff, const CaptureSources& sources) {
  const Surface& axes = sources.axisLabel;
  BitBlt(clipBuff, 0, 0, axes.Width(), axes.Height(), axes, 0, 0, RasterOp::SrcCopy);
  BitBlt(clipBuff, sources.plotTopLeft.x(), sources.plotTopLeft.y(), sources.scope.Width(),
         sources.scope.Height(), sources.scope, 0, 0, RasterOp::SrcCopy);
  WriteTitle(clipBuff);
  WritePlotLabel(clipBuff, sources.slicesCaption, sources.plotLeft);
  WritePlotLabel(clipBuff, sources.sliceCount, sources.plotLeft);
}

QString CaptureFilePath(const QString& folder, int number) {
  return folder + "/file" + QString::number(number).rightJustified(3, '0') + ".bmp";
}

std::optional<int> NextCaptureNumber(const QString& folder,
                                     const std::function<bool(const QString&)>& exists) {
  for (int n = 1; n <= LastCaptureNumber; ++n) {
    if (!exists(CaptureFilePath(folder, n))) return n;
  }
  return std::nullopt;
}

std::optional<QString> SaveCaptureFile(const Surface& picture, const QString& folder,
                                       MessageBoxes& messages) {
  const std::optional<int> number = NextCaptureNumber(folder, [](const QString& path) {
    // The data file shares the number, so a number is free only when both names are.
    return QFileInfo::exists(path) || QFileInfo::exists(CaptureCsvPath(path));
  });
  if (!number) {
    messages.Show("Every capture file from file001.bmp to file" +
                      std::to_string(LastCaptureNumber) + ".bmp already exists in " +
                      folder.toStdString() + "; nothing was written.",
                  CaptureErrorTitle, MessageIcon::Exclamation);
    return std::nullopt;
  }
  const QString path = CaptureFilePath(folder, *number);
  std::string reason;
  if (!picture.SaveBmp(path, &reason)) {
    // The number was free, so whatever a failed write left behind is ours to remove.
    QFile::remove(path);
    messages.Show("The capture could not be written to " + path.toStdString() + ": " + reason,
                  CaptureErrorTitle, MessageIcon::Exclamation);
    return std::nullopt;
  }
  return path;
}
