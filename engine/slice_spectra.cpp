#include "slice_spectra.h"

#include <algorithm>
#include <new>

#include "analyze_slice.h"

// The transform plans want their input aligned as their own buffers are; a buffer of this
// alignment is used in place instead of being copied.
struct SliceSpectra::AlignedFloats {
  static constexpr std::align_val_t Alignment{64};
  explicit AlignedFloats(int n)
      : data(static_cast<float*>(::operator new[](sizeof(float) * static_cast<size_t>(n),
                                                  Alignment))) {}
  ~AlignedFloats() { ::operator delete[](data, Alignment); }
  AlignedFloats(const AlignedFloats&) = delete;
  AlignedFloats& operator=(const AlignedFloats&) = delete;
  float* data;
};

struct SliceSpectra::Chunk {
  std::vector<int16_t> samples;
  std::vector<float> levels;
  int slices = 0;
  ChunkState state = ChunkState::Free;
};

SliceSpectra::SliceSpectra(int threads, int n, const float* windowCoef, float ampScale,
                           int slicesPerChunk)
    : m_n(n),
      m_windowCoef(windowCoef),
      m_ampScale(ampScale),
      m_slicesPerChunk(std::max(1, slicesPerChunk)),
      m_callerWindowed(std::make_unique<AlignedFloats>(n)) {
  const int count = std::max(1, threads);
  for (int i = 0; i < std::max(4, 2 * count); ++i) {
    auto& chunk = m_chunks.emplace_back(std::make_unique<Chunk>());
    chunk->samples.resize(static_cast<size_t>(m_slicesPerChunk) * n);
    chunk->levels.resize(static_cast<size_t>(m_slicesPerChunk) * (n / 2));
  }
  for (int worker = 1; worker < count; ++worker) m_workers.emplace_back([this] { Work(); });
}

SliceSpectra::~SliceSpectra() {
  {
    const std::lock_guard lock(m_mutex);
    m_ending = true;
  }
  m_published.notify_all();
  m_workers.clear();  // joins, before the chunks go
}

std::span<int16_t> SliceSpectra::FreeChunk() {
  if (m_filled - m_folded == m_chunks.size()) return {};
  return m_chunks[m_filled % m_chunks.size()]->samples;
}

void SliceSpectra::Publish(int slices) {
  {
    const std::lock_guard lock(m_mutex);
    Chunk& chunk = *m_chunks[m_filled % m_chunks.size()];
    chunk.slices = slices;
    chunk.state = ChunkState::Published;
    ++m_filled;
  }
  m_published.notify_one();
}

std::span<const float> SliceSpectra::Oldest() {
  Chunk& oldest = *m_chunks[m_folded % m_chunks.size()];
  std::unique_lock lock(m_mutex);
  while (oldest.state != ChunkState::Computed) {
    if (m_taken == m_folded && m_taken < m_filled) {
      // No worker has taken the oldest chunk yet: rather than wait, compute it here. A later
      // chunk is left to the workers, so that the folding goes on as soon as this one is done.
      Chunk& chunk = *m_chunks[m_taken++ % m_chunks.size()];
      chunk.state = ChunkState::Computing;
      lock.unlock();
      Compute(chunk, *m_callerWindowed);
      lock.lock();
      chunk.state = ChunkState::Computed;
    } else {
      m_computed.wait(lock);
    }
  }
  return std::span(oldest.levels).first(static_cast<size_t>(oldest.slices) * (m_n / 2));
}

void SliceSpectra::Release() {
  const std::lock_guard lock(m_mutex);
  m_chunks[m_folded++ % m_chunks.size()]->state = ChunkState::Free;
}

void SliceSpectra::Work() {
  AlignedFloats windowed(m_n);
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_published.wait(lock, [this] { return m_ending || m_taken < m_filled; });
    if (m_ending) return;
    Chunk& chunk = *m_chunks[m_taken++ % m_chunks.size()];
    chunk.state = ChunkState::Computing;
    lock.unlock();
    Compute(chunk, windowed);
    lock.lock();
    chunk.state = ChunkState::Computed;
    m_computed.notify_one();
  }
}

void SliceSpectra::Compute(Chunk& chunk, AlignedFloats& windowed) {
  const int n = m_n;
  float* const buffer = windowed.data;
  for (int s = 0; s < chunk.slices; ++s) {
    const int16_t* samples = chunk.samples.data() + static_cast<size_t>(s) * n;
    for (int j = 0; j < n; ++j) buffer[j] = samples[j] * m_windowCoef[j];
    SliceLevelsDb(n, buffer, m_ampScale, chunk.levels.data() + static_cast<size_t>(s) * (n / 2));
  }
}
