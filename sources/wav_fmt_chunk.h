#pragma once
// The format a WAVE file declares in its "fmt " chunk, read from the file's own bytes: the
// decoder reports only what it decodes (a header of 12 bits per sample in 2-byte blocks reads
// as 16-bit), and it refuses a rate of 0 without saying which rate it met.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

struct DeclaredWavFormat {
  int64_t sampleRate = 0;  // Hz, the unsigned 32-bit field as stored
  int32_t bitsPerSample = 0;
  int32_t channels = 0;
};

// Fills buffer with the bytes from offset on; returns how many it could read (fewer at the end).
using ReadAt = std::function<size_t(uint64_t offset, std::span<uint8_t> buffer)>;

// The fmt chunk of a RIFF (little-endian), RIFX (big-endian) or RF64 file of form WAVE,
// searched among the chunks from byte 12 on; nothing for other files or when no complete
// 16-byte fmt chunk is found among the first chunks.
std::optional<DeclaredWavFormat> ReadWavFmtChunk(const ReadAt& read);
