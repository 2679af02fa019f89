// The analyzer with the simulated lab A/D converter in place of the missing driver: an AD1 on
// the bus whose channel 1 carries 1 kHz and channel 2 3 kHz, acquired in real time.
#include <QApplication>
#include <cstdio>

#include "base.h"
#include "display_check.h"
#include "portaudio_wave_input.h"
#include "qt_clipboard.h"
#include "qt_event_pump.h"
#include "qt_file_dialog.h"
#include "qt_message_boxes.h"
#include "random_source.h"
#include "simulated_s232.h"

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  PortAudioWaveInput waveInput;
  SimulatedS232Options lab;
  lab.realTime = true;
  lab.recordCalls = false;
  SimulatedS232 labDriver(lab);
  QtMessageBoxes messages;
  QtFileDialog fileDialog;
  QtClipboard clipboard;
  QtEventPump events;
  StdRandomSource random;
  Platform platform{waveInput, labDriver, messages, fileDialog, clipboard, events, random};
  Base window(platform);
  messages.SetOwner(&window);
  return app.exec();
}
