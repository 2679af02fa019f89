#include "slice_level_threads.h"

#include <algorithm>
#include <new>

#include "analyze_slice.h"
#include "decibel_levels.h"

// The transform plans want their input aligned as their own buffers are; a buffer of this
// alignment is used in place instead of being copied.
template <class T>
struct SliceLevelThreads::AlignedArray {
  static constexpr std::align_val_t Alignment{64};
  explicit AlignedArray(int n)
      : data(static_cast<T*>(::operator new[](sizeof(T) * static_cast<size_t>(n), Alignment))) {}
  ~AlignedArray() { ::operator delete[](data, Alignment); }
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;
  T* data;
};

struct SliceLevelThreads::Chunk {
  std::vector<int16_t> samples;
  std::vector<float> levels;
  int slices = 0;
  uint64_t firstSlice = 0;  // of the file's whole slices
  int rangesFolded = 0;
  ChunkState state = ChunkState::Free;
};

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                           int slicesPerChunk)
    : SliceLevelThreads(threads, n, windowCoef, ampScale, slicesPerChunk, nullptr) {}

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                           int slicesPerChunk, Fold fold)
    : SliceLevelThreads(threads, n, windowCoef, ampScale, slicesPerChunk, &fold) {}

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                           int slicesPerChunk, const Fold* fold)
    : m_n(n),
      m_windowCoef(windowCoef),
      m_ampScale(ampScale),
      m_slicesPerChunk(std::max(1, slicesPerChunk)),
      m_callerWindowed(std::make_unique<AlignedFloats>(n + n / 2)),
      m_folding(fold != nullptr),
      m_fold(fold ? *fold : Fold{}) {
  const int count = std::max(1, threads);
  if (m_folding) {
    CutBinRanges(count);
    const int bins = n / 2;
    m_average = std::make_unique<AlignedArray<double>>(bins);
    std::copy_n(m_fold.average, bins, m_average->data);
    m_newest = std::make_unique<AlignedFloats>(bins);
    if (m_fold.maxima) {
      m_maxima = std::make_unique<AlignedFloats>(bins);
      std::copy_n(m_fold.maxima, bins, m_maxima->data);
    }
  }
  for (int i = 0; i < std::max(4, 2 * count); ++i) {
    auto& chunk = m_chunks.emplace_back(std::make_unique<Chunk>());
    chunk->samples.resize(static_cast<size_t>(m_slicesPerChunk) * n);
    chunk->levels.resize(static_cast<size_t>(m_slicesPerChunk) * (n / 2));
  }
  for (int worker = 1; worker < count; ++worker) m_workers.emplace_back([this] { Work(); });
}

void SliceLevelThreads::CutBinRanges(int threads) {
  // Folding is a small part of the work: a range a thread at most, and wide enough that a turn
  // of folding outweighs taking it under the lock. Whole groups of 16 bins: the vector kernels
  // then split every range where they split the whole spectrum, and no two ranges share a
  // cache line.
  constexpr int Group = 16, MinimumBins = 128;
  const int bins = m_n / 2;
  const int groups = std::max(1, bins / Group);
  const int ranges = std::clamp(std::min(threads, bins / MinimumBins), 1, groups);
  for (int r = 0; r < ranges; ++r) m_rangeStart.push_back(groups * r / ranges * Group);
  m_rangeStart.push_back(bins);
  m_rangeNext.assign(static_cast<size_t>(ranges), 0);
  m_rangeBusy.assign(static_cast<size_t>(ranges), 0);
}

SliceLevelThreads::~SliceLevelThreads() {
  {
    const std::lock_guard lock(m_mutex);
    m_ending = true;
  }
  m_published.notify_all();
  m_workers.clear();  // joins, before the chunks go
}

std::span<int16_t> SliceLevelThreads::FreeChunk() {
  if (m_filled - m_folded == m_chunks.size()) return {};
  return m_chunks[m_filled % m_chunks.size()]->samples;
}

