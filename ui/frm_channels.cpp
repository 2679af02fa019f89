#include "frm_channels.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>

namespace {

constexpr double TwipsPerInch = 1440;
const QColor DialogGrey(0x80, 0x80, 0x80);

}  // namespace

QPoint ChannelsDialogTopLeft(const QRect& mainFrame, int dialogHeight) {
  if (mainFrame.top() > dialogHeight) return {mainFrame.left(), mainFrame.top() - dialogHeight};
  return {mainFrame.left(), mainFrame.top() + mainFrame.height()};
}

FrmChannels::FrmChannels(int16_t& channel, QWidget* mainWindow, QWidget* slider, double dotsPerInch)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_channel(channel),
      m_mainWindow(mainWindow),
      m_slider(slider),
      m_dotsPerInch(dotsPerInch > 0 ? dotsPerInch
                                    : QGuiApplication::primaryScreen()->logicalDotsPerInch()) {
  setWindowTitle(QStringLiteral("Kestrava Input"));
  setModal(false);
  // The twip layout needs the main window's narrow face, which a dialog window does not inherit.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(7);
  setFont(font);
  setFixedSize(Px(5775), Px(1050));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, DialogGrey);
  setPalette(palette);
  setAutoFillBackground(true);
  BuildControls();
}

int FrmChannels::Px(int twips) const {
  return static_cast<int>(std::nearbyint(twips * m_dotsPerInch / TwipsPerInch));
}

void FrmChannels::BuildControls() {
  const auto place = [this](QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
  };
  Label1 = new QLabel(
      QStringLiteral("This wave file is in stereo. Please select which channel to analyze:"), this);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(Label1, 330, 150, 3465, 435);
  OptCh1 = new QRadioButton(QStringLiteral("Channel 1 (Left)"), this);
  place(OptCh1, 360, 720, 1575, 195);
  OptCh1->setChecked(true);
  OptCh2 = new QRadioButton(QStringLiteral("Channel 2 (right)"), this);
  place(OptCh2, 2130, 720, 1695, 225);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  place(OKButton, 4410, 90, 1215, 375);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  place(CancelButton, 4410, 570, 1215, 375);
  connect(OKButton, &QPushButton::clicked, this, [this] { Answer(OptCh2->isChecked() ? 2 : 1); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { Answer(0); });
}

void FrmChannels::Ask() {
  show();
  if (!m_placed && m_mainWindow != nullptr) {
    // The frame's height is known once the dialog has been shown.
    move(ChannelsDialogTopLeft(m_mainWindow->frameGeometry(), frameGeometry().height()));
    m_placed = true;
  }
  repaint();
}

void FrmChannels::reject() { Answer(0); }

void FrmChannels::closeEvent(QCloseEvent* event) {
  event->ignore();
  Answer(0);
}

void FrmChannels::Answer(int16_t channel) {
  m_channel = channel;
  hide();
  if (m_mainWindow != nullptr) m_mainWindow->setFocus();
  if (m_slider != nullptr) m_slider->setFocus();
}
