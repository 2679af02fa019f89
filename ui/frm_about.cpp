#include "frm_about.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "filled_shape.h"
#include "version.h"

namespace {

constexpr char AppTitle[] = "Kestrava";
constexpr uint32_t BackGrey = 0x808080;

// A small window with a title bar and three coloured shapes in it.
QPixmap AboutIcon() {
  QPixmap icon(32, 32);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(1, 3, 29, 26);
  painter.fillRect(2, 4, 28, 5, QColor(0, 0, 128));
  painter.setBrush(QColor(255, 0, 0));
  painter.drawEllipse(4, 12, 9, 9);
  painter.setBrush(QColor(0, 160, 0));
  painter.drawRect(15, 18, 11, 8);
  painter.setBrush(QColor(255, 200, 0));
  painter.drawPolygon(QPolygon({QPoint(20, 11), QPoint(27, 17), QPoint(14, 17)}));
  return icon;
}

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

QString VersionText(int major, int minor) {
  return "Version " + QString::number(major) + "." + QString::number(minor);
}

frmAbout::frmAbout(SystemInfoServices& systemInfo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_systemInfo(systemInfo) {
  setFixedSize(376, 278);
  QFont font = this->font();
  font.setPointSizeF(8);
  setFont(font);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorFromBgr(BackGrey));
  setPalette(palette);
  BuildControls();
  setWindowTitle(QString("About ") + AppTitle);
  lblVersion->setText(VersionText(VersionMajor, VersionMinor));
  lblTitle->setText(AppTitle);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(m_systemInfo); });
}

void frmAbout::BuildControls() {
  picIcon = new QLabel(this);
  picIcon->setGeometry(16, 16, 36, 36);
  picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picIcon->setAlignment(Qt::AlignCenter);
  picIcon->setPixmap(AboutIcon());
  lblTitle = AddLabel(this, "", {68, 16, 259, 14});
  lblVersion = AddLabel(this, "", {68, 54, 259, 15});
  lblAuthor = AddLabel(this, "Written by the Kestrava developers.", {20, 78, 309, 29});
  lblFftCredit = AddLabel(this,
                          "The spectra are computed with FFTW, the Fastest Fourier Transform "
                          "in the West, a free C library for discrete Fourier transforms.",
                          {18, 118, 339, 43});
  lblFftSource = AddLabel(this, "FFTW is published at https://www.fftw.org/", {18, 168, 339, 29});
  // Engraved separator: a white line over a dark grey one.
  (new FilledShape(0x404040, this))->setGeometry(8, 208, 360, 1);
  (new FilledShape(0xFFFFFF, this))->setGeometry(8, 209, 360, 2);
  lblDisclaimer = AddLabel(this,
                           "Performance: With an FFT window size of 1024, and Freerun mode off, "
                           "expect about 16 slices/sec on a Pentium II 400.",
                           {18, 222, 258, 41});
  cmdOK = new QPushButton("OK", this);
  cmdOK->setGeometry(285, 216, 84, 23);
  cmdOK->setDefault(true);
  cmdSysInfo = new QPushButton("&System Info...", this);
  cmdSysInfo->setGeometry(286, 248, 83, 23);
  cmdSysInfo->setAutoDefault(false);
}

void frmAbout::showEvent(QShowEvent* event) {
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}
