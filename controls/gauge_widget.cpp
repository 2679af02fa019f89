/*
 * Shows the gauge model as two child widgets, converting its twips to pixels. Changes go to the
 * model, whose layout callback brings control back to ApplyLayout to place and colour both
 * children. The widget's pixel size flows the other way, through SyncSize, and has to reach the
 * model before a progress value does, because a model resize resets the bar.
 */
#include "gauge_widget.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <cmath>

namespace {

int16_t ScreenTwipsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  // There are 1440 twips to an inch, so 96 dpi gives 15 and 144 dpi gives 10; other densities
  // round to a whole number.
  return static_cast<int16_t>(std::nearbyint(1440.0 / dpi));
}

void SetBackground(QWidget* widget, uint32_t bgr) {
  QPalette palette = widget->palette();
  // The lowest byte is red, so 0xFF0000 comes out as pure blue.
  palette.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
  widget->setPalette(palette);
}

}  // namespace

GaugeWidget::GaugeWidget(QWidget* parent)
    : QWidget(parent),
      m_model(ScreenTwipsPerPixel()),
      m_lblContainer(new QLabel(this)),
      m_fInside(new QFrame(this)) {
  setObjectName("Gauge");
  m_lblContainer->setObjectName("lblContainer");
  m_lblContainer->setFrameStyle(QFrame::Box | QFrame::Plain);
  m_lblContainer->setLineWidth(1);
  // Without this a child widget would not paint the palette colour that SetBackground gives it.
  m_lblContainer->setAutoFillBackground(true);
  m_fInside->setObjectName("fInside");
  m_fInside->setFrameStyle(QFrame::NoFrame);
  m_fInside->setAutoFillBackground(true);
  // The bar lies within the trough's area and would be hidden if it were stacked below.
  m_fInside->raise();
  m_model.OnReport = [this](const QString& key) {
    if (OnReport) OnReport(key);
  };
  m_model.OnLayoutChanged = [this] { ApplyLayout(); };
  resize(ToPixels(m_model.InnerWidth()), ToPixels(m_model.InnerHeight()));
  // The model laid itself out in its own constructor, before the callback was attached, so the
  // first placement is made by hand.
  ApplyLayout();
}

int GaugeWidget::ToPixels(double twips) const {
  return static_cast<int>(std::nearbyint(twips / m_model.TwipsPerPixel()));
}

void GaugeWidget::ApplyLayout() {
  const auto place = [this](QWidget* child, const TwipsRect& r) {
    child->setGeometry(ToPixels(r.left), ToPixels(r.top), ToPixels(r.width), ToPixels(r.height));
  };
  place(m_lblContainer, m_model.Container());
  place(m_fInside, m_model.Inside());
  SetBackground(m_lblContainer, m_model.ContainerColor());
  SetBackground(m_fInside, m_model.InsideColor());
}

void GaugeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SyncSize();
}

void GaugeWidget::SyncSize() {
  // A hidden widget gets its resize event only when shown, after the host may already have
  // written the progress; the model therefore follows the size whenever it is needed, once.
  const double t = m_model.TwipsPerPixel();
  const double w = width() * t;
  const double h = height() * t;
  // At 15 twips a pixel the initial height of 250 becomes 17 pixels, which reads back as 255, so
  // the first sync resizes the model. Later calls at the same size change nothing and keep the
  // bar's width.
  if (w != m_model.InnerWidth() || h != m_model.InnerHeight()) m_model.Resize(w, h);
}

int32_t GaugeWidget::ProgressPercent() const { return m_model.ProgressPercent(); }
void GaugeWidget::SetProgressPercent(int32_t p) {
  // Syncing afterwards would put the bar back to half the trough and lose the progress just set.
  SyncSize();
  m_model.SetProgressPercent(p);
}
uint32_t GaugeWidget::ColorDark() const { return m_model.ColorDark(); }
void GaugeWidget::SetColorDark(uint32_t bgr) { m_model.SetColorDark(bgr); }
uint32_t GaugeWidget::ColorLight() const { return m_model.ColorLight(); }
void GaugeWidget::SetColorLight(uint32_t bgr) { m_model.SetColorLight(bgr); }
void GaugeWidget::SetProgress(int32_t percent) {
  SyncSize();
  m_model.SetProgress(percent);
}
void GaugeWidget::ReadProperties(const PropertyBag& bag) { m_model.ReadProperties(bag); }
void GaugeWidget::WriteProperties(PropertyBag& bag) const { m_model.WriteProperties(bag); }
