// Live capture through the main window, offscreen, from the test daemon's real-time 1 kHz sine
// ("pulse"), with both traces on: slices per second over about 10 s, beside the bound of one
// slice per N / 44100 s.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "bench_report.h"
#include "fake_platform.h"
#include "portaudio_wave_input.h"
#include "qt_event_pump.h"
#include "random_source.h"

namespace {

constexpr int Rate = 44100;
constexpr qint64 RunMilliseconds = 10'000;

// Qt's event processing once per slice; it notes when each slice ended and clicks Stop once
// the run has lasted long enough.
class TimedStopPump : public QtEventPump {
 public:
  Base* window = nullptr;
  QElapsedTimer timer;
  int slices = 0;
  qint64 firstSliceNs = 0;
  qint64 lastSliceNs = 0;

  void ProcessPendingEvents() override {
    lastSliceNs = timer.nsecsElapsed();
    if (slices++ == 0) firstSliceNs = lastSliceNs;
    QtEventPump::ProcessPendingEvents();
    if (window->State.Running && timer.elapsed() >= RunMilliseconds) window->StartButton->click();
  }
};

// Slices per second of one run at FFT size n, between the ends of its first and last slices,
// so that the stream's start-up does not count; 0 when the run failed. The messages the run
// would have shown go to stderr.
double LiveRate(Base& window, TimedStopPump& pump, ui_fakes::RecordingMessageBoxes& messages,
                int n) {
  window.CmbWindowSize->setCurrentText(QString::number(n));
  window.CmbSampleRate->setCurrentText(QString::number(Rate));
  pump.slices = 0;
  messages.shown.clear();
  pump.timer.start();
  window.StartButton->click();
  for (const auto& message : messages.shown)
    std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
  if (window.State.Running || !messages.shown.empty() || pump.slices < 2) return 0;
  return (pump.slices - 1) / (static_cast<double>(pump.lastSliceNs - pump.firstSliceNs) * 1e-9);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PortAudioWaveInput waveInput;
  MissingS232 labDriver;
  ui_fakes::RecordingMessageBoxes messages;
  ui_fakes::QueuedFileDialog fileDialog;
  ui_fakes::RecordingClipboard clipboard;
  TimedStopPump pump;
  StdRandomSource random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, pump, random};
  Base window(platform, 96);
  window.SetEndProgram([] {});
  pump.window = &window;

  const int pulse = window.DevicesBox->findText(QStringLiteral("pulse"));
  if (pulse < 0) {
    std::fprintf(stderr, "live_bench: no \"pulse\" input; is the test daemon running?\n");
    return 1;
  }
  window.DevicesBox->setCurrentIndex(pulse);
  window.ChkFree->setChecked(true);
  window.ChkAvg->setChecked(true);
  for (const int n : {1024, 16384}) {
    const std::string suffix = "_" + std::to_string(n) + "_" + std::to_string(Rate);
    bench::Report("live_rate" + suffix, LiveRate(window, pump, messages, n), "slices/s");
    bench::Report("live_bound" + suffix, static_cast<double>(Rate) / n, "slices/s");
  }
  return 0;
}
