#pragma once
// The system clipboard behind a small interface, so that tests see what would be copied.
#include <QImage>

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content with a copy of the image.
  virtual void SetImage(const QImage& image) = 0;
};
