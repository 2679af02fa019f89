#pragma once
// The folder that file captures go to.
#include <QString>

struct CaptureFolderChoice {
  QString folder;
  bool isFallback = false;  // the program's folder takes no files; the user should be told
};

// programFolder when a file can be created in it; otherwise picturesFolder + "/Kestrava",
// created when missing. Without a pictures folder the program's folder stays, and the capture
// then tells why it cannot be written.
CaptureFolderChoice ChooseCaptureFolder(const QString& programFolder,
                                        const QString& picturesFolder);
