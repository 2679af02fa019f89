#include "background_writes.h"

#include <algorithm>
#include <utility>

#include "atomic_write.h"

BackgroundWrites::BackgroundWrites(int threads, Failure onFailure)
    : m_onFailure(std::move(onFailure)), m_limit(2 * static_cast<size_t>(std::max(1, threads))) {
  for (int i = 0; i < std::max(1, threads); ++i) m_threads.emplace_back([this] { Work(); });
}

BackgroundWrites::~BackgroundWrites() {
  Finish();
  {
    const std::lock_guard lock(m_mutex);
    m_ending = true;
  }
  m_queued.notify_all();
  m_threads.clear();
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
    Output output = std::move(m_waiting.front());
    m_waiting.pop_front();
    ++m_writing;
    lock.unlock();
    m_taken.notify_one();
    std::string reason;
    if (!WriteFileAtomically(output.path, output.bytes, &reason)) m_onFailure(output.path, reason);
    lock.lock();
    if (--m_writing == 0 && m_waiting.empty()) m_done.notify_all();
  }
}
