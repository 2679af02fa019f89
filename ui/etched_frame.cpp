#include "etched_frame.h"

#include <QPainter>

namespace {

const QColor EtchDark(0x40, 0x40, 0x40);
const QColor EtchLight(0xE0, 0xE0, 0xE0);
constexpr int CaptionLeftPx = 6;

}  // namespace

EtchedFrame::EtchedFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void EtchedFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // With a caption the top edge runs through the middle of its line.
  const int top = title().isEmpty() ? 0 : metrics.height() / 2;
  const QRect outer(0, top, width() - 2, height() - top - 2);
  painter.setPen(EtchDark);
  painter.drawRect(outer);
  painter.setPen(EtchLight);
  painter.drawRect(outer.translated(1, 1));
  if (title().isEmpty()) return;
  const QRect caption(CaptionLeftPx, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}
