/*
 * Puts an image on the system clipboard through Qt, alone or together with its data as text.
 */
#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void QtClipboard::SetImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

void QtClipboard::SetImageAndText(const QImage& image, const std::string& csv) {
  auto* data = new QMimeData;  // the clipboard takes ownership
  data->setImageData(image);
  data->setText(QString::fromStdString(csv));
  // The same bytes under a second type, so a pasting program can take either.
  data->setData(QStringLiteral("text/csv"), QByteArray::fromStdString(csv));
  QGuiApplication::clipboard()->setMimeData(data);
}
