#include "window_live_host.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "base.h"
#include "event_pump.h"
#include "filled_shape.h"
#include "message_boxes.h"

namespace {

constexpr uint32_t LedStopped = 0x000080;
constexpr uint32_t LedRunning = 0x0000FF;

}  // namespace

void ShowLiveLook(Base& window, bool running) {
  window.StartButton->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
  window.OnLED->SetFillColor(running ? LedRunning : LedStopped);
  for (QWidget* control :
       {static_cast<QWidget*>(window.DevicesBox), static_cast<QWidget*>(window.CmdFile),
        static_cast<QWidget*>(window.CmbSampleRate), static_cast<QWidget*>(window.CmbWindowSize),
        static_cast<QWidget*>(window.CmbWindowType)}) {
    control->setEnabled(!running);
  }
}

void WindowLiveHost::DrawFrame() { m_window.Plotter(); }

void WindowLiveHost::PumpEvents() { m_window.Events().ProcessPendingEvents(); }

void WindowLiveHost::WaitForEvents(std::chrono::nanoseconds until) {
  using Clock = std::chrono::steady_clock;
  m_window.Events().WaitForEvents(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(until)));
}

void WindowLiveHost::Wake() { m_window.Events().WakeUp(); }

void WindowLiveHost::HideSliceRate() { m_window.Sps->hide(); }

void WindowLiveHost::ShowSliceRate(const std::string& caption) {
  m_window.Sps->setText(QString::fromStdString(caption));
  m_window.Sps->show();
}

char WindowLiveHost::DecimalPoint() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode())
                                                        : '.';
}

void WindowLiveHost::ShowMessage(const std::string& text, const std::string& title) {
  m_window.Services().messages.Show(text, title, MessageIcon::Exclamation);
}

std::chrono::nanoseconds WindowLiveHost::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}
