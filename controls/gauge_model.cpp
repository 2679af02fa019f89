/*
 * Turns an inner size and a percentage into rectangles and colours for a trough and a bar. A
 * property setter stores its value, announces the key, then updates the child it governs and
 * signals a layout change. Resize and ReadProperties leave the stored percentage unapplied, so the
 * bar shows it only after a later SetProgress.
 */
#include "gauge_model.h"

#include <cmath>
#include <limits>

namespace {

const QString kProgressPercentKey = "ProgressPercent";
const QString kColorDarkKey = "ColorDark";
const QString kColorLightKey = "ColorLight";
// The same values as the member initialisers in the header, so a new gauge and one read from an
// empty bag agree.
constexpr int32_t kDefaultPercent = 50;
constexpr uint32_t kDefaultDark = 0xFF0000;
constexpr uint32_t kDefaultLight = 0xFFFFFF;
constexpr double kInset = 25;

// Nearest, halves to even, held in 16 bits; saturates where the value would not fit.
int16_t ToInt16(double v) {
  const double r = std::nearbyint(v);
  // The negated comparison also catches NaN, which becomes the lowest value and is then refused by
  // SetProgress as negative.
  if (!(r >= std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
  if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(r);
}

}  // namespace

GaugeModel::GaugeModel(int16_t twipsPerPixel) : m_twipsPerPixel(twipsPerPixel) {
  Resize(3000, 250);
}

void GaugeModel::Report(const QString& key) {
  if (OnReport) OnReport(key);
}

void GaugeModel::LayoutChanged() {
  if (OnLayoutChanged) OnLayoutChanged();
}

void GaugeModel::SetProgressPercent(int32_t percent) {
  m_progressPercent = percent;
  // A handler called here sees the new percentage but still the old bar width.
  Report(kProgressPercentKey);
  SetProgress(m_progressPercent);
}

void GaugeModel::SetColorDark(uint32_t bgr) {
  m_colorDark = bgr;
  Report(kColorDarkKey);
  m_insideColor = m_colorDark;
  LayoutChanged();
}

void GaugeModel::SetColorLight(uint32_t bgr) {
  m_colorLight = bgr;
  Report(kColorLightKey);
  m_containerColor = m_colorLight;
  LayoutChanged();
}

void GaugeModel::SetProgress(int32_t percent) {
  const double t = m_twipsPerPixel;
  const double span = m_innerWidth - 2 * kInset;
  // With 15 twips a pixel and 3000 wide, 50 percent gives 1475 / 15 = 98.33, cut to 98 pixels, so
  // 1470. At 110 percent the result, 3240, exceeds the span of 2950 and is replaced by 2940.
  int16_t w = ToInt16(t * std::floor(span * percent / 100.0 / t));
  if (w > span) w = ToInt16(m_innerWidth - 60);
  if (w < 0) return;
  m_inside.width = w;
  LayoutChanged();
}

void GaugeModel::Resize(double innerWidthTwips, double innerHeightTwips) {
  m_innerWidth = innerWidthTwips;
  m_innerHeight = innerHeightTwips;
  // A child cannot take a negative size; that step alone is left out.
  m_inside.left = kInset;
  m_container.left = 0;
  if (innerHeightTwips - 2 * kInset >= 0) m_inside.height = innerHeightTwips - 2 * kInset;
  if (innerHeightTwips >= 0) m_container.height = innerHeightTwips;
  m_inside.top = kInset;
  m_container.top = 0;
  // This overwrites any width set by SetProgress: 3000 gives 1500 whatever the percentage.
  if (innerWidthTwips >= 0) m_inside.width = innerWidthTwips / 2;
  if (innerWidthTwips >= 0) m_container.width = innerWidthTwips;
  LayoutChanged();
}

void GaugeModel::ReadProperties(const PropertyBag& bag) {
  m_colorDark = static_cast<uint32_t>(bag.ReadInt32(kColorDarkKey, kDefaultDark));
  m_insideColor = m_colorDark;
  m_colorLight = static_cast<uint32_t>(bag.ReadInt32(kColorLightKey, kDefaultLight));
  m_containerColor = m_colorLight;
  m_progressPercent = bag.ReadInt32(kProgressPercentKey, kDefaultPercent);
  LayoutChanged();
}

void GaugeModel::WriteProperties(PropertyBag& bag) const {
  bag.WriteInt32(kColorDarkKey, static_cast<int32_t>(m_colorDark), kDefaultDark);
  bag.WriteInt32(kColorLightKey, static_cast<int32_t>(m_colorLight), kDefaultLight);
  bag.WriteInt32(kProgressPercentKey, m_progressPercent, kDefaultPercent);
}
