// Live capture through the main window, offscreen, from the test daemon's real-time 1 kHz sine
// ("pulse"), with both traces on and every frame drawn:
// - at 44100 Hz, N = 1024 and 16384, for 20 s each: slices per second beside the bound of one
//   slice per N / 44100 s, and the process's processor time over that wall time, in % of one
//   core;
// - at 22050 Hz, N = 16384: the time from a Space key press to the Start button painted with its
//   stopped caption, the median of five presses at different points of a slice.
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_report.h"
#include "clock.h"
#include "fake_platform.h"
#include "portaudio_wave_input.h"
#include "qt_event_pump.h"
#include "random_source.h"

namespace {

constexpr int RateRunHz = 44100;
constexpr qint64 RunMilliseconds = 20'000;
constexpr int StopRunHz = 22050;
constexpr int StopPresses = 5;

// Qt's event processing once per slice; it notes when each slice ended and, when asked to,
// clicks Stop once the run has lasted long enough.
class TimedStopPump : public QtEventPump {
 public:
  Base* window = nullptr;
  QElapsedTimer timer;
  qint64 stopAfterMs = -1;  // negative: the run is stopped otherwise
  int slices = 0;
  qint64 firstSliceNs = 0;
  qint64 lastSliceNs = 0;

  void ProcessPendingEvents() override {
    lastSliceNs = timer.nsecsElapsed();
    if (slices++ == 0) firstSliceNs = lastSliceNs;
    QtEventPump::ProcessPendingEvents();
    if (stopAfterMs >= 0 && window->State().Running && timer.elapsed() >= stopAfterMs) {
      window->Ui().StartButton->click();
    }
  }
};

// Notes when the Start button is painted with the stopped caption.
class StoppedLookWatch : public QObject {
 public:
  explicit StoppedLookWatch(QPushButton* button) : m_button(button) {
    button->installEventFilter(this);
  }
  QElapsedTimer sincePress;
  qint64 paintedAfterNs = -1;

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && sincePress.isValid() && paintedAfterNs < 0 &&
        m_button->text() == QStringLiteral("Start")) {
      paintedAfterNs = sincePress.nsecsElapsed();
    }
    return false;
  }

 private:
  QPushButton* m_button;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void Configure(Base& window, int n, int rate) {
  window.Ui().CmbWindowSize->setCurrentText(QString::number(n));
  window.Ui().CmbSampleRate->setCurrentText(QString::number(rate));
}

// The messages a run would have shown go to stderr; whether it showed none.
bool NoMessages(ui_fakes::RecordingMessageBoxes& messages) {
  for (const auto& message : messages.shown)
    std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
  const bool none = messages.shown.empty();
  messages.shown.clear();
  return none;
}

struct RateRun {
  double slicesPerSecond = 0;  // 0 when the run failed
  double cpuPercent = 0;
};

// One run of RunMilliseconds at FFT size n. The slice rate counts between the ends of its first
// and last slices, so that the stream's start-up does not count; the processor time counts
// from the Start click to the end of the run.
RateRun LiveRun(Base& window, TimedStopPump& pump, ui_fakes::RecordingMessageBoxes& messages,
                int n) {
  Configure(window, n, RateRunHz);
  pump.slices = 0;
  pump.stopAfterMs = RunMilliseconds;
  const double cpuBefore = ProcessCpuSeconds();
  pump.timer.start();
  window.Ui().StartButton->click();
  const double wallSeconds = static_cast<double>(pump.timer.nsecsElapsed()) * 1e-9;
  const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
  pump.stopAfterMs = -1;
  if (!NoMessages(messages) || window.State().Running || pump.slices < 2) return {};
  return {(pump.slices - 1) / (static_cast<double>(pump.lastSliceNs - pump.firstSliceNs) * 1e-9),
          100.0 * cpuSeconds / wallSeconds};
}

// One Space press pressAtMs into a run; ms until the stopped look was painted, negative when
// the run failed or the look did not appear within two seconds.
double StopLatency(Base& window, ui_fakes::RecordingMessageBoxes& messages, int pressAtMs) {
  StoppedLookWatch watch(window.Ui().StartButton);
  QTimer::singleShot(pressAtMs, [&] {
    watch.sincePress.start();
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                       Qt::NoModifier, QStringLiteral(" ")));
  });
  window.Ui().StartButton->click();
  QElapsedTimer settle;
  settle.start();
  while (watch.paintedAfterNs < 0 && settle.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  if (!NoMessages(messages) || window.State().Running || watch.paintedAfterNs < 0) return -1;
  return static_cast<double>(watch.paintedAfterNs) * 1e-6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  SteadyClock clock;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, pump, random, clock};
  Base window(platform, 96);
  window.SetEndProgram([] {});
  pump.window = &window;

  const int pulse = window.Ui().DevicesBox->findText(QStringLiteral("pulse"));
  if (pulse < 0) {
    std::fprintf(stderr, "live_bench: no \"pulse\" input; is the test daemon running?\n");
    return 1;
  }
  window.Ui().DevicesBox->setCurrentIndex(pulse);
  window.Ui().ChkFree->setChecked(true);
  window.Ui().ChkAvg->setChecked(true);
  for (const int n : {1024, 16384}) {
    const std::string suffix = "_" + std::to_string(n) + "_" + std::to_string(RateRunHz);
    const RateRun run = LiveRun(window, pump, messages, n);
    bench::Report("live_rate" + suffix, run.slicesPerSecond, "slices/s");
    bench::Report("live_bound" + suffix, static_cast<double>(RateRunHz) / n, "slices/s");
    bench::Report("live_cpu" + suffix, run.cpuPercent, "%");
  }

  Configure(window, 16384, StopRunHz);
  std::vector<double> latencies;
  for (int press = 0; press < StopPresses; ++press) {
    // From 1.5 s on, 137 ms apart: five different points of a 743 ms slice.
    latencies.push_back(StopLatency(window, messages, 1500 + 137 * press));
  }
  const bool allStopped =
      std::none_of(latencies.begin(), latencies.end(), [](double ms) { return ms < 0; });
  bench::Report("live_stop_latency_16384_" + std::to_string(StopRunHz),
                allStopped ? Median(latencies) : -1, "ms");
  return 0;
}
