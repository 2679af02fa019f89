#include <QApplication>
#include <cstdio>

#include "base.h"
#include "display_check.h"
#include "missing_s232.h"
#include "portaudio_wave_input.h"
#include "qt_clipboard.h"
#include "qt_event_pump.h"
#include "qt_file_dialog.h"
#include "qt_message_boxes.h"
#include "random_source.h"

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  PortAudioWaveInput waveInput;
  MissingS232 labDriver;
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
