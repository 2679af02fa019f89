/*
 * Setters store a property and report its key, and most then repaint. PaintBar lends the
 * properties, state and label to the painter, which writes back ThumbX and PixelsPerUnit; the
 * mouse handlers rely on both, so they work from the last paint. Steps, drags and clicks all end
 * in SetBarCurrentValue, which clamps and raises OnClick. Loading skips this path, so a Resize or
 * PaintBar has to follow before the picture matches.
 */
#include "slider_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kStyleKey = "ColourScheme";
const QString kValueKey = "BarValue";
const QString kMaxKey = "BarMaxValue";
const QString kMinKey = "BarMinValue";
const QString kAppearanceKey = "Bar3D";
const QString kSmallChangeKey = "BarSChange";
const QString kBigChangeKey = "BarBChange";
const QString kPreviousKey = "BarPreValue";
const QString kButtonsKey = "ButtonsAreOn";
const QString kCustomColorKey = "BarBackColor";
const QString kReverseShadeKey = "ShadingDirection";
const QString kShowValueKey = "BarShowValues";
const QString kSliderKey = "BarControl";

constexpr int32_t kBooleanTrue = -1;
constexpr int32_t kFilledBar = 2;
constexpr double kLabelUnitsPerPixel = 15;

bool IsValidColor(int32_t bgr) { return bgr >= 0 && bgr <= 0xFFFFFF; }

// nearest(), halves to even, as a 32-bit integer; nothing when it does not fit.
std::optional<int32_t> Nearest32(double v) {
  const double r = std::nearbyint(v);
  // Negating the in-range test also refuses NaN, for which both comparisons are false.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int32_t>(r);
}

// A step past the end of 32 bits still lands on the range end after clamping.
int32_t Saturated32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

SliderModel::SliderModel(RandomSource& random) : m_random(random) {}

void SliderModel::Report(const QString& key) {
  if (OnReport) OnReport(key);
}

void SliderModel::Refresh() {
  if (OnRefresh) OnRefresh();
}

void SliderModel::SetBarStyle(int32_t v) {
  m_props.BarStyle = v;
  Report(kStyleKey);
  PaintBar();
  if (v != 2) return;
  // Next() stays below 1, so the colour lies in 0..0xFFFFFF and is accepted. The bar is thus
  // painted twice, first with the old colour.
  if (const std::optional<int32_t> colour = Nearest32(m_random.Next() * 16777215.0)) {
    SetBarCustomColor(*colour);
  }
}

void SliderModel::SetBarCurrentValue(int32_t v) {
  // Must run before the value changes. Just the low 16 bits are kept, as the previous value is a
  // 16-bit property.
  SetBarPreviousValue(static_cast<int16_t>(m_props.BarCurrentValue));
  // The minimum is tested first: with the ends crossed, say 10 and 5, a 7 becomes 10.
  if (v < m_props.BarCVMin) {
    m_props.BarCurrentValue = m_props.BarCVMin;
  } else if (v > m_props.BarCVMax) {
    m_props.BarCurrentValue = m_props.BarCVMax;
  } else {
    m_props.BarCurrentValue = v;
  }
  Report(kValueKey);
  PaintBar();
  if (OnClick) OnClick();
}

void SliderModel::SetBarCVMax(int32_t v) {
  // 70000 is held as 4464. The new end is compared after this cut, and the bar is repainted here
  // just when the value has to move.
  m_props.BarCVMax = static_cast<int16_t>(v);
  Report(kMaxKey);
  if (m_props.BarCurrentValue > m_props.BarCVMax) SetBarCurrentValue(m_props.BarCVMax);
}

void SliderModel::SetBarCVMin(int32_t v) {
  m_props.BarCVMin = static_cast<int16_t>(v);
  Report(kMinKey);
  if (m_props.BarCurrentValue < m_props.BarCVMin) SetBarCurrentValue(m_props.BarCVMin);
}

void SliderModel::SetBarAppearance(int32_t v) {
  m_props.BarAppearance = v;
  Report(kAppearanceKey);
  PaintBar();
}

void SliderModel::SetBarSmallChange(int16_t v) {
  m_props.BarSmallChange = v;
  Report(kSmallChangeKey);
}

