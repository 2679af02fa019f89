#include "capture_sources.h"

#include <utility>

void BatchSources::Start(std::vector<std::string> entries) {
  m_entries = std::move(entries);
  m_counted.clear();
  m_next = 0;
  m_entryStart = 1;
}

void BatchSources::NextEntry(int32_t sliceCount) {
  m_counted = Files(sliceCount);
  if (m_next < m_entries.size()) ++m_next;
  // The first entry starts the batch, which sets SliceCount to 1 after this call.
  m_entryStart = m_next == 1 ? 1 : sliceCount;
}

void BatchSources::Restarted() {
  m_counted.clear();
  m_entryStart = 1;
}

std::vector<std::string> BatchSources::Files(int32_t sliceCount) const {
  std::vector<std::string> files = m_counted;
  if (m_next > 0 && sliceCount > m_entryStart) files.push_back(m_entries[m_next - 1]);
  return files;
}
