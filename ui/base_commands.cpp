// The main window's options, capture, about and cursor-readout commands and its stay-on-top.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <ctime>

#include "base.h"
#include "capture.h"
#include "capture_data.h"
#include "capture_folder.h"
#include "clipboard.h"
#include "cursor_readout.h"
#include "frm_about.h"
#include "frm_options.h"
#include "message_boxes.h"
#include "staytop.h"
#include "surface_view.h"
#include "system_info.h"

namespace {

PlotButton ToPlotButton(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return PlotButton::Left;
  if (button == Qt::MiddleButton) return PlotButton::Middle;
  return PlotButton::Right;
}

// The marker text starts one line under the "Slices:" label's top.
constexpr int MarkerTextDropPx = 12;

const QString CaptureFolderNoteName = QStringLiteral("CaptureFolderNote");
constexpr int CaptureFolderNoteMs = 10000;

}  // namespace

void Base::OnCmdOptionsClick() { OptionsForm->Present(frameGeometry(), geometry(), State); }

SpectrumSource Base::CaptureSource() const {
  SpectrumSource source = LastSource;
  if (source.scale == AmplitudeScale::File) source.files = FileSources.Files(State.SliceCount);
  return source;
}

void Base::OnCmdCaptureClick() {
  Picture.ComposeCapture(State);
  const std::string csv = CaptureCsv(State, CmbWindowType->currentText().toStdString(),
                                     CaptureSource(), std::time(nullptr));
  if (State.bitcopy) {
    const CaptureFolderChoice where = ChooseCaptureFolder(
        CaptureFolder.isEmpty() ? QCoreApplication::applicationDirPath() : CaptureFolder,
        PicturesFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
            : PicturesFolder);
    if (SaveCapture(ClipBuff, csv, where.folder, m_platform.messages) && where.isFallback)
      TellCaptureFolderOnce(where.folder);
  } else {
    CopyPicAndDataToClipboard(ClipBuff, csv, m_platform.clipboard);
  }
  setFocus();
}

void Base::TellCaptureFolderOnce(const QString& folder) {
  if (ScopeView->findChild<QLabel*>(CaptureFolderNoteName) != nullptr) return;
  // A line at the foot of the plot, for a while: the captures did not go where they used to.
  auto* note = new QLabel(
      QStringLiteral("Captures are saved in ") + QDir::toNativeSeparators(folder), ScopeView);
  note->setObjectName(CaptureFolderNoteName);
  note->setFont(LblAvgnam->font());
  note->adjustSize();
  note->move(LblAvgnam->height() / 2, ScopeView->height() - note->height() - 2);
  note->show();
  QTimer::singleShot(CaptureFolderNoteMs, note, &QLabel::hide);
}

void Base::OnCmdAboutClick() {
  State.holdontop = State.ontop;
  State.ontop = false;
  ChkOnTop();
  {
    NoRegistry registry;
    QtProgramLauncher launcher;
    SystemInfoServices systemInfo{registry, launcher, m_platform.messages,
                                  qEnvironmentVariable("PATH")};
    frmAbout about(systemInfo, this);
    // OK, Enter, Esc and the frame's close box all end here.
    about.exec();
  }
  State.ontop = State.holdontop;
  ChkOnTop();
  setFocus();
}

void Base::OnScopeMousePressed(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int) {
  PressOnPlot(Plot, State, ToPlotButton(button), x, LblAvgnam->pos() + QPoint(0, MarkerTextDropPx));
  ScopeView->update();
}

void Base::OnScopeMouseMoved(Qt::MouseButtons, Qt::KeyboardModifiers modifiers, int x, int) {
  if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
  const std::optional<ReadoutTexts> texts = LiveReadout(State, x);
  if (!texts) return;
  const std::pair<QLabel*, const QString&> values[] = {
      {xPos, texts->frequency}, {AyPos, texts->average}, {yPos, texts->freeRun}};
  for (const auto& [label, text] : values) {
    label->setText(text);
    label->setToolTip(ReadoutToolTip(text));
  }
}

bool Base::ChkOnTop() {
  const bool ok = SetStayOnTop(State.ontop ? 1 : 0, this);
  if (!ok) m_platform.messages.Show("Positioning Error", "Program Error", MessageIcon::Stop);
  return ok;
}
