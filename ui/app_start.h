#pragma once
class S232;

// The program's start on the given lab driver: without a display it prints why and returns 1;
// otherwise it shows the main window on the real sound card, message boxes, file dialog,
// clipboard and event loop, and returns the event loop's exit code when the program ends.
int RunAnalyzerWindow(int argc, char** argv, S232& labDriver);
