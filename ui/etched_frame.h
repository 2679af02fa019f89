#pragma once
// A frame drawn as on classic grey dialogs: an etched rectangle (a dark line with a light line
// inside it) and an optional caption that interrupts the top edge at the left.
#include <QGroupBox>

class EtchedFrame : public QGroupBox {
  Q_OBJECT

 public:
  explicit EtchedFrame(const QString& caption, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
