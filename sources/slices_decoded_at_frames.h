#pragma once
// The whole slices of a file whose decoder seeks exactly (SndfileReader::SeeksExactly), decoded
// at their frames by the threads that compute them, each through a decoder of its own beside
// the file's: a FLAC or W64 file then decodes on every core instead of one. The samples are
// those of reading the file in order. Anything else than all the frames asked for (a fault, a
// file cut shorter, a decoder that does not open) marks the slices as not the file's: they are
// then to be read again in order, which finds the reason and the frames before it as one thread
// does.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "slice_level_threads.h"

class SndfileReader;

template <class Sample>
class SlicesDecodedAtFrames {
 public:
  // Slices of n samples of `channel` (1 = first) of the file `file` has open, which must stay
  // open while this lives.
  SlicesDecodedAtFrames(const SndfileReader& file, int channel, int n);
  ~SlicesDecodedAtFrames();
  SlicesDecodedAtFrames(const SlicesDecodedAtFrames&) = delete;
  SlicesDecodedAtFrames& operator=(const SlicesDecodedAtFrames&) = delete;

  // The whole slices decoded from firstSlice on into samples, from any thread; fewer when the
  // read came short, which marks Failed.
  int ReadAt(uint64_t firstSlice, std::span<Sample> samples);
  SliceLevelThreads::SliceReader<Sample> Reader();
  bool Failed() const { return m_failed.load(); }

 private:
  // A decoder no thread reads with, opened when none is free; null when none opens.
  std::unique_ptr<SndfileReader> Take();
  void Give(std::unique_ptr<SndfileReader> decoder);

  const SndfileReader& m_file;
  const int m_channel, m_n;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<SndfileReader>> m_free;
  std::atomic<bool> m_failed{false};
};
