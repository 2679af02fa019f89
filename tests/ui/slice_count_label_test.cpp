// The slice count draws its digits from glyphs laid out once, pixel for pixel as the plain
// label draws the same text, also over a plot that shows through it.
#include "slice_count_label.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include "faces.h"

namespace {

// A widget rendered over a pattern of coloured stripes, as the plot shows through the label.
QImage OverStripes(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      image.setPixel(x, y, (x / 3 + y) % 4 == 0 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    }
  }
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Every ordered pair of digits sits side by side in one of the first ten texts.
std::vector<QString> CountTexts() {
  std::vector<QString> texts;
  for (int first = 0; first <= 9; ++first) {
    QString text;
    for (int second = 0; second <= 9; ++second)
      text += QString::number(first) + QString::number(second);
    texts.push_back(text);
  }
  for (const char* count : {"1", "7", "42", "1000", "99999", "123456"}) texts.push_back(count);
  return texts;
}

TEST(SliceCountLabel, DrawsEveryDigitAsThePlainLabelDoes) {
  for (const double dpi : {96.0, 144.0}) {
    SliceCountLabel count;
    QLabel plain;
    for (QLabel* label : {static_cast<QLabel*>(&count), &plain}) {
      label->setFont(WidgetFont(SmallLabelFace, dpi));
      label->setFixedSize(400, 17);
    }
    for (const QString& text : CountTexts()) {
      count.setText(text);
      plain.setText(text);
      ASSERT_TRUE(count.DrawsFromDigits()) << text.toStdString() << " at " << dpi;
      ASSERT_EQ(OverStripes(count), OverStripes(plain)) << text.toStdString() << " at " << dpi;
    }
  }
}

// Texts it does not draw itself, and a label that is not the plain one, are QLabel's to draw.
TEST(SliceCountLabel, LeavesOtherTextsAndSettingsToTheLabel) {
  SliceCountLabel count;
  QLabel plain;
  const auto set = [&](auto&& apply) {
    apply(static_cast<QLabel&>(count));
    apply(plain);
  };
  set([](QLabel& label) { label.setFixedSize(120, 20); });
  for (const QString& text : {QStringLiteral("-12"), QStringLiteral("1 234"), QString()}) {
    set([&](QLabel& label) { label.setText(text); });
    EXPECT_FALSE(count.DrawsFromDigits()) << text.toStdString();
    EXPECT_EQ(OverStripes(count), OverStripes(plain)) << text.toStdString();
  }
  set([](QLabel& label) { label.setText(QStringLiteral("305")); });
  set([](QLabel& label) { label.setAlignment(Qt::AlignRight | Qt::AlignVCenter); });
  EXPECT_FALSE(count.DrawsFromDigits());
  EXPECT_EQ(OverStripes(count), OverStripes(plain)) << "right-aligned";
  set([](QLabel& label) { label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); });
  set([](QLabel& label) { label.setEnabled(false); });
  EXPECT_FALSE(count.DrawsFromDigits());
  EXPECT_EQ(OverStripes(count), OverStripes(plain)) << "disabled";
  set([](QLabel& label) { label.setEnabled(true); });
  set([](QLabel& label) { label.setFont(WidgetFont(SmallLabelFace, 144)); });
  EXPECT_TRUE(count.DrawsFromDigits());
  EXPECT_EQ(OverStripes(count), OverStripes(plain)) << "after a change of font";
}

}  // namespace
