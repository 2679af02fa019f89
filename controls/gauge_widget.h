#pragma once
// The progress gauge as a widget: a bordered trough lblContainer filling it and a
// borderless bar fInside that grows from the left. GaugeModel holds the numbers, in twips;
// this widget only converts them to pixels with the screen's twips per pixel.
#include <QWidget>
#include <cstdint>
#include <functional>

#include "gauge_model.h"
#include "property_bag.h"

class QFrame;
class QLabel;

class GaugeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit GaugeWidget(QWidget* parent = nullptr);

  int32_t ProgressPercent() const;
  void SetProgressPercent(int32_t p);
  uint32_t ColorDark() const;  // 0x00BBGGRR
  void SetColorDark(uint32_t bgr);
  uint32_t ColorLight() const;
  void SetColorLight(uint32_t bgr);
  void SetProgress(int32_t percent);
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  const GaugeModel& Model() const { return m_model; }
  std::function<void(const QString& key)> OnReport;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyLayout();
  void SyncSize();
  int ToPixels(double twips) const;

  GaugeModel m_model;
  QLabel* m_lblContainer;
  QFrame* m_fInside;
};
