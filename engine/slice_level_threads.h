#pragma once
// The levels of a file's slices on worker threads that each keep their own transform plans and
// buffers: for every slice, bit for bit the levels TransformWindowedSlice writes to RealOut for
// it. One thread (the caller) fills chunks of slices with samples in order and takes their
// levels back in the same order, to fold them into the average; the workers compute whatever
// chunk is filled next, so a worker that the system holds up delays only its own chunk. The
// chunks form a ring of fixed size: memory does not grow with the file.
// When nothing needs the slices one by one, the threads also fold them (Fold): the bins are cut
// into ranges, and any thread folds a computed chunk into a range once the chunk before it is
// folded there, so every bin still takes the slices in slice order, with the same bits, while
// the ranges go on side by side. A thread held up in a range holds up only that range.
// With Fold, the threads can also read the slices (ReadSlices): the thread that computes a
// chunk reads it first, so that reading goes on side by side too, and the thread that frees a
// chunk publishes the next. A chunk that comes short ends the data: the chunks after it are
// neither computed nor folded, whatever they would have read.
// For a power average the threads also compute each slice's powers (SliceLevelsAndPowers) and,
// with Fold, add them per bin in slice order like the levels.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "huge_page_store.h"
#include "power_average.h"

class SliceLevelThreads {
 public:
  // threads >= 1 compute (threads - 1 workers, and the caller when it would wait) slices of n
  // samples under windowCoef (n coefficients, copied) at ampScale, in chunks of
  // slicesPerChunk slices, 4 chunks per thread in the ring (at least 4); withPowers, their
  // powers too (OldestPowers).
  // The chunks hold 16-bit samples, or floats on the 16-bit full scale (read without
  // ReadSlices, through the Float forms of FreeChunk and HelpUntilFreeChunk).
  enum class SampleType { Int16, Float };
  SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk,
                    bool withPowers = false, SampleType sampleType = SampleType::Int16);
  // Where the threads fold the slices: average (n/2 bins) as FoldIntoAverage at weight
  // firstWeight for the first slice published and one more for each next, and, unless null,
  // maxima (n/2 bins) keeps per bin std::max(held, level) as PeakHold does. The threads fold
  // copies of both, written back by FinishFolding. Unless null or off, power takes the
  // slices' powers as PowerAverage::Add would, also through a copy that FinishFolding writes
  // back with its slice count.
  struct Fold {
    double* average;
    float* maxima;
    int firstWeight;
    PowerAverage* power = nullptr;
  };
  // Reads the samples of the whole slices from firstSlice (of the file's, counted from 0) on
  // into samples, from any thread; returns the whole slices read, fewer at the end of the data.
  template <class Sample>
  using SliceReader = std::function<int(uint64_t firstSlice, std::span<Sample> samples)>;
  using ReadSlices = SliceReader<int16_t>;
  SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk,
                    Fold fold, ReadSlices read = {}, SampleType sampleType = SampleType::Int16);
  // The same with the threads reading floats on the 16-bit full scale (SampleType::Float).
  using ReadFloatSlices = SliceReader<float>;
  SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk,
                    Fold fold, ReadFloatSlices read);
  // Ends the workers once each has finished the chunk it computes.
  ~SliceLevelThreads();
  SliceLevelThreads(const SliceLevelThreads&) = delete;
  SliceLevelThreads& operator=(const SliceLevelThreads&) = delete;

  int SlicesPerChunk() const { return m_slicesPerChunk; }

  // Without Fold: the samples of the next chunk to fill (SlicesPerChunk() * n), or empty when
  // every chunk of the ring is filled and not yet released.
  std::span<int16_t> FreeChunk();
  std::span<float> FreeFloatChunk();
  // The chunk of FreeChunk holds `slices` whole slices (1 .. SlicesPerChunk()): compute them.
  void Publish(int slices);
  // With Fold, in place of FreeChunk (the threads free the chunks): computes and folds on this
  // thread until a chunk is free, and returns its samples to fill.
  std::span<int16_t> HelpUntilFreeChunk();
  std::span<float> HelpUntilFreeFloatChunk();
  // With ReadSlices, in place of HelpUntilFreeChunk and Publish: the threads read the file's
  // first `slices` whole slices, and whichever thread frees a chunk of the ring publishes the
  // next, so that no thread waits for another to hand out work.
  void StartReading(uint64_t slices);
  // Runs one task on this thread, or waits for one; false once all that was read is folded.
  bool HelpReading();
  // Publishes nothing more; what was published is still read and folded.
  void StopReading();
  // With Fold: computes and folds on this thread until every published slice is folded, or
  // with ReadSlices every slice before the end of the data, and no thread reads any more;
  // returns the levels of the last slice folded (empty when none was).
  std::span<const float> FinishFolding();
  // With Fold, after FinishFolding: the slices folded.
  uint64_t SlicesFolded();

  // With Fold, after FinishFolding: the same threads, plans and ring fold the next run, as new
  // SliceLevelThreads of the same arguments but fold and read would, with nothing of the last
  // run carried over. A batch of files makes them once, and faults their pages in once.
  void Refold(Fold fold, ReadSlices read = {});
  void Refold(Fold fold, ReadFloatSlices read);
  // Whether Refold serves a run that wants `threads` threads (these are as many or more) and
  // the other arguments these were made with.
  bool Serves(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk,
              bool withPowers, SampleType sampleType) const;

  // Without Fold: whether a published chunk is still to be taken.
  bool AnyPublished() const { return m_folded < m_filled; }
  // The levels (n/2 per slice) of the oldest published chunk, once computed (by the caller
  // when no worker has taken it). Valid until Release.
  std::span<const float> Oldest();
  // With withPowers, after Oldest: the powers (n/2 per slice) of the same chunk, slice after
  // slice as the levels; empty without withPowers. Valid until Release.
  std::span<const float> OldestPowers();
  // The oldest chunk is done with: its place takes the next chunk to fill.
  void Release();

 private:
  enum class ChunkState { Free, Published, Computing, Computed };
  struct Chunk;
  struct Workspace;
  template <class T>
  struct AlignedArray;
  using AlignedFloats = AlignedArray<float>;

  SliceLevelThreads(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk,
                    const Fold* fold, ReadSlices read, ReadFloatSlices readFloats, bool withPowers,
                    SampleType sampleType);
  // Whether the threads read the slices themselves.
  bool Reads() const { return m_read || m_readFloats; }
  void MakeBuffers(int threads);
  // Takes the fold's targets and starts counting chunks and slices afresh.
  void BeginFolding(const Fold& fold);
  void Restart(const Fold& fold, ReadSlices read, ReadFloatSlices readFloats);
  void Work(Workspace& workspace);
  // With ReadSlices, reads the chunk's samples, and its slices become those read; false when
  // they came short.
  bool ReadInto(Chunk& chunk, Workspace& workspace);
  // Whether a chunk read came short.
  bool DataEnded() const;
  // The chunks to fold: those up to the one that came short, or all published.
  uint64_t FoldEnd() const;
  // The samples of the chunk to fill next.
  std::span<int16_t> SamplesToFill();
  std::span<float> FloatSamplesToFill();
  // Waits, computing and folding on this thread, until a chunk is free (lock held).
  void HelpUntilFree(std::unique_lock<std::mutex>& lock);
  // The next chunk of the ring takes the next `slices` slices (lock held).
  void PublishNext(int slices);
  // With ReadSlices, publishes the next slices into every free chunk (lock held).
  void PublishFreeChunks();
  // Computes the chunk's slices with this thread's buffers.
  void Compute(Chunk& chunk, Workspace& workspace);
  // Takes the next published chunk and computes it with the lock released (lock held on entry
  // and on return).
  void ComputeNext(std::unique_lock<std::mutex>& lock, Workspace& workspace);
  void CutBinRanges(int threads);
  // With Fold: whether a computing or folding task waits; RunTask runs one (lock held on
  // entry and return), folding first, since a folded chunk frees its place in the ring.
  bool HasTask() const;
  void RunTask(std::unique_lock<std::mutex>& lock, Workspace& workspace);
  // On taking a task: wakes a worker when tasks remain.
  void WakeForTasks();
  // Whether the chunk is computed and before the end of the data, to be folded.
  bool Foldable(uint64_t chunk) const;
  // A range whose next chunk is foldable and that no thread folds, or -1.
  int ReadyRange() const;
  // Folds chunks [first, first + count) of the ring into bins [begin, end), and keeps the
  // levels of their last slice there.
  void FoldRange(uint64_t first, int count, int begin, int end);
  // Where the chunk's levels of the slice's bins [begin, end) lie: with Fold, range by range,
  // each range's slices one after the other, so that a range is folded from one stretch of
  // memory; else slice after slice.
  float* LevelsAt(Chunk& chunk, int slice, int begin, int end) const;
  // The same for the chunk's powers.
  float* PowersAt(Chunk& chunk, int slice, int begin, int end) const;

  const int m_n;
  const std::vector<float> m_windowCoef;
  const float m_ampScale;
  const int m_slicesPerChunk;
  const bool m_withPowers;
  const SampleType m_sampleType;
  std::vector<std::unique_ptr<Chunk>> m_chunks;
  std::unique_ptr<HugePageStore> m_levelStore, m_sampleStore, m_readStore, m_powerStore;
  std::vector<std::unique_ptr<Workspace>> m_workspaces;  // the caller's first
  std::mutex m_mutex;
  std::condition_variable m_published;  // for the workers: a chunk to compute, or the end
  std::condition_variable m_computed;   // for the caller: a chunk computed
  // Chunks counted from the file's first: filled >= taken for computing >= folded.
  uint64_t m_filled = 0, m_taken = 0, m_folded = 0;
  bool m_ending = false;
  const bool m_folding;
  const int m_threads;
  Fold m_fold{};
  ReadSlices m_read;
  ReadFloatSlices m_readFloats;
  int m_tasksRunning = 0;  // threads computing or folding with the lock released
  // The first chunk whose read came short: the last one folded.
  uint64_t m_endChunk = std::numeric_limits<uint64_t>::max();
  uint64_t m_slicesFilled = 0, m_slicesFolded = 0;
  uint64_t m_slicesToRead = 0;  // with ReadSlices
  long long m_powerSlicesBefore =
      0;  // with Fold and powers: the power average's count at the start
  // With Fold: range r holds bins [m_rangeStart[r], m_rangeStart[r + 1]); the next chunk it
  // folds, and whether a thread folds it now.
  std::vector<int> m_rangeStart;
  std::vector<uint64_t> m_rangeNext;
  std::vector<char> m_rangeBusy;
  // With Fold: the threads' copies, aligned so that no two ranges share a cache line.
  std::unique_ptr<AlignedArray<double>> m_average, m_powerSums;
  std::unique_ptr<AlignedFloats> m_maxima, m_newest;
  std::condition_variable m_freed;  // for the caller with Fold: a chunk freed or a task ready
  std::vector<std::jthread> m_workers;
};
