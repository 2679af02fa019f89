#pragma once
// The progress gauge without a screen: its three properties and the geometry of its two
// children, the trough (lblContainer) filling the control and the bar (fInside) inset 25
// from the top and left. Every length is in twips; the twips in one screen pixel is a
// parameter (15 at 96 dpi). Colours are 0x00BBGGRR.
#include <QString>
#include <cstdint>
#include <functional>

#include "property_bag.h"

struct TwipsRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

class GaugeModel {
 public:
  // A new instance: 3000 x 250, ProgressPercent 50, blue on white.
  explicit GaugeModel(int16_t twipsPerPixel);

  int32_t ProgressPercent() const { return m_progressPercent; }
  // Stores, reports "ProgressPercent" and runs SetProgress.
  void SetProgressPercent(int32_t percent);
  uint32_t ColorDark() const { return m_colorDark; }
  void SetColorDark(uint32_t bgr);  // stores, reports "ColorDark", colours the bar
  uint32_t ColorLight() const { return m_colorLight; }
  void SetColorLight(uint32_t bgr);  // stores, reports "ColorLight", colours the trough

  // The bar's width: the share of (inner width - 50) cut down to whole pixels, and at
  // least 25 short of the trough's right edge. A negative width is refused and the bar
  // keeps its width.
  void SetProgress(int32_t percent);
  // Lays out both children for a new inner size; the bar shows half the trough.
  void Resize(double innerWidthTwips, double innerHeightTwips);

  // Values straight from the bag (missing keys take the defaults): the children are
  // recoloured, the bar is not resized, nothing is reported.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  int16_t TwipsPerPixel() const { return m_twipsPerPixel; }
  double InnerWidth() const { return m_innerWidth; }
  double InnerHeight() const { return m_innerHeight; }
  const TwipsRect& Container() const { return m_container; }
  const TwipsRect& Inside() const { return m_inside; }
  uint32_t ContainerColor() const { return m_containerColor; }
  uint32_t InsideColor() const { return m_insideColor; }

  std::function<void(const QString& key)> OnReport;
  std::function<void()> OnLayoutChanged;  // geometry or a child's colour changed

 private:
  void Report(const QString& key);
  void LayoutChanged();

  int16_t m_twipsPerPixel;
  int32_t m_progressPercent = 50;
  uint32_t m_colorDark = 0xFF0000;
  uint32_t m_colorLight = 0xFFFFFF;
  double m_innerWidth = 0;
  double m_innerHeight = 0;
  TwipsRect m_container;
  TwipsRect m_inside;
  uint32_t m_containerColor = 0xFFFFFF;  // the window background it was designed with
  uint32_t m_insideColor = 0xFF0000;
};
