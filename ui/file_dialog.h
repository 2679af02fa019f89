#pragma once
// The open-file question behind a small interface, so that tests answer it without a dialog.
#include <QString>

class QWidget;

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Asks modally for one existing file; returns its path, or the empty string when the user
  // cancels.
  virtual QString AskOpen(QWidget* owner) = 0;
};
