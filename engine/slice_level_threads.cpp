#include "slice_level_threads.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "analyze_slice.h"
#include "decibel_levels.h"
#include "fft_lib.h"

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

// The chunks' and the threads' buffers lie in two stores made at the start, neither cleared nor
// touched: a short file's pages are never made, a long one's are made by the threads that
// first write them, side by side, and no thread maps memory while the others fault theirs in.
// Large pages: in small ones, the faults of a long file's first chunks queued on the process's
// memory-map lock and held most threads up for the first tenth of a second.
namespace {

template <class Sample>
void WindowSamples(const Sample* samples, const float* coefficients, int n, float* windowed) {
  for (int j = 0; j < n; ++j) windowed[j] = samples[j] * coefficients[j];
}

}  // namespace

struct SliceLevelThreads::Chunk {
  int16_t* samples = nullptr;     // filled by the caller; with ReadSlices, not used
  float* floatSamples = nullptr;  // in place of samples for SampleType::Float
  float* levels = nullptr;
  float* powers = nullptr;  // with powers only
  int slices = 0;
  uint64_t firstSlice = 0;  // of the file's whole slices
  int rangesFolded = 0;
  ChunkState state = ChunkState::Free;
};

// What a computing thread needs of its own.
struct SliceLevelThreads::Workspace {
  explicit Workspace(int n) : windowed(n) {}
  AlignedFloats windowed;         // a slice's windowed samples
  int16_t* samples = nullptr;     // with ReadSlices, the chunk read
  float* floatSamples = nullptr;  // with ReadFloatSlices, the chunk read
};

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                                     int slicesPerChunk, bool withPowers, SampleType sampleType)
    : SliceLevelThreads(threads, n, windowCoef, ampScale, slicesPerChunk, nullptr, {}, {},
                        withPowers, sampleType) {}

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                                     int slicesPerChunk, Fold fold, ReadSlices read,
                                     SampleType sampleType)
    : SliceLevelThreads(threads, n, windowCoef, ampScale, slicesPerChunk, &fold, std::move(read),
                        {}, fold.power && fold.power->IsOn(), sampleType) {}

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                                     int slicesPerChunk, Fold fold, ReadFloatSlices read)
    : SliceLevelThreads(threads, n, windowCoef, ampScale, slicesPerChunk, &fold, {},
                        std::move(read), fold.power && fold.power->IsOn(), SampleType::Float) {}

SliceLevelThreads::SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale,
                                     int slicesPerChunk, const Fold* fold, ReadSlices read,
                                     ReadFloatSlices readFloats, bool withPowers,
                                     SampleType sampleType)
    : m_n(n),
      m_windowCoef(windowCoef, windowCoef + n),
      m_ampScale(ampScale),
      m_slicesPerChunk(std::max(1, slicesPerChunk)),
      m_withPowers(withPowers),
      m_sampleType(sampleType),
      m_folding(fold != nullptr),
      m_threads(std::max(1, threads)),
      m_read(std::move(read)),
      m_readFloats(std::move(readFloats)) {
  const int count = m_threads;
  if (m_folding) {
    CutBinRanges(count);
    BeginFolding(*fold);
  }
  MakeBuffers(count);
  for (int worker = 1; worker < count; ++worker)
    m_workers.emplace_back([this, worker] { Work(*m_workspaces[worker]); });
}

void SliceLevelThreads::BeginFolding(const Fold& fold) {
  if ((fold.power && fold.power->IsOn()) != m_withPowers)
    throw std::logic_error("a power average where the threads were made for none, or none");
  m_fold = fold;
  m_filled = m_taken = m_folded = 0;
  m_endChunk = std::numeric_limits<uint64_t>::max();
  m_slicesFilled = m_slicesFolded = m_slicesToRead = 0;
  std::fill(m_rangeNext.begin(), m_rangeNext.end(), 0);
  const int bins = m_n / 2;
  if (!m_average) m_average = std::make_unique<AlignedArray<double>>(bins);
  std::copy_n(m_fold.average, bins, m_average->data);
  if (!m_newest) m_newest = std::make_unique<AlignedFloats>(bins);
  m_maxima.reset();
  if (m_fold.maxima) {
    m_maxima = std::make_unique<AlignedFloats>(bins);
    std::copy_n(m_fold.maxima, bins, m_maxima->data);
  }
  if (m_withPowers) {
    if (m_fold.power->Sums().size() != static_cast<size_t>(bins))
      throw std::logic_error("a power average of another bin count");
    if (!m_powerSums) m_powerSums = std::make_unique<AlignedArray<double>>(bins);
    std::copy_n(m_fold.power->Sums().data(), bins, m_powerSums->data);
    m_powerSlicesBefore = m_fold.power->Slices();
  }
}

