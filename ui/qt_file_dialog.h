#pragma once
#include "file_dialog.h"

// Qt's open-file dialog titled "Wave file to open:", with the filters "Wave Files (*.wav)"
// (first, so it applies) and "All Files (*.*)", starting in the process's current directory.
class QtFileDialog : public FileDialog {
 public:
  QString AskOpen(QWidget* owner) override;
};
