#pragma once
// Shared pieces of the slider tests: a fixed random sequence, a bag from a list of keys, a
// model with a recorder of its Click and reports, and pixel helpers.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "property_bag.h"
#include "random_source.h"
#include "slider_model.h"
#include "surface.h"

class FixedRandomSource : public RandomSource {
 public:
  explicit FixedRandomSource(std::vector<double> values) : m_values(std::move(values)) {}
  double Next() override { return m_values.at(m_next++ % m_values.size()); }

 private:
  std::vector<double> m_values;
  size_t m_next = 0;
};

inline PropertyBag BagOf(std::initializer_list<std::pair<const char*, int32_t>> entries) {
  PropertyBag bag;
  for (const auto& [key, value] : entries) bag.Set(key, value);
  return bag;
}

// A loaded slider of the given pixel size, painted once, recording what it tells its host.
struct RecordedSlider {
  explicit RecordedSlider(const PropertyBag& bag, int widthPx = 143, int heightPx = 14)
      : random({0.5}), model(random) {
    model.LoadProperties(bag);
    model.Resize(widthPx, heightPx);
    model.OnClick = [this] { ++clicks; };
    model.OnReport = [this](const QString& key) { reports << key; };
    model.OnRefresh = [this] { ++refreshes; };
  }
  void ClearRecords() {
    clicks = 0;
    refreshes = 0;
    reports.clear();
  }

  FixedRandomSource random;
  SliderModel model;
  int clicks = 0;
  int refreshes = 0;
  QStringList reports;
};

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

inline std::string Hex(int64_t bgr) {
  return bgr < 0 ? std::string("-1") : QString("0x%1").arg(bgr, 6, 16, QChar('0')).toStdString();
}

// One pixel row across columns [from, to], for readable failures.
inline std::string RowText(const Surface& s, int y, int from, int to) {
  std::string text;
  for (int x = from; x <= to; ++x) text += std::to_string(x) + ":" + Hex(s.Pixel(x, y)) + " ";
  return text;
}
