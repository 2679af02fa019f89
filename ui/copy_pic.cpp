#include "copy_pic.h"

void CopyPicToClipboard(const Surface& picture, Clipboard& clipboard) {
  const QImage copy = picture.Image().convertToFormat(QImage::Format_RGB32);
  if (copy.isNull()) return;
  clipboard.SetImage(copy);
}
