#pragma once
// The options dialog: trace colours, grid style, capture target and stay-on-top. Created
// hidden once and kept; its controls keep their state between showings. The three lists are
// filled by the main window (TraceColors twice, GridStyleNames once).
#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <memory>

#include "analyzer_state.h"
#include "options_host.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Top left of the dialog on the screen: at the main window's left edge, directly above it when
// the main window's top is greater than the dialog's height, otherwise directly below it.
QPoint OptionsDialogTopLeft(const QRect& mainFrame, int dialogHeight);
// The dialog's outer height: its frame's when the window manager has told it (frameHeight
// above clientHeight), else the client height with a stand-in frame's top and bottom.
int DialogFrameHeight(int clientHeight, int frameHeight, const QMargins& standInFrame);

class FrmOptions : public QDialog {
  Q_OBJECT

 public:
  explicit FrmOptions(QWidget* parent = nullptr);

  // The host receives the applied choices; without one, Apply changes nothing.
  void SetHost(std::unique_ptr<OptionsHost> host) { m_host = std::move(host); }

  // The Options command: place beside the main window (its frame and its client area on the
  // screen), preset the check box, both colour lists and the capture choice from the stored
  // values, show modeless. The grid list is not preset: it keeps its last selection, also a
  // cancelled one. A window manager frames the dialog only after it is shown; until then the
  // main window's frame stands in for its own, and once its own is known it is placed again.
  void Present(const QRect& mainFrame, const QRect& mainClient, const AnalyzerState& stored);

  // OK and Apply: store the choices in the host, apply stay-on-top, grid style and colours,
  // and redraw.
  void ApplyOptions();

  QGroupBox* FraCapture;
  QRadioButton* OptClip;
  QRadioButton* OptBit;
  QLabel* LblNote;
  QGroupBox* FraVisuals;
  QLabel* LblFreeColor;
  QComboBox* CmbFreeColor;
  QLabel* LblAvgColor;
  QComboBox* CmbAvgColor;
  QLabel* LblGrid;
  QComboBox* CmbGrid;
  QCheckBox* ChkOnTop;
  QPushButton* OKButton;
  QPushButton* CmdApply;
  QPushButton* CancelButton;

 protected:
  bool event(QEvent* event) override;

 private:
  void Place();
  void BuildControls();
  void ConnectControls();
  void OnColorListChanged();
  void OnOk();

  std::unique_ptr<OptionsHost> m_host;
  QRect m_mainFrame;
  QMargins m_mainMargins;
  bool m_awaitingFrame = false;  // shown, and placed with the stand-in frame
};
