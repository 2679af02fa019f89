#include "base_file_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "base.h"
#include "event_pump.h"
#include "file_dialog.h"
#include "frm_channels.h"
#include "gauge_widget.h"
#include "message_boxes.h"
#include "slider_widget.h"

namespace {

const QString ChooserName = QStringLiteral("FrmChannels");

}  // namespace

void BaseFileHost::DrawFrame() { m_base.Plotter(); }

void BaseFileHost::ProcessPendingEvents() { m_base.Events().ProcessPendingEvents(); }

void BaseFileHost::Repaint() { m_base.repaint(); }

void BaseFileHost::SetProgressPercent(int percent) { m_base.Gauge1->SetProgressPercent(percent); }

void BaseFileHost::SetGaugeVisible(bool visible) { m_base.Gauge1->setVisible(visible); }

void BaseFileHost::SetSliceRateVisible(bool visible) { m_base.Sps->setVisible(visible); }

void BaseFileHost::SetSliceRateText(const std::string& text) {
  m_base.Sps->setText(QString::fromStdString(text));
}

char BaseFileHost::DecimalPoint() const {
  const char point = QLocale().decimalPoint().at(0).toLatin1();
  return point != 0 ? point : '.';
}

void BaseFileHost::SetFileCaption(const std::string& caption) {
  // "Cancel" is set before each file of a batch, which is where the next entry begins.
  if (caption == "Cancel") m_base.FileSources.NextEntry(m_base.State.SliceCount);
  m_base.CmdFile->setText(QString::fromStdString(caption));
}

void BaseFileHost::ShowAverageOnly() {
  m_base.ChkAvg->setChecked(true);
  m_base.ChkFree->setChecked(false);
}

bool BaseFileHost::IsStartEnabled() const { return m_base.StartButton->isEnabled(); }

void BaseFileHost::SetStartEnabled(bool enabled) { m_base.StartButton->setEnabled(enabled); }

void BaseFileHost::SetSelectionsEnabled(bool enabled) {
  for (QComboBox* list : {m_base.CmbWindowType, m_base.CmbWindowSize, m_base.CmbSampleRate})
    list->setEnabled(enabled);
}

std::string BaseFileHost::WindowTypeName() const {
  return m_base.CmbWindowType->currentText().toStdString();
}

int BaseFileHost::SelectedSampleRate() const { return m_base.CmbSampleRate->currentText().toInt(); }

void BaseFileHost::SelectSampleRate(int rate) {
  m_base.CmbSampleRate->setCurrentText(QString::number(rate));
  m_base.FileSources.Restarted();
}

std::string BaseFileHost::AskFileName() {
  const QString path = m_base.Services().fileDialog.AskOpen(&m_base);
  if (path.isEmpty()) return {};
  const std::string name = QFile::encodeName(path).toStdString();
  if (m_base.RefusedBeforeOpening(name)) return {};
  m_base.LastSource = SpectrumSource{{}, {}, AmplitudeScale::File};
  m_base.FileSources.Start({name});
  return name;
}

void BaseFileHost::AskStereoChannel() {
  ChannelChooser().Ask();
  int16_t& channel = m_base.State.Channel;
  channel = 3;
  for (;;) {
    ProcessPendingEvents();
    if (channel < 3) return;
    // The question waits for a person; a pause between passes keeps the wait off the CPU.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void BaseFileHost::ShowWarning(const std::string& text, const std::string& title) {
  m_base.Services().messages.Show(text, title, MessageIcon::Exclamation);
}

void BaseFileHost::FocusSlider() { m_base.Slider->setFocus(); }

FrmChannels& BaseFileHost::ChannelChooser() {
  auto* chooser = m_base.findChild<FrmChannels*>(ChooserName, Qt::FindDirectChildrenOnly);
  if (chooser == nullptr) chooser = new FrmChannels(m_base.State.Channel, &m_base, m_base.Slider);
  return *chooser;
}
