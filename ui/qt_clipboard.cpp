#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QtClipboard::SetImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }
