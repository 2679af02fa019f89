/*
 * Connects a slider model to Qt: mouse positions are converted to the model's units and passed in,
 * and the model's callbacks bring the results back. A refresh updates the value label at once and
 * schedules a repaint, in which the model's surface is stretched over the widget. Presses and
 * moves over the label reach the model separately, through an event filter.
 */
#include "slider_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Value label units per pixel, as the model expects them.
constexpr double kLabelUnitsPerPixel = 15;

// Buttons other than left and right are dropped, so a middle press gives 0.
int ButtonMask(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? slider::kLeftButton : 0) |
         (buttons & Qt::RightButton ? slider::kRightButton : 0);
}

// Red sits in the low byte, so 0x0000FF gives pure red.
QColor ToQColor(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

SliderWidget::SliderWidget(RandomSource& random, QWidget* parent)
    : QWidget(parent), m_model(random), m_txtValue(new QLabel(this)) {
  m_txtValue->setObjectName("txt_Value");
  QFont font = m_txtValue->font();
  font.setPixelSize(10);
  m_txtValue->setFont(font);
  m_txtValue->hide();
  m_txtValue->installEventFilter(this);
  // The callbacks are in place before Resize below, so the model can already use them there.
  m_model.OnClick = [this] { emit Click(); };
  m_model.OnRefresh = [this] {
    ShowLabel();
    update();
  };
  m_model.Resize(width(), height());
}

void SliderWidget::LoadProperties(const PropertyBag& bag) {
  m_model.LoadProperties(bag);
  m_model.PaintBar();
}

// With a width of 200 and an extent of 100, pixel 50 becomes 25. A width of zero passes x through,
// which avoids dividing by it.
double SliderWidget::ToUnits(double xPx) const {
  return width() > 0 ? xPx * m_model.Extent() / width() : xPx;
}

void SliderWidget::ShowLabel() {
  const ValueLabel& label = m_model.Label();
  const double scale = m_model.Extent() > 0 ? width() / m_model.Extent() : 1.0;
  // Only the left edge is scaled, by the inverse of ToUnits; the label's size stays fixed in
  // pixels.
  m_txtValue->setGeometry(static_cast<int>(std::lround(label.leftPx * scale)), 0,
                          ValueLabel::kWidthPx, ValueLabel::kHeightPx);
  m_txtValue->setAlignment((label.rightJustified ? Qt::AlignRight : Qt::AlignLeft) |
                           Qt::AlignVCenter);
  QPalette palette = m_txtValue->palette();
  palette.setColor(QPalette::WindowText, ToQColor(label.color));
  m_txtValue->setPalette(palette);
  m_txtValue->setText(label.text);
  m_txtValue->setVisible(label.visible);
}

void SliderWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(rect(), m_model.BarSurface().Image());
}

void SliderWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_model.Resize(width(), height());
}

void SliderWidget::mousePressEvent(QMouseEvent* event) {
  m_model.MouseDown(ButtonMask(event->button()), ToUnits(event->position().x()));
}

void SliderWidget::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no button of its own, so the buttons held down are read instead.
  m_model.MouseMove(ButtonMask(event->buttons()), ToUnits(event->position().x()));
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event) {
  m_model.MouseUp(ButtonMask(event->button()), ToUnits(event->position().x()));
}

bool SliderWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_txtValue) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      m_model.LabelMouseDown(ButtonMask(mouse->button()),
                             mouse->position().x() * kLabelUnitsPerPixel);
      // Returning true ends Qt's handling of the event, so the press does not also arrive at
      // mousePressEvent in widget coordinates.
      return true;
    }
    if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      m_model.LabelMouseMove(ButtonMask(mouse->buttons()),
                             mouse->position().x() * kLabelUnitsPerPixel);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
