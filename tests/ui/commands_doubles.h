#pragma once
// Test doubles of the platform interfaces that the options, capture and about commands use.
#include <QImage>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "clipboard.h"
#include "message_boxes.h"
#include "system_info.h"

namespace commands_test {

struct ShownMessage {
  std::string text;
  std::string title;
  MessageIcon icon;
};

class RecordingMessageBoxes : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& title, MessageIcon icon) override {
    shown.push_back({text, title, icon});
  }
  std::vector<ShownMessage> shown;
};

class RecordingClipboard : public Clipboard {
 public:
  void SetImage(const QImage& image) override { images.push_back(image); }
  std::vector<QImage> images;
};

// Every start is recorded; it succeeds unless the program is in failing.
class RecordingLauncher : public ProgramLauncher {
 public:
  bool Start(const QString& program, const QStringList& arguments) override {
    started.push_back(QStringList{program} + arguments);
    return !failing.contains(program);
  }
  std::vector<QStringList> started;
  QStringList failing;
};

}  // namespace commands_test