void SliderModel::SetBarBigChange(int16_t v) {
  m_props.BarBigChange = v;
  Report(kBigChangeKey);
}

void SliderModel::SetBarPreviousValue(int16_t v) {
  m_props.BarPreviousValue = v;
  Report(kPreviousKey);
}

void SliderModel::SetBarShowButtons(int32_t v) {
  m_props.BarShowButtons = v;
  Report(kButtonsKey);
  PaintBar();
}

void SliderModel::SetBarReverseShade(int32_t v) {
  m_props.BarReverseShade = v;
  Report(kReverseShadeKey);
  PaintBar();
}

void SliderModel::SetBarShowValue(int32_t v) {
  m_props.BarShowValue = v;
  Report(kShowValueKey);
  // The paint below decides again: it clears the flag and sets it for 1 alone, so a 2 ends up
  // hidden.
  m_label.visible = v != 0;
  PaintBar();
}

void SliderModel::SetBarSlider(int32_t v) {
  m_props.BarSlider = v;
  Report(kSliderKey);
  PaintBar();
}

void SliderModel::SetBarCustomColor(int32_t v) {
  if (!IsValidColor(v)) return;
  m_props.BarCustomColor = v;
  Report(kCustomColorKey);
  PaintBar();
}

void SliderModel::AutoCalcPercentage(int16_t percent, int16_t valueToCalc) {
  // The maximum goes first because the value is clamped against it. For 33 percent of 250 the
  // value is floor(82.5) = 82. If the old value was above 250, OnClick is raised twice.
  SetBarCVMax(valueToCalc);
  SetBarCurrentValue(static_cast<int32_t>(std::floor(valueToCalc / 100.0 * percent)));
  PaintBar();
}

void SliderModel::Resize(int widthPx, int heightPx) {
  // The two arrows take 10 units each: 143 pixels leave a bar of 123. A width of 19 counts as 25,
  // which leaves 5 and avoids a negative length.
  m_extent = widthPx < 20 ? 25 : widthPx;
  m_state.BarLength = static_cast<int32_t>(std::nearbyint(m_extent - 20));
  m_surface.SetSize(m_state.BarLength + 20, std::max(heightPx, 1));
  PaintBar();
}

void SliderModel::PaintBar() {
  m_painter.PaintBar(m_props, m_state, m_label, m_surface);
  Refresh();
}

void SliderModel::StepDown() {
  // Widened to 64 bits because a loaded value is not clamped and may lie near the end of 32 bits.
  SetBarCurrentValue(Saturated32(int64_t{m_props.BarCurrentValue} - m_props.BarBigChange));
}

void SliderModel::StepUp() {
  SetBarCurrentValue(Saturated32(int64_t{m_props.BarCurrentValue} + m_props.BarBigChange));
}

// The inverse of the painter's ComputeThumb. With a range of 2..10 on a bar of 123, PixelsPerUnit
// is 15.375, so x = 72 gives 2 + 62 / 15.375 = 6.03 and assigns 6.
void SliderModel::AssignValueUnder(double x) {
  // Before any paint has measured the bar there is no value under x: nothing is assigned.
  const std::optional<int32_t> v =
      Nearest32(m_props.BarCVMin + (x - 10) / static_cast<double>(m_state.PixelsPerUnit));
  if (v) SetBarCurrentValue(*v);
}

// With equal ends there is no thumb to hit and no scale to divide by.
bool SliderModel::IgnoresMouse() const {
  return m_props.BarSlider == kFilledBar || m_props.BarCVMax == m_props.BarCVMin;
}

void SliderModel::MouseDown(int button, double x) {
  if (IgnoresMouse()) return;
  const double thumb = m_state.ThumbX;
  if (x > 10 && x < m_extent - 10) {
    if (button == slider::kRightButton) {
      AssignValueUnder(x);
      m_state.PressState = 0;
      return;
    }
    // With the thumb at 72, x from 67 to 77 is on it, 66 steps down and 78 steps up.
    if (x <= thumb - 6 || x >= thumb + 6) {
      if (x < thumb) {
        StepDown();
      } else {
        StepUp();
      }
    } else {
      AssignValueUnder(x);
      m_state.PressState = 0;
    }
  } else if (x < 10) {
    // Set before the step, so that the paint inside it already shows the arrow pressed.
    m_state.PressState = 1;
    StepDown();
  } else if (x > m_extent - 10) {
    m_state.PressState = 2;
    StepUp();
  }
  PaintBar();
}

