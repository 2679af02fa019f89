#include "wav_fmt_chunk.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "wav_fixtures.h"

namespace {

std::optional<DeclaredWavFormat> Parse(const std::vector<uint8_t>& bytes) {
  return ReadWavFmtChunk([&](uint64_t offset, std::span<uint8_t> buffer) -> size_t {
    if (offset >= bytes.size()) return 0;
    const size_t count = std::min<size_t>(buffer.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<long>(offset), count, buffer.begin());
    return count;
  });
}

std::vector<uint8_t> Written(int format, int rate, int channels) {
  const TempDir dir;
  const std::string path = dir.File("fixture");
  WriteSoundFile(path, format, rate, channels, Ramp(200 * channels));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ChunkCase {
  std::string name;
  std::function<std::vector<uint8_t>()> bytes;
  std::optional<DeclaredWavFormat> expected;
};

class FmtChunk : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(FmtChunk, GivesTheDeclaredRateBitsAndChannels) {
  const auto got = Parse(GetParam().bytes());
  const auto& want = GetParam().expected;
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->sampleRate, want->sampleRate);
  EXPECT_EQ(got->bitsPerSample, want->bitsPerSample);
  EXPECT_EQ(got->channels, want->channels);
}

WavLayout Layout(int64_t rate, int16_t bits, int16_t channels = 1) {
  WavLayout layout;
  layout.sampleRate = rate;
  layout.bitsPerSample = bits;
  layout.channels = channels;
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FmtChunk,
    ::testing::Values(
        ChunkCase{"Canonical", [] { return WavBytes(Layout(22050, 16), Ramp(10)); },
                  DeclaredWavFormat{22050, 16, 1}},
        ChunkCase{"TwelveBitsStereo", [] { return WavBytes(Layout(44100, 12, 2), Ramp(10)); },
                  DeclaredWavFormat{44100, 12, 2}},
        ChunkCase{"RateAboveTwoToThe31", [] { return WavBytes(Layout(0xFFFFFFFF, 16), Ramp(10)); },
                  DeclaredWavFormat{0xFFFFFFFF, 16, 1}},
        ChunkCase{"BehindAnOddSizedChunk",
                  [] {
                    auto bytes = WavBytes(Layout(32768, 16), Ramp(10));
                    // Move "fmt " behind a 3-byte chunk padded to 4.
                    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 1, 2, 3, 0};
                    bytes.insert(bytes.begin() + 12, junk.begin(), junk.end());
                    return bytes;
                  },
                  DeclaredWavFormat{32768, 16, 1}},
        ChunkCase{
            "BigEndianRifx",
            [] { return Written(SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 32768, 2); },
            DeclaredWavFormat{32768, 16, 2}},
        ChunkCase{"Rf64", [] { return Written(SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 44100, 1); },
                  DeclaredWavFormat{44100, 24, 1}},
        ChunkCase{"Aiff", [] { return Written(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1); },
                  std::nullopt},
        ChunkCase{"ShortFmtChunk",
                  [] {
                    auto bytes = WavBytes(Layout(22050, 16), Ramp(10));
                    bytes[16] = 14;
                    return bytes;
                  },
                  std::nullopt},
        ChunkCase{"CutInsideTheFmtChunk",
                  [] {
                    auto bytes = WavBytes(Layout(22050, 16), Ramp(10));
                    bytes.resize(30);
                    return bytes;
                  },
                  std::nullopt},
        ChunkCase{"Empty", [] { return std::vector<uint8_t>{}; }, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
