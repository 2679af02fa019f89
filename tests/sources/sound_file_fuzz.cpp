#include "sound_file_fuzz.h"

#include <sndfile.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "file_analysis.h"
#include "recording_batch_listener.h"
#include "slices_decoded_at_frames.h"
#include "sndfile_reader.h"
#include "wav_fixtures.h"

namespace {

constexpr int FuzzWindowSize = 1024;

// The input as a file that vanishes with its descriptor.
class MemoryFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes) : m_fd(memfd_create("fuzz", MFD_CLOEXEC)) {
    if (m_fd < 0) std::abort();
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) std::abort();
      written += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() { ::close(m_fd); }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

 private:
  int m_fd;
};

void ReadEveryChannel(const std::string& path) {
  SndfileReader reader;
  if (!reader.Open(path)) {
    if (reader.Error() == SoundFileError::None || reader.ErrorReason().empty()) std::abort();
    return;
  }
  const SoundFileFormat format = reader.Format();
  if (format.frames < 0 || format.channels < 1) std::abort();
  std::vector<int16_t> chunk(777);
  for (int channel = 1; channel <= std::min(format.channels, 3); ++channel) {
    if (!reader.Open(path)) std::abort();
    int got = 0;
    do {
      got = reader.ReadChannel(channel, chunk);
      if (got < 0 || got > static_cast<int>(chunk.size())) std::abort();
    } while (got > 0);
  }
}

// The threads decode a file that seeks exactly at frames, beside the file's decoder, and trust
// what they decode when every read comes whole. Read as they read it (the first chunk first,
// the others from the end back, through one decoder that seeks), the slices must then be those
// of reading the file in order, and the file in order must hold them all.
void DecodeBesideAsInOrder(const std::string& path) {
  SndfileReader file;
  if (!file.Open(path) || !file.SeeksExactly()) return;
  constexpr int N = 256, PerRead = 4;
  const int64_t slices = file.Format().frames / N;
  if (slices == 0 || slices > (int64_t{1} << 14)) return;
  std::vector<float> inOrder(static_cast<size_t>(slices) * N);
  const int inOrderGot = file.ReadChannel(1, std::span(inOrder));
  SlicesDecodedAtFrames<float> decoded(file, 1, N);
  std::vector<float> got(inOrder.size());
  const int64_t reads = (slices + PerRead - 1) / PerRead;
  for (int64_t k = 0; k < reads; ++k) {
    const int64_t first = (k == 0 ? 0 : reads - k) * PerRead;
    const auto count = static_cast<size_t>(std::min<int64_t>(PerRead, slices - first) * N);
    decoded.ReadAt(static_cast<uint64_t>(first), std::span(got).subspan(first * N, count));
  }
  if (decoded.Failed()) return;  // read in order instead
  if (inOrderGot != static_cast<int>(inOrder.size()) ||
      std::memcmp(got.data(), inOrder.data(), got.size() * sizeof(float)) != 0)
    std::abort();
}

void AnalyzeAsBatch(const std::string& path, std::span<const uint8_t> bytes) {
  AnalyzerState state;
  RecordingBatchListener listener(state);
  RecordingBatchListener::Prepare(state, FuzzWindowSize, 22050, listener.windowType);
  listener.channelAnswers.push_back(bytes.size() % 2 == 0 ? 2 : 1);
  FileAnalysis analysis(state, listener, {.clock = [] { return std::chrono::nanoseconds(0); }});
  state.FileRunning = true;
  analysis.StaticFileGet(path, 1, 1);
  if (state.FileRunning || state.WindowCoef.size() != FuzzWindowSize) std::abort();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void AnalyzeFuzzInput(std::span<const uint8_t> bytes) {
  const MemoryFile file(bytes);
  ReadEveryChannel(file.Path());
  DecodeBesideAsInOrder(file.Path());
  AnalyzeAsBatch(file.Path(), bytes);
}

std::vector<std::vector<uint8_t>> SeedSoundFiles() {
  const auto samples = Ramp(2 * FuzzWindowSize + 77, -20000, 13);
  WavLayout stereo;
  stereo.channels = 2;
  WavLayout chunked;
  chunked.chunksBeforeData = {{"LIST", std::vector<uint8_t>(21, 'a')}, {"fact", {1, 2, 3, 4}}};
  WavLayout piped;
  piped.claimedDataBytes = 0xFFFFFFFF;
  std::vector<std::vector<uint8_t>> seeds = {WavBytes({}, samples), WavBytes(stereo, samples),
                                             WavBytes(chunked, samples), WavBytes(piped, samples)};
  const TempDir dir;
  for (const int format : {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, SF_FORMAT_RF64 | SF_FORMAT_PCM_16,
                           SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_W64 | SF_FORMAT_PCM_16,
                           SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                           SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM}) {
    const std::string path = dir.File("seed");
    WriteSoundFile(path, format, 44100, 2, std::span(samples).first(samples.size() / 2 * 2));
    seeds.push_back(FileBytes(path));
  }
  return seeds;
}
