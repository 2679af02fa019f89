#pragma once
// The stereo question: which channel of a two-channel file to analyse. Modeless; created once
// and then only hidden, so it keeps its place and the previous answer preselected.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

// Top left of the dialog on the screen: at the main window's left edge, directly above it when
// the main window's top is greater than the dialog's height, else directly below it.
QPoint ChannelsDialogTopLeft(const QRect& mainFrame, int dialogHeight);

class FrmChannels : public QDialog {
  Q_OBJECT

 public:
  // Answers go into channel: 1 left, 2 right, 0 cancelled (also when the dialog is closed
  // through its frame or with Escape). After an answer the focus goes to mainWindow, then to
  // slider. Positions and sizes are in twips, converted at dotsPerInch (0: the screen's).
  FrmChannels(int16_t& channel, QWidget* mainWindow, QWidget* slider, double dotsPerInch = 0);

  // Shows the question and repaints it; the first showing places it beside the main window.
  void Ask();

  QLabel* Label1;
  QRadioButton* OptCh1;
  QRadioButton* OptCh2;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int Px(int twips) const;
  void BuildControls();
  void Answer(int16_t channel);

  int16_t& m_channel;
  QWidget* m_mainWindow;
  QWidget* m_slider;
  double m_dotsPerInch;
  bool m_placed = false;
};
