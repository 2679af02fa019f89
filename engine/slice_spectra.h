#pragma once
// The levels of a file's slices on worker threads that each keep their own transform plans and
// buffers: for every slice, bit for bit the levels TransformWindowedSlice writes to RealOut for
// it. One thread (the caller) fills chunks of slices with samples in order and takes their
// levels back in the same order, to fold them into the average; the workers compute whatever
// chunk is filled next, so a worker that the system holds up delays only its own chunk. The
// chunks form a ring of fixed size: memory does not grow with the file.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class SliceSpectra {
 public:
  // threads >= 1 compute (threads - 1 workers, and the caller when it would wait) slices of n
  // samples under windowCoef (n coefficients, kept by the caller) at ampScale, in chunks of
  // slicesPerChunk slices, 2 chunks per thread in the ring (at least 4).
  SliceSpectra(int threads, int n, const float* windowCoef, float ampScale, int slicesPerChunk);
  // Ends the workers once each has finished the chunk it computes.
  ~SliceSpectra();
  SliceSpectra(const SliceSpectra&) = delete;
  SliceSpectra& operator=(const SliceSpectra&) = delete;

  int SlicesPerChunk() const { return m_slicesPerChunk; }

  // The samples of the next chunk to fill (SlicesPerChunk() * n), or empty when every chunk of
  // the ring is filled and not yet released.
  std::span<int16_t> FreeChunk();
  // The chunk of FreeChunk holds `slices` whole slices (1 .. SlicesPerChunk()): compute them.
  void Publish(int slices);
  // Whether a published chunk is still to be taken.
  bool AnyPublished() const { return m_folded < m_filled; }
  // The levels (n/2 per slice) of the oldest published chunk, once computed (by the caller
  // when no worker has taken it). Valid until Release.
  std::span<const float> Oldest();
  // The oldest chunk is done with: its place takes the next chunk to fill.
  void Release();

 private:
  enum class ChunkState { Free, Published, Computing, Computed };
  struct Chunk;
  struct AlignedFloats;

  void Work();
  // Computes the chunk's slices with this thread's buffer.
  void Compute(Chunk& chunk, AlignedFloats& windowed);

  const int m_n;
  const float* m_windowCoef;
  const float m_ampScale;
  const int m_slicesPerChunk;
  std::vector<std::unique_ptr<Chunk>> m_chunks;
  std::unique_ptr<AlignedFloats> m_callerWindowed;
  std::mutex m_mutex;
  std::condition_variable m_published;  // for the workers: a chunk to compute, or the end
  std::condition_variable m_computed;   // for the caller: a chunk computed
  // Chunks counted from the file's first: filled >= taken for computing >= folded.
  uint64_t m_filled = 0, m_taken = 0, m_folded = 0;
  bool m_ending = false;
  std::vector<std::jthread> m_workers;
};
