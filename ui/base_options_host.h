#pragma once
// The main window as the options dialog sees it.
#include "options_host.h"

class Base;
struct BaseUi;

class BaseOptionsHost : public OptionsHost {
 public:
  explicit BaseOptionsHost(Base& base);
  AnalyzerState& State() override;
  void ChkOnTop() override;
  void SetGridStyle(LineStyle style) override;
  void SetFreeLabelColor(uint32_t bgr) override;
  void SetAvgLabelColor(uint32_t bgr) override;
  // Draws the axes over the previous ones (AxisLabel is not cleared), then a frame.
  void RedrawAll() override;
  void FocusMainWindow() override;

 private:
  Base& m_base;
  const BaseUi& m_ui;
};