bool SliceLevelThreads::Serves(int threads, int n, const float* windowCoef, float ampScale,
                               int slicesPerChunk, bool withPowers, SampleType sampleType) const {
  return m_folding && std::max(1, threads) <= m_threads && n == m_n &&
         std::equal(windowCoef, windowCoef + n, m_windowCoef.begin()) && ampScale == m_ampScale &&
         std::max(1, slicesPerChunk) == m_slicesPerChunk && withPowers == m_withPowers &&
         sampleType == m_sampleType;
}

void SliceLevelThreads::Refold(Fold fold, ReadSlices read) {
  if (m_sampleType != SampleType::Int16 && read)
    throw std::logic_error("16-bit reads for threads made for floats");
  Restart(fold, std::move(read), {});
}

void SliceLevelThreads::Refold(Fold fold, ReadFloatSlices read) {
  if (m_sampleType != SampleType::Float)
    throw std::logic_error("float reads for threads made for 16-bit samples");
  Restart(fold, {}, std::move(read));
}

void SliceLevelThreads::Restart(const Fold& fold, ReadSlices read, ReadFloatSlices readFloats) {
  if (!m_folding) throw std::logic_error("a new fold for threads that do not fold");
  const std::lock_guard lock(m_mutex);
  m_read = std::move(read);
  m_readFloats = std::move(readFloats);
  BeginFolding(fold);
  for (auto& chunk : m_chunks) chunk->state = ChunkState::Free;
}

void SliceLevelThreads::MakeBuffers(int threads) {
  // Four chunks a thread: a thread the system holds up for a while holds up the fold behind
  // its chunk, and the others go on computing into the ring meanwhile.
  const int chunks = std::max(4, 4 * threads);
  const auto samples = static_cast<size_t>(m_slicesPerChunk) * m_n;
  const auto levels = static_cast<size_t>(m_slicesPerChunk) * (m_n / 2);
  m_levelStore = std::make_unique<HugePageStore>(sizeof(float) * levels * chunks);
  if (m_withPowers) m_powerStore = std::make_unique<HugePageStore>(sizeof(float) * levels * chunks);
  const bool floats = m_sampleType == SampleType::Float;
  // The samples of every chunk for a caller that fills them, and of one chunk a thread for
  // threads that read them, where they stay in the thread's cache: whichever way the next
  // file is read, the threads serve it, and only the pages of the way used are made.
  const size_t sampleBytes = (floats ? sizeof(float) : sizeof(int16_t)) * samples;
  m_sampleStore = std::make_unique<HugePageStore>(sampleBytes * static_cast<size_t>(chunks));
  m_readStore = std::make_unique<HugePageStore>(sampleBytes * static_cast<size_t>(threads));
  float* const levelStore = m_levelStore->As<float>();
  for (int i = 0; i < chunks; ++i) {
    auto& chunk = m_chunks.emplace_back(std::make_unique<Chunk>());
    chunk->levels = levelStore + levels * i;
    if (m_powerStore) chunk->powers = m_powerStore->As<float>() + levels * i;
    if (floats)
      chunk->floatSamples = m_sampleStore->As<float>() + samples * i;
    else
      chunk->samples = m_sampleStore->As<int16_t>() + samples * i;
  }
  for (int i = 0; i < threads; ++i) {
    auto& workspace = m_workspaces.emplace_back(std::make_unique<Workspace>(m_n));
    if (floats)
      workspace->floatSamples = m_readStore->As<float>() + samples * i;
    else
      workspace->samples = m_readStore->As<int16_t>() + samples * i;
  }
}

void SliceLevelThreads::CutBinRanges(int threads) {
  // Folding is a small part of the work: a range a thread at most, and wide enough that a turn
  // of folding outweighs taking it under the lock. Whole groups of 16 bins: the vector kernels
  // then split every range where they split the whole spectrum, and no two ranges share a
  // cache line.
  constexpr int Group = 16, MinimumBins = 64;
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
  return SamplesToFill();
}

std::span<float> SliceLevelThreads::FreeFloatChunk() {
  if (m_filled - m_folded == m_chunks.size()) return {};
  return FloatSamplesToFill();
}

