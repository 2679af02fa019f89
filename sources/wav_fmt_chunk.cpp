#include "wav_fmt_chunk.h"

#include <array>
#include <cstring>

namespace {

// A header walk stops here: no real file puts its format chunk behind this many others.
constexpr int MaxChunks = 64;

uint32_t Number(const uint8_t* bytes, int width, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int at = bigEndian ? i : width - 1 - i;
    value = (value << 8) | bytes[at];
  }
  return value;
}

bool IdIs(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

}  // namespace

std::optional<DeclaredWavFormat> ReadWavFmtChunk(const ReadAt& read) {
  std::array<uint8_t, 12> riff{};
  if (read(0, riff) != riff.size() || !IdIs(&riff[8], "WAVE")) return std::nullopt;
  const bool bigEndian = IdIs(&riff[0], "RIFX");
  if (!bigEndian && !IdIs(&riff[0], "RIFF") && !IdIs(&riff[0], "RF64")) return std::nullopt;
  uint64_t offset = riff.size();
  for (int chunk = 0; chunk < MaxChunks; ++chunk) {
    std::array<uint8_t, 24> head{};  // the chunk's id and size, and a fmt chunk's first 16 bytes
    const size_t got = read(offset, head);
    if (got < 8) return std::nullopt;
    const uint32_t size = Number(&head[4], 4, bigEndian);
    if (IdIs(&head[0], "fmt ")) {
      if (size < 16 || got < head.size()) return std::nullopt;
      DeclaredWavFormat format;
      format.channels = static_cast<int32_t>(Number(&head[10], 2, bigEndian));
      format.sampleRate = Number(&head[12], 4, bigEndian);
      format.bitsPerSample = static_cast<int32_t>(Number(&head[22], 2, bigEndian));
      return format;
    }
    offset += 8 + uint64_t{size} + size % 2;  // chunks are padded to an even length
  }
  return std::nullopt;
}
