#pragma once
// The file analysis as the main window shows it: the File command, the gauge, the slice-rate
// label, the File button's caption, the selections, the trace check boxes and the stereo
// chooser.
#include "file_batch_listener.h"

class Base;
struct BaseUi;
class FileAnalysis;

class BaseFileHost : public FileBatchListener {
 public:
  explicit BaseFileHost(Base& base);

  // The Click of the File button: Cancel while a batch runs; otherwise the open-file dialog
  // and a batch of the chosen file.
  void FileCommand(FileAnalysis& analysis);

  // The gauge in place of the slice rate, and Start and the selections disabled, for the
  // batch; then the rate of the batch and the idle look again.
  void BatchRunning(bool running) override;
  // "Cancel" on the File button, where the next entry of the window's sources begins.
  void FileStarted(const std::string& path) override;
  void Progress(int percent) override;
  // A warning box (exclamation icon, OK) that returns when the user has closed it.
  void FileError(const std::string& path, const std::string& message) override;
  // Selects the rate in its list, whose own handler rebuilds state, axes and plot.
  void RateSwitched(int sampleRate) override;
  // Shows the chooser, then lets events run until it has answered.
  int AskChannel(const std::string& path) override;
  void FrameDue() override;
  void LetEventsRun() override;

 private:
  // The open-file dialog; a chosen file starts the window's FileSources. Empty when none.
  std::string AskFileName();
  void ShowIdleCommand();
  // The check boxes take the traces the analysis switched, as their own handlers would.
  void ShowTraceSwitches();

  Base& m_base;
  const BaseUi& m_ui;
};
