#include "filled_shape.h"

#include <QPainter>

QColor ColorFromBgr(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

FilledShape::FilledShape(uint32_t fillBgr, QWidget* parent) : QWidget(parent), m_fillBgr(fillBgr) {}

void FilledShape::SetFillColor(uint32_t bgr) {
  if (bgr == m_fillBgr) return;
  m_fillBgr = bgr;
  update();
}

void FilledShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorFromBgr(m_fillBgr));
}