void SliceLevelThreads::Publish(int slices) {
  {
    const std::lock_guard lock(m_mutex);
    PublishNext(slices);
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
      ComputeNext(lock, *m_workspaces[0]);
    } else {
      m_computed.wait(lock);
    }
  }
  return {oldest.levels, static_cast<size_t>(oldest.slices) * (m_n / 2)};
}

std::span<const float> SliceLevelThreads::OldestPowers() {
  if (!m_withPowers) return {};
  const Chunk& oldest = *m_chunks[m_folded % m_chunks.size()];
  return {oldest.powers, static_cast<size_t>(oldest.slices) * (m_n / 2)};
}

void SliceLevelThreads::Release() {
  const std::lock_guard lock(m_mutex);
  m_chunks[m_folded++ % m_chunks.size()]->state = ChunkState::Free;
}

void SliceLevelThreads::HelpUntilFree(std::unique_lock<std::mutex>& lock) {
  while (m_filled - m_folded == m_chunks.size()) {
    if (HasTask())
      RunTask(lock, *m_workspaces[0]);
    else
      m_freed.wait(lock);
  }
}

std::span<int16_t> SliceLevelThreads::HelpUntilFreeChunk() {
  std::unique_lock lock(m_mutex);
  HelpUntilFree(lock);
  return SamplesToFill();
}

std::span<float> SliceLevelThreads::HelpUntilFreeFloatChunk() {
  std::unique_lock lock(m_mutex);
  HelpUntilFree(lock);
  return FloatSamplesToFill();
}

void SliceLevelThreads::StartReading(uint64_t slices) {
  {
    const std::lock_guard lock(m_mutex);
    m_slicesToRead = slices;
    PublishFreeChunks();
  }
  m_published.notify_all();
}

bool SliceLevelThreads::HelpReading() {
  std::unique_lock lock(m_mutex);
  if (HasTask()) {
    RunTask(lock, *m_workspaces[0]);
    return true;
  }
  if (m_folded == FoldEnd() && (DataEnded() || m_slicesFilled == m_slicesToRead)) return false;
  m_freed.wait(lock);
  return true;
}

void SliceLevelThreads::StopReading() {
  const std::lock_guard lock(m_mutex);
  m_slicesToRead = m_slicesFilled;
}

void SliceLevelThreads::PublishFreeChunks() {
  while (m_filled - m_folded < m_chunks.size() && !DataEnded() && m_slicesFilled < m_slicesToRead)
    PublishNext(static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(m_slicesPerChunk),
                                                    m_slicesToRead - m_slicesFilled)));
}

void SliceLevelThreads::PublishNext(int slices) {
  Chunk& chunk = *m_chunks[m_filled % m_chunks.size()];
  chunk.slices = slices;
  chunk.firstSlice = m_slicesFilled;
  chunk.rangesFolded = 0;
  chunk.state = ChunkState::Published;
  m_slicesFilled += static_cast<uint64_t>(slices);
  ++m_filled;
}

std::span<int16_t> SliceLevelThreads::SamplesToFill() {
  if (Reads() || m_sampleType != SampleType::Int16) return {};
  return {m_chunks[m_filled % m_chunks.size()]->samples,
          static_cast<size_t>(m_slicesPerChunk) * m_n};
}

std::span<float> SliceLevelThreads::FloatSamplesToFill() {
  if (Reads() || m_sampleType != SampleType::Float) return {};
  return {m_chunks[m_filled % m_chunks.size()]->floatSamples,
          static_cast<size_t>(m_slicesPerChunk) * m_n};
}

std::span<const float> SliceLevelThreads::FinishFolding() {
  std::unique_lock lock(m_mutex);
  while (m_folded < FoldEnd()) {
    if (HasTask())
      RunTask(lock, *m_workspaces[0]);
    else
      m_freed.wait(lock);
  }
  // A thread may still read a chunk after the end of the data, which nothing folds: once this
  // returns, the source may close.
  m_freed.wait(lock, [this] { return m_tasksRunning == 0; });
  const int bins = m_n / 2;
  std::copy_n(m_average->data, bins, m_fold.average);
  if (m_maxima) std::copy_n(m_maxima->data, bins, m_fold.maxima);
  if (m_powerSums) {
    m_fold.power->Replace({m_powerSums->data, static_cast<size_t>(bins)},
                          m_powerSlicesBefore + static_cast<long long>(m_slicesFolded));
  }
  if (m_slicesFolded == 0) return {};
  return {m_newest->data, static_cast<size_t>(bins)};
}

