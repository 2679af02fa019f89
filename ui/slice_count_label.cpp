/*
 * Paints a label of decimal digits from one kept layout per digit, and leaves other cases to
 * QLabel. paintEvent first asks DrawsFromDigits, which joins a check of the label's present
 * settings and text with a costlier test of the font, whose result is kept. DigitLine fills the
 * layouts on demand for both the test and the painting. A font or style change drops layouts and
 * result together, since both hold for one font.
 */
#include "slice_count_label.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>

bool SliceCountLabel::DrawsItself() const {
  // The default indent of -1 passes, because QLabel adds no indent then when the frame width is 0.
  if (alignment() != (Qt::AlignLeft | Qt::AlignVCenter) || frameWidth() != 0 || margin() != 0 ||
      indent() > 0 || layoutDirection() != Qt::LeftToRight || !isEnabled()) {
    return false;
  }
  const QString shown = text();
  return !shown.isEmpty() &&
         std::all_of(shown.begin(), shown.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

namespace {

// As QPainter::drawText lays out one line of text that does not wrap.
QTextLine LayOutLine(QTextLayout& layout) {
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Wide enough that a short text is not broken into a second line.
  line.setLineWidth(0x01000000);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  return line;
}

QChar Digit(int value) { return QChar(u'0' + value); }

}  // namespace

// The returned line is a handle into the kept layout, so it must not be used after changeEvent has
// reset that layout.
QTextLine SliceCountLabel::DigitLine(int digit) {
  std::unique_ptr<QTextLayout>& layout = m_digits[static_cast<size_t>(digit)];
  if (!layout) {
    layout = std::make_unique<QTextLayout>(QString(Digit(digit)), font(), this);
    LayOutLine(*layout);
  }
  return layout->lineAt(0);
}

bool SliceCountLabel::DigitsStandAlone() {
  if (m_digitsStandAlone) return *m_digitsStandAlone;
  m_digitsStandAlone = true;
  // Each ordered pair of digits once, in ten texts such as "3031323334353637383930".
  for (int first = 0; first <= 9 && *m_digitsStandAlone; ++first) {
    QString text;
    for (int second = 0; second <= 9; ++second) text += QString(Digit(first)) + Digit(second);
    QTextLayout layout(text, font(), this);
    const QList<QGlyphRun> runs = LayOutLine(layout).glyphRuns();
    // A ligature gives fewer glyphs than characters, and a font substituted for some digits gives
    // more than one run; either rules the font out.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != text.size()) {
      m_digitsStandAlone = false;
      break;
    }
    qreal x = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
      const QTextLine own = DigitLine(text[k].unicode() - u'0');
      // Compares glyph k of the pair text with the same digit laid out alone and shifted by the
      // advances before it. In "3031...", the second 3 (k = 2) must sit at advance(3) +
      // advance(0); kerning would move it.
      const QList<QGlyphRun> ownRuns = own.glyphRuns();
      if (ownRuns.size() != 1 || ownRuns[0].glyphIndexes().size() != 1 ||
          ownRuns[0].glyphIndexes()[0] != runs[0].glyphIndexes()[k] ||
          ownRuns[0].positions()[0] + QPointF(x, 0) != runs[0].positions()[k]) {
        m_digitsStandAlone = false;
        // Leaves the inner loop; the outer one then stops on its own condition.
        break;
      }
      x += own.horizontalAdvance();
    }
  }
  return *m_digitsStandAlone;
}

void SliceCountLabel::paintEvent(QPaintEvent* event) {
  if (!DrawsFromDigits()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
  const QRect area = contentsRect();
  // Each digit one advance after the one before, on the line drawText centres in the label by
  // its exact height (QTextLine::height rounds it up).
  qreal x = area.x();
  for (const QChar c : text()) {
    const QTextLine line = DigitLine(c.unicode() - u'0');
    const qreal lineHeight = line.ascent() + line.descent();
    line.draw(&painter, QPointF(x, area.y() + (area.height() - lineHeight) / 2));
    x += line.horizontalAdvance();
  }
}

void SliceCountLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    for (std::unique_ptr<QTextLayout>& layout : m_digits) layout.reset();
    m_digitsStandAlone.reset();
  }
  QLabel::changeEvent(event);
}
