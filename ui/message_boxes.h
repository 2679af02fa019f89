#pragma once
// Message boxes behind a small interface, so that tests record what the user would be shown.
#include <string>

enum class MessageIcon { Exclamation, Stop, Information };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with an OK button; returns when the user has pressed it.
  virtual void Show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
};