uint64_t SliceLevelThreads::SlicesFolded() {
  const std::lock_guard lock(m_mutex);
  return m_slicesFolded;
}

bool SliceLevelThreads::DataEnded() const { return m_endChunk < m_filled; }

uint64_t SliceLevelThreads::FoldEnd() const { return DataEnded() ? m_endChunk + 1 : m_filled; }

namespace {

// Where a slice's values of bins [begin, end) lie in a chunk's store of n/2 values a slice.
size_t OffsetInChunk(bool byRanges, int slicesPerChunk, int bins, int slice, int begin, int end) {
  if (!byRanges) return static_cast<size_t>(slice) * bins + begin;
  return static_cast<size_t>(slicesPerChunk) * begin + static_cast<size_t>(slice) * (end - begin);
}

}  // namespace

float* SliceLevelThreads::LevelsAt(Chunk& chunk, int slice, int begin, int end) const {
  return chunk.levels + OffsetInChunk(m_folding, m_slicesPerChunk, m_n / 2, slice, begin, end);
}

float* SliceLevelThreads::PowersAt(Chunk& chunk, int slice, int begin, int end) const {
  return chunk.powers + OffsetInChunk(m_folding, m_slicesPerChunk, m_n / 2, slice, begin, end);
}

bool SliceLevelThreads::HasTask() const { return m_taken < FoldEnd() || ReadyRange() >= 0; }

bool SliceLevelThreads::Foldable(uint64_t chunk) const {
  return chunk < m_taken && chunk <= m_endChunk &&
         m_chunks[chunk % m_chunks.size()]->state == ChunkState::Computed;
}

void SliceLevelThreads::WakeForTasks() {
  // A thread that takes a task wakes one more while chunks wait to be computed: many new chunks
  // wake as many threads, one after the other, and no more threads than there are chunks. A
  // range's fold is too short to pay for a thread's waking: the thread that made it ready
  // folds it next, or any thread that comes back for work.
  if (m_taken < FoldEnd()) m_published.notify_one();
}

int SliceLevelThreads::ReadyRange() const {
  for (size_t r = 0; r < m_rangeNext.size(); ++r)
    if (!m_rangeBusy[r] && Foldable(m_rangeNext[r])) return static_cast<int>(r);
  return -1;
}

void SliceLevelThreads::RunTask(std::unique_lock<std::mutex>& lock, Workspace& workspace) {
  if (const int r = ReadyRange(); r >= 0) {
    // Every computed chunk that follows in the ring goes in the same turn.
    const uint64_t first = m_rangeNext[r];
    int count = 1;
    while (Foldable(first + count)) ++count;
    m_rangeBusy[r] = 1;
    ++m_tasksRunning;
    WakeForTasks();
    lock.unlock();
    FoldRange(first, count, m_rangeStart[r], m_rangeStart[r + 1]);
    lock.lock();
    --m_tasksRunning;
    m_rangeBusy[r] = 0;
    m_rangeNext[r] += static_cast<uint64_t>(count);
    const int ranges = static_cast<int>(m_rangeNext.size());
    for (int c = 0; c < count; ++c) ++m_chunks[(first + c) % m_chunks.size()]->rangesFolded;
    // Each range folds the chunks in order, so they end folded in order.
    while (m_folded < m_filled && m_chunks[m_folded % m_chunks.size()]->rangesFolded == ranges) {
      Chunk& folded = *m_chunks[m_folded++ % m_chunks.size()];
      m_slicesFolded += static_cast<uint64_t>(folded.slices);
      folded.state = ChunkState::Free;
    }
    if (Reads()) PublishFreeChunks();
    // The caller may wait for a chunk freed or for the end.
    m_freed.notify_one();
    return;
  }
  ComputeNext(lock, workspace);
  m_freed.notify_one();
}

void SliceLevelThreads::ComputeNext(std::unique_lock<std::mutex>& lock, Workspace& workspace) {
  const uint64_t index = m_taken++;
  Chunk& chunk = *m_chunks[index % m_chunks.size()];
  chunk.state = ChunkState::Computing;
  ++m_tasksRunning;
  WakeForTasks();
  lock.unlock();
  const bool cameShort = !ReadInto(chunk, workspace);
  Compute(chunk, workspace);
  lock.lock();
  --m_tasksRunning;
  if (cameShort) m_endChunk = std::min(m_endChunk, index);
  chunk.state = ChunkState::Computed;
}

