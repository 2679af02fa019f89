#include <QFile>
#include <QFileInfo>

#include "base.h"
#include "base_file_host.h"
#include "file_analysis.h"

template <typename Command>
void Base::RunFileAnalysis(Command command) {
  const bool outer = m_fileBatchOnStack;
  m_fileBatchOnStack = true;
  BaseFileHost host(*this);
  FileAnalysis analysis(State, host);
  command(analysis);
  m_fileBatchOnStack = outer;
}

void Base::OnCmdFileClick() {
  // A cancelled batch still winding down: the button reads "Cancel" and has nothing left to do.
  if (m_fileBatchOnStack && !State.FileRunning) return;
  RunFileAnalysis([](FileAnalysis& analysis) { analysis.FileCommand(); });
}

void Base::OnFileKey() {
  // The key is the button's Click: Cancel while a batch runs. A second analysis stays refused.
  if (State.FileRunning) return OnCmdFileClick();
  if (m_fileBatchOnStack) return;
  RunFileAnalysis([](FileAnalysis& analysis) { analysis.FileKey(); });
}

bool Base::AcceptsFileDrop() const {
  return !m_fileBatchOnStack && !m_dropPending && !State.FileRunning && !State.Running;
}

void Base::OnScopeFilesDropped(const QStringList& paths) {
  m_dropPending = true;
  QMetaObject::invokeMethod(
      this,
      [this, paths] {
        m_dropPending = false;
        OnFilesDropped(paths);
      },
      Qt::QueuedConnection);
}

void Base::OnFilesDropped(const QStringList& paths) {
  // Only a drop that starts a batch names the source.
  if (m_fileBatchOnStack || State.FileRunning || State.Running || paths.isEmpty()) return;
  std::vector<std::string> entries;
  SpectrumSource source{{}, {}, AmplitudeScale::File};
  for (const QString& path : paths) {
    entries.push_back(QFile::encodeName(path).toStdString());
    if (!QFileInfo(path).isDir()) source.files.push_back(entries.back());
  }
  LastSource = std::move(source);
  RunFileAnalysis([&entries](FileAnalysis& analysis) { analysis.Drop(entries); });
}
