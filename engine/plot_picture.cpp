#include "plot_picture.h"

#include <cmath>

namespace {

constexpr uint32_t TitleGrey = 0xC0C0C0;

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
