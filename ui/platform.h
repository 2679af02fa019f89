#pragma once
// Everything of the platform the main window uses, passed in by reference: ui/main.cpp builds
// the real objects, tests build fakes.
class WaveInput;     // sources/wave_input.h: sound-card input
class S232;          // sources/s232.h: the lab A/D driver entries
class MessageBoxes;  // ui/message_boxes.h
class FileDialog;    // ui/file_dialog.h: the open-file question
class Clipboard;     // ui/clipboard.h: images (and text) onto the system clipboard
class EventPump;     // ui/event_pump.h
class RandomSource;  // controls/random_source.h: uniform [0, 1) for the slider's custom colour
class Clock;         // ui/clock.h: the monotonic time of the bounded waits

struct Platform {
  WaveInput& waveInput;
  S232& labDriver;
  MessageBoxes& messages;
  FileDialog& fileDialog;
  Clipboard& clipboard;
  EventPump& events;
  RandomSource& random;
  Clock& clock;
};
