/*
 * Each ReadAt takes a decoder from a pool guarded by one mutex, or opens another, decodes with the
 * lock released, and gives it back only after a full read without error. The pool therefore never
 * holds more decoders than reads have run at once. A failure in one read marks the whole object
 * for good.
 */
#include "slices_decoded_at_frames.h"

#include "sndfile_reader.h"

template <class Sample>
SlicesDecodedAtFrames<Sample>::SlicesDecodedAtFrames(const SndfileReader& file, int channel, int n)
    : m_file(file), m_channel(channel), m_n(n) {}

template <class Sample>
SlicesDecodedAtFrames<Sample>::~SlicesDecodedAtFrames() = default;

template <class Sample>
int SlicesDecodedAtFrames<Sample>::ReadAt(uint64_t firstSlice, std::span<Sample> samples) {
  std::unique_ptr<SndfileReader> decoder = Take();
  if (!decoder) {
    m_failed = true;
    return 0;
  }
  // A decoder that goes on where its last read ended needs no seek, which costs FLAC a search.
  const auto first = static_cast<int64_t>(firstSlice) * m_n;
  int got = 0;
  if (decoder->NextFrame() == first || decoder->SkipTo(first))
    got = decoder->ReadChannel(m_channel, samples);
  // The count alone would miss a failed seek when samples is empty.
  if (static_cast<size_t>(got) < samples.size() || decoder->Error() != SoundFileError::None) {
    m_failed = true;
    decoder.reset();  // its position and state are no longer worth keeping
  }
  if (decoder) Give(std::move(decoder));
  // Whole slices only: with m_n = 576, 1500 frames give 2.
  return got / m_n;
}

template <class Sample>
SliceLevelThreads::SliceReader<Sample> SlicesDecodedAtFrames<Sample>::Reader() {
  // The callable holds this, so it must not outlive the object.
  return [this](uint64_t firstSlice, std::span<Sample> samples) {
    return ReadAt(firstSlice, samples);
  };
}

template <class Sample>
std::unique_ptr<SndfileReader> SlicesDecodedAtFrames<Sample>::Take() {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_free.empty()) {
      std::unique_ptr<SndfileReader> decoder = std::move(m_free.back());
      m_free.pop_back();
      return decoder;
    }
  }
  // Opened outside the lock, so other threads can take and give meanwhile.
  auto decoder = std::make_unique<SndfileReader>();
  if (!decoder->OpenBeside(m_file)) return nullptr;
  return decoder;
}

template <class Sample>
void SlicesDecodedAtFrames<Sample>::Give(std::unique_ptr<SndfileReader> decoder) {
  const std::lock_guard lock(m_mutex);
  m_free.push_back(std::move(decoder));
}

// The member templates are defined here, so other sources link only against these two
// instantiations.
template class SlicesDecodedAtFrames<int16_t>;
template class SlicesDecodedAtFrames<float>;
