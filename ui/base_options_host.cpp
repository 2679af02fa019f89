#include "base_options_host.h"

#include <QLabel>

#include "axes.h"
#include "base.h"
#include "filled_shape.h"
#include "slider_widget.h"
#include "surface_view.h"

namespace {

void SetTextColor(QLabel* label, uint32_t bgr) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorFromBgr(bgr));
  label->setPalette(palette);
}

}  // namespace

BaseOptionsHost::BaseOptionsHost(Base& base) : m_base(base), m_ui(base.Ui()) {}

AnalyzerState& BaseOptionsHost::State() { return m_base.State(); }

void BaseOptionsHost::ChkOnTop() { m_base.ChkOnTop(); }

void BaseOptionsHost::SetGridStyle(LineStyle style) { m_base.Picture().Grid.SetLineStyle(style); }

void BaseOptionsHost::SetFreeLabelColor(uint32_t bgr) { SetTextColor(m_ui.LblYFree, bgr); }

void BaseOptionsHost::SetAvgLabelColor(uint32_t bgr) { SetTextColor(m_ui.LblYAvg, bgr); }

void BaseOptionsHost::RedrawAll() {
  XLabelwrite(m_base.State(), m_base.Picture().Plot);
  YLabelwrite(m_base.State(), m_base.Picture().Plot, m_ui.Slider->BarCurrentValue());
  m_ui.AxisLabelView->update();
  m_base.Plotter();
}

void BaseOptionsHost::FocusMainWindow() {
  m_base.activateWindow();
  m_base.setFocus();
}
