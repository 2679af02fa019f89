#pragma once
// Painting of the slider, column by column with vertical lines on its surface, never
// clearing it first: what a paint leaves out keeps its earlier pixels.
//
// Geometry in pixels across: left arrow 0..9, bar background 10..L+10, right arrow
// L+10..L+19, L = BarLength; a column position with a fraction goes to the nearest column,
// halves up. Rows are in 14 units over the surface height, mapped to
// pixels as nearest(y * heightPx / 14). Colours are 0x00BBGGRR. A statement that fails on
// numbers (an empty range, a channel outside 0..255) is skipped and painting goes on.
#include <QString>
#include <cstdint>

#include "surface.h"

struct SliderProperties {
  int32_t BarStyle = 0;
  int32_t BarCurrentValue = 0;
  int16_t BarCVMax = 0;
  int16_t BarCVMin = 0;
  int32_t BarAppearance = 0;
  int16_t BarSmallChange = 0;
  int16_t BarBigChange = 0;
  int16_t BarPreviousValue = 0;
  int32_t BarShowButtons = 0;
  int32_t BarReverseShade = 0;
  int32_t BarShowValue = 0;
  int32_t BarSlider = 0;
  int32_t BarCustomColor = 0;
};

struct SliderState {
  int32_t BarLength = 0;
  int16_t ThumbX = 0;  // the thumb's centre column, from the latest paint
  float PixelsPerUnit = 0;
  uint8_t PressState = 0;  // 0 idle, 1 left arrow held, 2 right arrow held, 3 dragging
};

// The value label, 38 x 13 pixels with no background of its own.
struct ValueLabel {
  static constexpr int kWidthPx = 38;
  static constexpr int kHeightPx = 13;
  int leftPx = 0;
  bool rightJustified = false;
  uint32_t color = 0;
  QString text;
  bool visible = false;
};

// True when the red or the green channel is above 230; -1 (outside a surface) is light.
bool IsLightColor(int64_t colour);

class SliderPainter {
 public:
  // Writes ThumbX and PixelsPerUnit, the label, and with the filled-bar thumb sets
  // BarShowButtons to 0.
  void PaintBar(SliderProperties& props, SliderState& state, ValueLabel& label, Surface& surface);
  // Both arrow buttons in their released look.
  void PaintReleasedButtons(const SliderState& state, Surface& surface) const;

  float SegmentLength() const { return m_segmentLength; }
  float ShadeStep() const { return m_shadeStep; }

 private:
  struct Mix {
    uint8_t mode;
    uint8_t value;
  };
  void MixColour(int32_t k, Mix red, Mix green, Mix blue);
  void SetSegmentLength(double length);
  void Background();
  void BackgroundColumn(double x);
  void ColumnFromLeft(int32_t k, int j);
  void ColumnFromRight(int32_t k, int j);
  void Column(double x, int yTop, int yBottom, uint32_t bgr);
  void ComputeThumb();
  void PlaceLabel();
  void Thumb();
  void FilledBar();
  void Border();
  void Buttons();
  int Row(int yUnits) const;

  // The paint state, kept from paint to paint.
  float m_segmentLength = 0;
  float m_shadeStep = 0;
  uint8_t m_work[3] = {0, 0, 0};

  // Valid only during PaintBar.
  SliderProperties* m_props = nullptr;
  SliderState* m_state = nullptr;
  ValueLabel* m_label = nullptr;
  Surface* m_surface = nullptr;
};
