#pragma once
// The system clipboard behind a small interface, so that tests see what would be copied.
#include <QImage>
#include <string>

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content with a copy of the image.
  virtual void SetImage(const QImage& image) = 0;
  // Replaces the clipboard's content with one item in three forms: the image, and the text as
  // text/plain and as text/csv. A clipboard that holds only images keeps the image.
  virtual void SetImageAndText(const QImage& image, const std::string& /*csv*/) { SetImage(image); }
};