void SliceLevelThreads::Publish(int slices) {
  {
    const std::lock_guard lock(m_mutex);
    Chunk& chunk = *m_chunks[m_filled % m_chunks.size()];
    chunk.slices = slices;
    chunk.firstSlice = m_slicesFilled;
    chunk.rangesFolded = 0;
    chunk.state = ChunkState::Published;
    m_slicesFilled += static_cast<uint64_t>(slices);
    ++m_filled;
  }
  m_published.notify_one();
}

std::span<const float> SliceLevelThreads::Oldest() {
  Chunk& oldest = *m_chunks[m_folded % m_chunks.size()];
  std::unique_lock lock(m_mutex);
  while (oldest.state != ChunkState::Computed) {
    if (m_taken == m_folded && m_taken < m_filled) {
      // No worker has taken the oldest chunk yet: rather than wait, compute it here. A later
      // chunk is left to the workers, so that the folding goes on as soon as this one is done.
      ComputeNext(lock, *m_callerWindowed);
    } else {
      m_computed.wait(lock);
    }
  }
  return std::span(oldest.levels).first(static_cast<size_t>(oldest.slices) * (m_n / 2));
}

void SliceLevelThreads::Release() {
  const std::lock_guard lock(m_mutex);
  m_chunks[m_folded++ % m_chunks.size()]->state = ChunkState::Free;
}

std::span<int16_t> SliceLevelThreads::HelpUntilFreeChunk() {
  std::unique_lock lock(m_mutex);
  while (m_filled - m_folded == m_chunks.size()) {
    if (HasTask())
      RunTask(lock, *m_callerWindowed);
    else
      m_freed.wait(lock);
  }
  return m_chunks[m_filled % m_chunks.size()]->samples;
}

std::span<const float> SliceLevelThreads::FinishFolding() {
  std::unique_lock lock(m_mutex);
  while (m_folded < m_filled) {
    if (HasTask())
      RunTask(lock, *m_callerWindowed);
    else
      m_freed.wait(lock);
  }
  const int bins = m_n / 2;
  std::copy_n(m_average->data, bins, m_fold.average);
  if (m_maxima) std::copy_n(m_maxima->data, bins, m_fold.maxima);
  if (m_filled == 0) return {};
  Chunk& last = *m_chunks[(m_filled - 1) % m_chunks.size()];
  for (size_t r = 0; r + 1 < m_rangeStart.size(); ++r) {
    const int begin = m_rangeStart[r], end = m_rangeStart[r + 1];
    std::copy(LevelsAt(last, last.slices - 1, begin, end),
              LevelsAt(last, last.slices - 1, begin, end) + (end - begin), m_newest->data + begin);
  }
  return {m_newest->data, static_cast<size_t>(bins)};
}

float* SliceLevelThreads::LevelsAt(Chunk& chunk, int slice, int begin, int end) const {
  if (!m_folding) return chunk.levels.data() + static_cast<size_t>(slice) * (m_n / 2) + begin;
  return chunk.levels.data() + static_cast<size_t>(m_slicesPerChunk) * begin +
         static_cast<size_t>(slice) * (end - begin);
}

bool SliceLevelThreads::HasTask() const { return m_taken < m_filled || ReadyRange() >= 0; }

void SliceLevelThreads::WakeForTasks() {
  // This thread takes the next task itself; another is woken only for a second one, since
  // each wake-up costs the waker and the woken more than a short task.
  int waiting = static_cast<int>(std::min<uint64_t>(m_filled - m_taken, 2));
  for (size_t r = 0; r < m_rangeNext.size() && waiting < 2; ++r) {
    const uint64_t next = m_rangeNext[r];
    if (!m_rangeBusy[r] && next < m_taken &&
        m_chunks[next % m_chunks.size()]->state == ChunkState::Computed)
      ++waiting;
  }
  if (waiting >= 2) m_published.notify_one();
  m_freed.notify_one();
}

int SliceLevelThreads::ReadyRange() const {
  for (size_t r = 0; r < m_rangeNext.size(); ++r) {
    const uint64_t next = m_rangeNext[r];
    if (!m_rangeBusy[r] && next < m_taken &&
        m_chunks[next % m_chunks.size()]->state == ChunkState::Computed)
      return static_cast<int>(r);
  }
  return -1;
}

