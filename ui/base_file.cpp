#include <QFile>
#include <QFileInfo>

#include "base.h"
#include "base_file_host.h"
#include "file_analysis.h"

void Base::OnCmdFileClick() {
  BaseFileHost host(*this);
  FileAnalysis(State, host).FileCommand();
}

void Base::OnFileKey() {
  BaseFileHost host(*this);
  FileAnalysis(State, host).FileKey();
}

void Base::OnFilesDropped(const QStringList& paths) {
  // Only a drop that starts a batch names the source.
  if (State.FileRunning || State.Running || paths.isEmpty()) return;
  std::vector<std::string> entries;
  SpectrumSource source{{}, {}, AmplitudeScale::File};
  for (const QString& path : paths) {
    entries.push_back(QFile::encodeName(path).toStdString());
    if (!QFileInfo(path).isDir()) source.files.push_back(entries.back());
  }
  LastSource = std::move(source);
  BaseFileHost host(*this);
  FileAnalysis(State, host).Drop(entries);
}
