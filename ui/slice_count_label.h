#pragma once
// The slice count on the plot: a QLabel that draws a count of decimal digits from glyphs laid
// out once per digit, instead of shaping the new text at every slice. The pixels are those the
// plain label draws (left-aligned, centred vertically, no frame), as long as the font sets each
// digit beside any other unchanged and one advance on (no kerning, no ligature); any other
// text, setting or font is drawn by QLabel itself.
#include <QLabel>
#include <QTextLayout>
#include <array>
#include <memory>
#include <optional>

class SliceCountLabel : public QLabel {
 public:
  explicit SliceCountLabel(QWidget* parent = nullptr) : QLabel(parent) {}

  // Whether it draws its text now from the digits laid out once, rather than QLabel.
  bool DrawsFromDigits() { return DrawsItself() && DigitsStandAlone(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool DrawsItself() const;
  QTextLine DigitLine(int digit);
  bool DigitsStandAlone();  // checked once per font

  // One single-line layout per digit in the label's font, made when first drawn.
  std::array<std::unique_ptr<QTextLayout>, 10> m_digits;
  std::optional<bool> m_digitsStandAlone;
};
