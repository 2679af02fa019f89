#include "capture_folder.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

// Permissions do not tell it all (a read-only mount, root, access lists): try it.
bool TakesFiles(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral("/.kestrava-probe-XXXXXX"));
  return probe.open();
}

}  // namespace

CaptureFolderChoice ChooseCaptureFolder(const QString& programFolder,
                                        const QString& picturesFolder) {
  if (TakesFiles(programFolder) || picturesFolder.isEmpty()) return {programFolder, false};
  const QString folder = picturesFolder + QStringLiteral("/Kestrava");
  QDir().mkpath(folder);
  return {folder, true};
}
