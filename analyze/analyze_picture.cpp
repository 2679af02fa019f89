#include "analyze_picture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include "atomic_write.h"

namespace {

constexpr double StandardDotsPerInch = 96;

}  // namespace

HeadlessWindowPlot::HeadlessWindowPlot() : PlotPicture(PlotLayoutAt(StandardDotsPerInch)) {}

QImage HeadlessWindowPlot::Capture(const AnalyzerState& state) {
  return ComposeCapture(state).Image().convertToFormat(QImage::Format_RGB32);
}

bool SavePng(const QImage& image, const std::string& path, std::string* error) {
  // Encoded in memory, so that the file is written, and its failures caught, in one place.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  return WriteFileAtomically(path, std::string_view(png.constData(), png.size()), error);
}

std::unique_ptr<BatchPicture> MakeWindowPicture(std::string* reason) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    *reason = "the picture needs a running QGuiApplication";
    return nullptr;
  }
  return std::make_unique<WindowPicture>();
}