void SliceLevelThreads::RunTask(std::unique_lock<std::mutex>& lock, AlignedFloats& windowed) {
  if (const int r = ReadyRange(); r >= 0) {
    // Every computed chunk that follows in the ring goes in the same turn.
    const uint64_t first = m_rangeNext[r];
    int count = 1;
    while (first + count < m_taken &&
           m_chunks[(first + count) % m_chunks.size()]->state == ChunkState::Computed)
      ++count;
    m_rangeBusy[r] = 1;
    lock.unlock();
    FoldRange(first, count, m_rangeStart[r], m_rangeStart[r + 1]);
    lock.lock();
    m_rangeBusy[r] = 0;
    m_rangeNext[r] += static_cast<uint64_t>(count);
    const int ranges = static_cast<int>(m_rangeNext.size());
    for (int c = 0; c < count; ++c) ++m_chunks[(first + c) % m_chunks.size()]->rangesFolded;
    // Each range folds the chunks in order, so they end folded in order.
    while (m_folded < m_filled && m_chunks[m_folded % m_chunks.size()]->rangesFolded == ranges)
      m_chunks[m_folded++ % m_chunks.size()]->state = ChunkState::Free;
    WakeForTasks();
    return;
  }
  ComputeNext(lock, windowed);
  WakeForTasks();
}

void SliceLevelThreads::ComputeNext(std::unique_lock<std::mutex>& lock, AlignedFloats& windowed) {
  Chunk& chunk = *m_chunks[m_taken++ % m_chunks.size()];
  chunk.state = ChunkState::Computing;
  lock.unlock();
  Compute(chunk, windowed);
  lock.lock();
  chunk.state = ChunkState::Computed;
}

void SliceLevelThreads::FoldRange(uint64_t first, int count, int begin, int end) {
  const int width = end - begin;
  double* const average = m_average->data + begin;
  float* __restrict const maxima = m_maxima ? m_maxima->data + begin : nullptr;
  for (int c = 0; c < count; ++c) {
    Chunk& chunk = *m_chunks[(first + c) % m_chunks.size()];
    for (int s = 0; s < chunk.slices; ++s) {
      const float* __restrict const levels = LevelsAt(chunk, s, begin, end);
      const auto weight = static_cast<int>(m_fold.firstWeight + chunk.firstSlice + s);
      FoldIntoAverage(levels, width, weight, average);
      if (maxima)
        for (int k = 0; k < width; ++k) maxima[k] = std::max(maxima[k], levels[k]);
    }
  }
}

void SliceLevelThreads::Work() {
  AlignedFloats windowed(m_n + m_n / 2);
  std::unique_lock lock(m_mutex);
  if (m_folding) {
    for (;;) {
      m_published.wait(lock, [this] { return m_ending || HasTask(); });
      if (m_ending) return;
      RunTask(lock, windowed);
    }
  }
  for (;;) {
    m_published.wait(lock, [this] { return m_ending || m_taken < m_filled; });
    if (m_ending) return;
    ComputeNext(lock, windowed);
    m_computed.notify_one();
  }
}

void SliceLevelThreads::Compute(Chunk& chunk, AlignedFloats& workspace) {
  const int n = m_n;
  float* const windowed = workspace.data;
  // With Fold, each slice's levels are cut into their ranges from a row of this thread's own.
  float* const row = workspace.data + n;
  for (int s = 0; s < chunk.slices; ++s) {
    const int16_t* samples = chunk.samples.data() + static_cast<size_t>(s) * n;
    for (int j = 0; j < n; ++j) windowed[j] = samples[j] * m_windowCoef[j];
    if (!m_folding) {
      SliceLevelsDb(n, windowed, m_ampScale, LevelsAt(chunk, s, 0, n / 2));
      continue;
    }
    SliceLevelsDb(n, windowed, m_ampScale, row);
    for (size_t r = 0; r + 1 < m_rangeStart.size(); ++r) {
      const int begin = m_rangeStart[r], end = m_rangeStart[r + 1];
      std::copy(row + begin, row + end, LevelsAt(chunk, s, begin, end));
    }
  }
}