void SliceLevelThreads::FoldRange(uint64_t first, int count, int begin, int end) {
  const int width = end - begin;
  double* const average = m_average->data + begin;
  float* __restrict const maxima = m_maxima ? m_maxima->data + begin : nullptr;
  double* const powerSums = m_powerSums ? m_powerSums->data + begin : nullptr;
  for (int c = 0; c < count; ++c) {
    Chunk& chunk = *m_chunks[(first + c) % m_chunks.size()];
    for (int s = 0; s < chunk.slices; ++s) {
      const float* __restrict const levels = LevelsAt(chunk, s, begin, end);
      const auto weight = static_cast<int>(m_fold.firstWeight + chunk.firstSlice + s);
      if (maxima)
        FoldIntoAverageAndMaxima(levels, width, weight, average, maxima);
      else
        FoldIntoAverage(levels, width, weight, average);
      if (powerSums) AddPowers(PowersAt(chunk, s, begin, end), width, powerSums);
    }
    if (chunk.slices > 0) {
      const float* last = LevelsAt(chunk, chunk.slices - 1, begin, end);
      std::copy(last, last + width, m_newest->data + begin);
    }
  }
}

bool SliceLevelThreads::ReadInto(Chunk& chunk, Workspace& workspace) {
  if (!Reads()) return true;
  const int wanted = chunk.slices;
  const size_t count = static_cast<size_t>(wanted) * m_n;
  const int whole = m_readFloats ? m_readFloats(chunk.firstSlice, {workspace.floatSamples, count})
                                 : m_read(chunk.firstSlice, {workspace.samples, count});
  chunk.slices = std::clamp(whole, 0, wanted);
  return whole >= wanted;
}

void SliceLevelThreads::Work(Workspace& workspace) {
  // Before any chunk: planning takes this thread's first memory, and mapping it then waits for
  // every other thread's page faults, and theirs for it.
  PrepareTransforms(m_n);
  std::unique_lock lock(m_mutex);
  if (m_folding) {
    for (;;) {
      m_published.wait(lock, [this] { return m_ending || HasTask(); });
      if (m_ending) return;
      RunTask(lock, workspace);
    }
  }
  for (;;) {
    m_published.wait(lock, [this] { return m_ending || m_taken < m_filled; });
    if (m_ending) return;
    ComputeNext(lock, workspace);
    m_computed.notify_one();
  }
}

void SliceLevelThreads::Compute(Chunk& chunk, Workspace& workspace) {
  const int n = m_n;
  float* const windowed = workspace.windowed.data;
  const int16_t* const chunkSamples = Reads() ? workspace.samples : chunk.samples;
  const float* const chunkFloats = Reads() ? workspace.floatSamples : chunk.floatSamples;
  for (int s = 0; s < chunk.slices; ++s) {
    const size_t first = static_cast<size_t>(s) * n;
    if (chunkFloats)
      WindowSamples(chunkFloats + first, m_windowCoef.data(), n, windowed);
    else
      WindowSamples(chunkSamples + first, m_windowCoef.data(), n, windowed);
    if (!m_folding) {
      if (m_withPowers)
        SliceLevelsAndPowers(n, windowed, m_ampScale, LevelsAt(chunk, s, 0, n / 2),
                             PowersAt(chunk, s, 0, n / 2));
      else
        SliceLevelsDb(n, windowed, m_ampScale, LevelsAt(chunk, s, 0, n / 2));
      continue;
    }
    // With Fold, each range's levels go from the transform's bins straight to their place: a
    // range starts on a whole group of 16 bins, where the vector kernels split the whole
    // spectrum too, so its levels have the bits of the whole spectrum's.
    const float* const pairs = RealHalfSpectrum(n, windowed);
    for (size_t r = 0; r + 1 < m_rangeStart.size(); ++r) {
      const int begin = m_rangeStart[r], end = m_rangeStart[r + 1];
      if (m_withPowers)
        ScaledLevelsAndPowersFromPairs(pairs + 2 * begin, end - begin, m_ampScale,
                                       LevelsAt(chunk, s, begin, end),
                                       PowersAt(chunk, s, begin, end));
      else
        ScaledLevelsDbFromPairs(pairs + 2 * begin, end - begin, m_ampScale,
                                LevelsAt(chunk, s, begin, end));
    }
  }
}
