#include "slices_decoded_at_frames.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bad_sector.h"
#include "sndfile_reader.h"
#include "temp_dir.h"
#include "wav_fixtures.h"

namespace {

// Samples that no two frames share, a little under full scale, interleaved.
std::vector<float> Noise(int frames, int channels) {
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  uint32_t state = 12345;
  for (float& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = (static_cast<int>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23) * 0.9f;
  }
  return samples;
}

// Every frame of `channel` read in order from the start, as one thread reads the file.
template <class Sample>
std::vector<Sample> InOrder(const std::string& path, int channel) {
  SndfileReader reader;
  EXPECT_TRUE(reader.Open(path)) << reader.ErrorReason();
  std::vector<Sample> all(static_cast<size_t>(reader.Format().frames));
  EXPECT_EQ(reader.ReadChannel(channel, std::span(all)), static_cast<int>(all.size()));
  return all;
}

template <class Sample>
bool SameBits(std::span<const Sample> a, std::span<const Sample> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

struct Format {
  const char* name;
  int format;
  bool seeksExactly;
};

// A decoder beside the file's gives at any frame the samples of reading the file in order:
// jumping ahead, back, across the reader's blocks and up to the last frame, as floats and as
// 16-bit values, from either channel. Lossy and adaptive codecs are read in order only.
TEST(ReaderBeside, GivesTheSamplesInOrderAtAnyFrameOfEveryFormatThatSeeksExactly) {
  TempDir dir;
  constexpr int Frames = 3 * SndfileReader::BlockFrames + 1234;
  const Format formats[] = {
      {"flac16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"flac24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true},
      {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, true},
      {"aiff24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true},
      {"caf-float", SF_FORMAT_CAF | SF_FORMAT_FLOAT, true},
      {"au-ulaw", SF_FORMAT_AU | SF_FORMAT_ULAW, true},
      {"wav-ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, false},
      {"ogg-vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
  };
  const struct {
    int64_t first;
    int frames;
  } reads[] = {{SndfileReader::BlockFrames + 100, 5000},
               {7, 2 * SndfileReader::BlockFrames},
               {Frames - 3000, 3000},
               {0, 1024},
               {1024, 1024}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string path = dir.File(f.name);
    WriteSoundFile(path, f.format, 44100, 2, Noise(Frames, 2));
    SndfileReader file;
    ASSERT_TRUE(file.Open(path)) << file.ErrorReason();
    EXPECT_EQ(file.SeeksExactly(), f.seeksExactly);
    SndfileReader beside;
    ASSERT_EQ(beside.OpenBeside(file), f.seeksExactly);
    if (!f.seeksExactly) continue;
    EXPECT_EQ(beside.Format().frames, Frames);
    for (const int channel : {1, 2}) {
      const std::vector<float> floats = InOrder<float>(path, channel);
      const std::vector<int16_t> values = InOrder<int16_t>(path, channel);
      for (const auto& read : reads) {
        SCOPED_TRACE("channel " + std::to_string(channel) + " from " + std::to_string(read.first));
        std::vector<float> got(static_cast<size_t>(read.frames));
        ASSERT_TRUE(beside.SkipTo(read.first));
        ASSERT_EQ(beside.ReadChannel(channel, std::span(got)), read.frames);
        EXPECT_EQ(beside.NextFrame(), read.first + read.frames);
        EXPECT_TRUE(SameBits<float>(got, std::span(floats).subspan(read.first, read.frames)));
      }
      SndfileReader asValues;
      ASSERT_TRUE(asValues.OpenBeside(file));
      std::vector<int16_t> got(4000);
      ASSERT_TRUE(asValues.SkipTo(Frames - 4000));
      ASSERT_EQ(asValues.ReadChannel(channel, std::span(got)), 4000);
      EXPECT_TRUE(SameBits<int16_t>(got, std::span(values).last(4000)));
    }
    EXPECT_EQ(beside.Error(), SoundFileError::None) << beside.ErrorReason();
  }
}

// The decoder beside reads the file the first one has open, not whatever its path names now.
TEST(ReaderBeside, ReadsTheOpenFileAfterItsPathIsTakenByAnother) {
  TempDir dir;
  const std::string path = dir.File("take.flac");
  WriteSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, Noise(20000, 1));
  const std::vector<float> original = InOrder<float>(path, 1);
  SndfileReader file;
  ASSERT_TRUE(file.Open(path));
  const std::string other = dir.File("other.flac");
  WriteSoundFile(other, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, Noise(30000, 1));
  std::filesystem::rename(other, path);
  SndfileReader beside;
  ASSERT_TRUE(beside.OpenBeside(file)) << beside.ErrorReason();
  EXPECT_EQ(beside.Format().frames, 20000);
  std::vector<float> got(20000);
  ASSERT_EQ(beside.ReadChannel(1, std::span(got)), 20000);
  EXPECT_TRUE(SameBits<float>(got, original));
}

// Threads that take the slices out of order, each through whichever decoder is free, get the
// slices of the file read in order. A bad sector, or data cut shorter once the file is open,
// makes some read come short, and the slices are marked as not the file's.
TEST(SlicesDecodedAtFrames, AreTheFilesInOrderOrMarkedFailed) {
  TempDir dir;
  constexpr int N = 1024, Slices = 96, PerRead = 8;
  const std::string path = dir.File("take.flac");
  WriteSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 1, Noise(Slices * N + 500, 1));
  const std::vector<float> expected = InOrder<float>(path, 1);
  const auto size = std::filesystem::file_size(path);
  enum class Damage { None, BadSector, CutShorter };
  for (const Damage damage : {Damage::None, Damage::BadSector, Damage::CutShorter}) {
    SCOPED_TRACE(static_cast<int>(damage));
    const std::string copy = dir.File("copy" + std::to_string(static_cast<int>(damage)) + ".flac");
    std::filesystem::copy_file(path, copy);
    SndfileReader file;
    ASSERT_TRUE(file.Open(copy));
    if (damage == Damage::CutShorter) std::filesystem::resize_file(copy, size * 2 / 3);
    std::optional<BadSector> bad;
    if (damage == Damage::BadSector) bad.emplace(copy, size / 2);
    SlicesDecodedAtFrames<float> slices(file, 1, N);
    std::vector<float> got(expected.size());
    std::vector<int> whole(Slices / PerRead);
    {
      // Four threads, each taking every fourth read from the last one back.
      std::vector<std::jthread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
          for (int r = Slices / PerRead - 1 - t; r >= 0; r -= 4) {
            const auto first = static_cast<size_t>(r) * PerRead;
            whole[r] = slices.ReadAt(first, std::span(got).subspan(first * N, PerRead * N));
          }
        });
      }
    }
    if (damage != Damage::None) {
      EXPECT_TRUE(slices.Failed());
      continue;
    }
    EXPECT_FALSE(slices.Failed());
    EXPECT_EQ(whole, std::vector<int>(whole.size(), PerRead));
    EXPECT_TRUE(
        SameBits<float>(std::span(got).first(Slices * N), std::span(expected).first(Slices * N)));
  }
}

}  // namespace