void SliderModel::MouseMove(int button, double x) {
  if (IgnoresMouse() || x < 10 || x > m_extent - 10) return;
  const double thumb = m_state.ThumbX;
  // State 3 is a drag. Once begun it no longer needs x within 6 units of the thumb, so a fast move
  // does not lose it; MouseUp ends it.
  if (button == slider::kLeftButton && x > thumb - 6 && x < thumb + 6) m_state.PressState = 3;
  if (button == slider::kRightButton) AssignValueUnder(x);
  if (m_state.PressState == 3) AssignValueUnder(x);
}

void SliderModel::MouseUp(int, double) {
  if (IgnoresMouse()) return;
  // Redraws just the two arrows, since nothing else on the bar changes on release.
  if (m_props.BarShowButtons != 0) m_painter.PaintReleasedButtons(m_state, m_surface);
  m_state.PressState = 0;
  Refresh();
}

void SliderModel::LabelMouseDown(int button, double labelX) {
  // With the label at pixel 80, a labelX of 30 becomes x = 82.
  MouseDown(button, labelX / kLabelUnitsPerPixel + m_label.leftPx);
}

void SliderModel::LabelMouseMove(int button, double labelX) {
  if (button != 0) MouseMove(button, labelX / kLabelUnitsPerPixel + m_label.leftPx);
}

void SliderModel::LoadProperties(const PropertyBag& bag) {
  m_props.BarStyle = bag.ReadInt32(kStyleKey, 2);
  m_props.BarCurrentValue = bag.ReadInt32(kValueKey, 0);
  m_props.BarCVMax = bag.ReadInt16(kMaxKey, 32767);
  m_props.BarCVMin = bag.ReadInt16(kMinKey, 0);
  m_props.BarAppearance = bag.ReadInt32(kAppearanceKey, 2);
  m_props.BarSmallChange = bag.ReadInt16(kSmallChangeKey, 1);
  m_props.BarBigChange = bag.ReadInt16(kBigChangeKey, 5);
  m_props.BarPreviousValue = bag.ReadInt16(kPreviousKey, 0);
  m_props.BarShowButtons = bag.ReadInt32(kButtonsKey, kBooleanTrue);
  const int32_t colour = bag.ReadInt32(kCustomColorKey, 0xE0E0E0);
  // A colour out of range leaves the current one in place rather than taking the default.
  if (IsValidColor(colour)) m_props.BarCustomColor = colour;
  m_props.BarReverseShade = bag.ReadInt32(kReverseShadeKey, 0);
  m_props.BarShowValue = bag.ReadInt32(kShowValueKey, 1);
  m_props.BarSlider = bag.ReadInt32(kSliderKey, 1);
}

// Each default must equal the one in LoadProperties: a value equal to its default is not written,
// so a mismatch would load back as a different value.
void SliderModel::SaveProperties(PropertyBag& bag) const {
  bag.WriteInt32(kStyleKey, m_props.BarStyle, 2);
  bag.WriteInt32(kValueKey, m_props.BarCurrentValue, 0);
  bag.WriteInt16(kMaxKey, m_props.BarCVMax, 32767);
  bag.WriteInt16(kMinKey, m_props.BarCVMin, 0);
  bag.WriteInt32(kAppearanceKey, m_props.BarAppearance, 2);
  bag.WriteInt16(kSmallChangeKey, m_props.BarSmallChange, 1);
  bag.WriteInt16(kBigChangeKey, m_props.BarBigChange, 5);
  bag.WriteInt16(kPreviousKey, m_props.BarPreviousValue, 0);
  bag.WriteInt32(kButtonsKey, m_props.BarShowButtons, kBooleanTrue);
  bag.WriteInt32(kCustomColorKey, m_props.BarCustomColor, 0xE0E0E0);
  bag.WriteInt32(kReverseShadeKey, m_props.BarReverseShade, 0);
  bag.WriteInt32(kShowValueKey, m_props.BarShowValue, 1);
  bag.WriteInt32(kSliderKey, m_props.BarSlider, 1);
}
