#include "background_writes.h"

#include <algorithm>
#include <utility>

namespace {

// A group holds its files open until the flush, and the replaced ones until they are let go.
constexpr size_t MaxGroup = 64, MaxReleasing = 256;
constexpr int WritingThreads = 2, ReleasingThreads = 4;

}  // namespace

BackgroundWrites::BackgroundWrites(int jobs, Failure onFailure)
    : m_onFailure(std::move(onFailure)),
      // A file is let go when the thread that took it drops it.
      m_releases(ReleasingThreads, MaxReleasing, 1, [](std::vector<ReplacedFile>&) {}),
      m_writes(WritingThreads, 2 * static_cast<size_t>(std::max(1, jobs)), MaxGroup,
               [this](std::vector<Output>& group) { WriteGroup(group); }) {}

void BackgroundWrites::Write(std::string path, std::string bytes) {
  m_writes.Push({std::move(path), std::move(bytes)});
}

void BackgroundWrites::Finish() {
  m_writes.Finish();
  m_releases.Finish();
}

// What is waiting goes to the disk together: outputs wait only while the disk is behind, and
// then one flush for all of them is what lets it catch up.
void BackgroundWrites::WriteGroup(std::vector<Output>& group) {
  std::vector<FileToWrite> files;
  for (const Output& output : group) files.push_back({output.path, output.bytes});
  GroupWritten written = WriteFilesAtomically(files);
  for (size_t i = 0; i < group.size(); ++i)
    if (!written.reasons[i].empty()) m_onFailure(group[i].path, written.reasons[i]);
  for (ReplacedFile& file : written.replaced) m_releases.Push(std::move(file));
}
