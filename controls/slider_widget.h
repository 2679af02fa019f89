#pragma once
// The slider as a widget: it shows the model's surface and value label and maps Qt mouse
// events (button mask, x) onto SliderModel, which does everything else. The surface is
// retained, so a Qt paint only shows what the model's latest PaintBar drew.
#include <QWidget>
#include <cstdint>

#include "property_bag.h"
#include "random_source.h"
#include "slider_model.h"

class QLabel;

class SliderWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SliderWidget(RandomSource& random, QWidget* parent = nullptr);

  SliderModel& Model() { return m_model; }
  const SliderModel& Model() const { return m_model; }
  int32_t BarCurrentValue() const { return m_model.BarCurrentValue(); }
  void SetBarCurrentValue(int32_t v) { m_model.SetBarCurrentValue(v); }
  int32_t BarCVMax() const { return m_model.BarCVMax(); }
  void SetBarCVMax(int32_t v) { m_model.SetBarCVMax(v); }
  int32_t BarCVMin() const { return m_model.BarCVMin(); }
  void SetBarCVMin(int32_t v) { m_model.SetBarCVMin(v); }
  int16_t BarBigChange() const { return m_model.BarBigChange(); }
  void SetBarBigChange(int16_t v) { m_model.SetBarBigChange(v); }
  int16_t BarSmallChange() const { return m_model.BarSmallChange(); }
  void SetBarSmallChange(int16_t v) { m_model.SetBarSmallChange(v); }
  // Loads the bag and paints with the loaded settings.
  void LoadProperties(const PropertyBag& bag);

 signals:
  void Click();  // emitted synchronously on every assignment of BarCurrentValue

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double ToUnits(double xPx) const;
  void ShowLabel();

  SliderModel m_model;
  QLabel* m_txtValue;
};
