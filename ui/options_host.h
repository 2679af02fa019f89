#pragma once
// What the options dialog changes in the main window when its choices are applied.
#include <cstdint>

#include "analyzer_state.h"
#include "surface.h"

class OptionsHost {
 public:
  virtual ~OptionsHost() = default;
  // The stored choices: ontop, bitcopy, FreeColor, AvgColor.
  virtual AnalyzerState& State() = 0;
  // Applies State().ontop to the main window (reports its own failure).
  virtual void ChkOnTop() = 0;
  virtual void SetGridStyle(LineStyle style) = 0;
  // Text colours of the two "Y" labels of the position readout, 0x00BBGGRR.
  virtual void SetFreeLabelColor(uint32_t bgr) = 0;
  virtual void SetAvgLabelColor(uint32_t bgr) = 0;
  // Both axes, then a frame of the plot with the new colours and grid style.
  virtual void RedrawAll() = 0;
  virtual void FocusMainWindow() = 0;
};
