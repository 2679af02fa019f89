#pragma once
// The horizontal slider without events: its properties, the value assignment with its Click,
// stepping, the mouse zones, resize, and saving and loading under fixed bag keys.
//
// Coordinates: x in horizontal units across (one unit a pixel, except that a control
// narrower than 20 pixels works with an extent of 25 units), y in 14 units down the height.
// Mouse zones: left end x < 10, bar 10 < x < W - 10, right end x > W - 10, W the extent.
// Every assignment of BarCurrentValue, also of an unchanged value, raises OnClick as its
// last step; nothing guards re-entry from inside OnClick. A created instance has every
// property 0 (the defaults apply only when loading).
#include <QString>
#include <cstdint>
#include <functional>

#include "property_bag.h"
#include "random_source.h"
#include "slider_painter.h"
#include "surface.h"

namespace slider {
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
}  // namespace slider

class SliderModel {
 public:
  explicit SliderModel(RandomSource& random);

  int32_t BarStyle() const { return m_props.BarStyle; }
  // Colour scheme 0..7; choosing 2 then gives BarCustomColor a random colour.
  void SetBarStyle(int32_t v);
  int32_t BarCurrentValue() const { return m_props.BarCurrentValue; }
  void SetBarCurrentValue(int32_t v);  // clamps, reports, repaints, Click
  int32_t BarCVMax() const { return m_props.BarCVMax; }
  void SetBarCVMax(int32_t v);  // held in 16 bits; pulls a larger value down to it
  int32_t BarCVMin() const { return m_props.BarCVMin; }
  void SetBarCVMin(int32_t v);  // held in 16 bits; pulls a smaller value up to it
  int32_t BarAppearance() const { return m_props.BarAppearance; }
  void SetBarAppearance(int32_t v);  // 0 flat, 1 raised, 2 sunken
  int16_t BarSmallChange() const { return m_props.BarSmallChange; }
  void SetBarSmallChange(int16_t v);  // kept for the host's keys only
  int16_t BarBigChange() const { return m_props.BarBigChange; }
  void SetBarBigChange(int16_t v);  // the step of an arrow button or a click beside the thumb
  int16_t BarPreviousValue() const { return m_props.BarPreviousValue; }
  void SetBarPreviousValue(int16_t v);
  int32_t BarShowButtons() const { return m_props.BarShowButtons; }
  void SetBarShowButtons(int32_t v);  // 0 hides the arrow buttons
  int32_t BarReverseShade() const { return m_props.BarReverseShade; }
  void SetBarReverseShade(int32_t v);  // not 0 mirrors the shading
  int32_t BarShowValue() const { return m_props.BarShowValue; }
  void SetBarShowValue(int32_t v);  // 1 shows the value label
  int32_t BarSlider() const { return m_props.BarSlider; }
  void SetBarSlider(int32_t v);  // thumb: 0 standard, 1 split, 2 filled bar (display only)
  int32_t BarCustomColor() const { return m_props.BarCustomColor; }
  // 0x00BBGGRR; a value outside 0..0xFFFFFF is refused silently and changes nothing.
  void SetBarCustomColor(int32_t v);

  // Sets BarCVMax to valueToCalc, then the value to floor(valueToCalc / 100 * percent).
  void AutoCalcPercentage(int16_t percent, int16_t valueToCalc);

  // New size in pixels; the surface becomes (BarLength + 20) x heightPx and is repainted.
  void Resize(int widthPx, int heightPx);
  void PaintBar();

  // Button masks: 1 left, 2 right, 3 both; x in horizontal units.
  void MouseDown(int button, double x);
  void MouseMove(int button, double x);
  void MouseUp(int button, double x);
  // On the value label, x in the label's own units (15 to the pixel) from its left edge.
  void LabelMouseDown(int button, double labelX);
  void LabelMouseMove(int button, double labelX);

  // Straight into the properties: no report, no Click, no clamping, no repaint.
  void LoadProperties(const PropertyBag& bag);
  void SaveProperties(PropertyBag& bag) const;

  double Extent() const { return m_extent; }
  int32_t BarLength() const { return m_state.BarLength; }
  int16_t ThumbX() const { return m_state.ThumbX; }
  float PixelsPerUnit() const { return m_state.PixelsPerUnit; }
  uint8_t PressState() const { return m_state.PressState; }
  const ValueLabel& Label() const { return m_label; }
  const Surface& BarSurface() const { return m_surface; }

  std::function<void()> OnClick;                     // raised synchronously as the last step
  std::function<void(const QString& key)> OnReport;  // the saved layout is out of date
  std::function<void()> OnRefresh;                   // the surface or the label changed

 private:
  void Report(const QString& key);
  void Refresh();
  void StepDown();
  void StepUp();
  void AssignValueUnder(double x);
  bool IgnoresMouse() const;

  RandomSource& m_random;
  SliderProperties m_props;
  SliderState m_state;
  ValueLabel m_label;
  SliderPainter m_painter;
  Surface m_surface;
  double m_extent = 25;
};
