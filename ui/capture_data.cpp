#include "capture_data.h"

#include <QFile>

#include "copy_pic.h"

std::string CaptureCsv(const AnalyzerState& state, const std::string& windowType,
                       const SpectrumSource& source, std::time_t when) {
  SpectrumCsvInfo info;
  info.program = CaptureProgramName;
  info.dateTime = CsvTimestamp(when);
  info.windowType = windowType;
  info.source = source;
  info.slicesAveraged = SlicesAveraged(state);
  return SpectrumCsv(info, state);
}

QString CaptureCsvPath(const QString& bmpPath) {
  QString path = bmpPath;
  if (path.endsWith(QStringLiteral(".bmp"))) path.chop(4);
  return path + QStringLiteral(".csv");
}

bool SaveCaptureCsv(const QString& bmpPath, const std::string& csv, MessageBoxes& messages) {
  const QString path = CaptureCsvPath(bmpPath);
  QFile file(path);
  const auto size = static_cast<qint64>(csv.size());
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      file.write(csv.data(), size) == size && file.flush()) {
    return true;
  }
  const std::string reason = file.errorString().toStdString();
  file.close();
  QFile::remove(path);
  messages.Show("The capture data could not be written to " + path.toStdString() + ": " + reason,
                "Kestrava Capture Error", MessageIcon::Exclamation);
  return false;
}

void CopyPicAndDataToClipboard(const Surface& picture, const std::string& csv,
                               Clipboard& clipboard) {
  const QImage copy = ClipboardImage(picture);
  if (!copy.isNull()) clipboard.SetImageAndText(copy, csv);
}
