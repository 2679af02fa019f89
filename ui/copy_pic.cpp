#include "copy_pic.h"

QImage ClipboardImage(const Surface& picture) {
  return picture.Image().convertToFormat(QImage::Format_RGB32);
}

void CopyPicToClipboard(const Surface& picture, Clipboard& clipboard) {
  const QImage copy = ClipboardImage(picture);
  if (!copy.isNull()) clipboard.SetImage(copy);
}
