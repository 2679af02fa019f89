#pragma once
// A borderless rectangle filled with one colour: the indicator beside Start, the backing of the
// position readout and the engraved separator lines. Colours are 0x00BBGGRR.
#include <QWidget>
#include <cstdint>

class FilledShape : public QWidget {
  Q_OBJECT

 public:
  explicit FilledShape(uint32_t fillBgr, QWidget* parent = nullptr);
  void SetFillColor(uint32_t bgr);
  uint32_t FillColor() const { return m_fillBgr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t m_fillBgr;
};

// 0x00BBGGRR as a Qt colour.
QColor ColorFromBgr(uint32_t bgr);
