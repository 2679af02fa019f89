#include "background_writes.h"

#include <algorithm>
#include <utility>

#include "atomic_write.h"

BackgroundWrites::BackgroundWrites(int jobs, Failure onFailure)
    : m_onFailure(std::move(onFailure)),
      m_limit(2 * static_cast<size_t>(std::max(1, jobs))),
      m_thread([this] { Work(); }) {}

BackgroundWrites::~BackgroundWrites() {
  Finish();
  {
    const std::lock_guard lock(m_mutex);
    m_ending = true;
  }
  m_queued.notify_all();
  m_thread.join();
}

void BackgroundWrites::Write(std::string path, std::string bytes) {
  std::unique_lock lock(m_mutex);
  m_taken.wait(lock, [this] { return m_waiting.size() < m_limit; });
  m_waiting.push_back({std::move(path), std::move(bytes)});
  lock.unlock();
  m_queued.notify_one();
}

void BackgroundWrites::Finish() {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_waiting.empty() && m_writing == 0; });
}

void BackgroundWrites::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_queued.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
    if (m_waiting.empty()) return;
    // What is waiting goes to the disk together: outputs wait only while the disk is behind,
    // and then one flush for all of them is what lets it catch up. A group holds its files
    // open until the flush, hence the bound.
    const size_t size = std::min(m_waiting.size(), MaxGroup);
    std::deque<Output> group(std::make_move_iterator(m_waiting.begin()),
                             std::make_move_iterator(m_waiting.begin() + size));
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + size);
    m_writing += static_cast<int>(group.size());
    lock.unlock();
    m_taken.notify_all();
    WriteGroup(group);
    lock.lock();
    m_writing -= static_cast<int>(group.size());
    if (m_writing == 0 && m_waiting.empty()) m_done.notify_all();
  }
}

void BackgroundWrites::WriteGroup(const std::deque<Output>& group) {
  std::vector<FileToWrite> files;
  for (const Output& output : group) files.push_back({output.path, output.bytes});
  const std::vector<std::string> reasons = WriteFilesAtomically(files);
  for (size_t i = 0; i < group.size(); ++i)
    if (!reasons[i].empty()) m_onFailure(group[i].path, reasons[i]);
}
