#include "base_options_host.h"

#include <QLabel>

#include "axes.h"
#include "base.h"
#include "filled_shape.h"
#include "slider_widget.h"
#include "surface_view.h"

namespace {

void SetTextColour(QLabel* label, uint32_t bgr) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorFromBgr(bgr));
  label->setPalette(palette);
}

}  // namespace

AnalyzerState& BaseOptionsHost::State() { return m_base.State; }

void BaseOptionsHost::ChkOnTop() { m_base.ChkOnTop(); }

void BaseOptionsHost::SetGridStyle(LineStyle style) { m_base.Grid.SetLineStyle(style); }

void BaseOptionsHost::SetFreeLabelColor(uint32_t bgr) { SetTextColour(m_base.LblYFree, bgr); }

void BaseOptionsHost::SetAvgLabelColor(uint32_t bgr) { SetTextColour(m_base.LblYAvg, bgr); }

void BaseOptionsHost::RedrawAll() {
  XLabelwrite(m_base.State, m_base.Plot);
  YLabelwrite(m_base.State, m_base.Plot, m_base.Slider->BarCurrentValue());
  m_base.AxisLabelView->update();
  m_base.Plotter();
}

void BaseOptionsHost::FocusMainWindow() {
  m_base.activateWindow();
  m_base.setFocus();
}
