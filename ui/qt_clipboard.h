#pragma once
#include "clipboard.h"

// The application's QClipboard; needs a running QGuiApplication.
class QtClipboard : public Clipboard {
 public:
  void SetImage(const QImage& image) override;
  void SetImageAndText(const QImage& image, const std::string& csv) override;
};
