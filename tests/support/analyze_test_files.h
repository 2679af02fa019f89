#pragma once
// Sound files for the analyzer tests, written with libsndfile (into a TempDir), and a
// deterministic test signal.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "wav_fixtures.h"

namespace analyze_test {

// A sine of the given cycles per 1024 samples plus seeded noise, so that every slice differs.
inline std::vector<int16_t> Signal(int count, double cyclesPer1024, unsigned seed,
                                   double amplitude = 12000) {
  std::mt19937 noise(seed);
  std::uniform_int_distribution<int> jitter(-300, 300);
  std::vector<int16_t> samples(count);
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * M_PI * cyclesPer1024 * i / 1024.0)) + jitter(noise));
  return samples;
}

// Interleaves one vector per channel.
inline std::vector<int16_t> Interleave(const std::vector<int16_t>& left,
                                       const std::vector<int16_t>& right) {
  std::vector<int16_t> frames;
  for (size_t i = 0; i < left.size(); ++i) {
    frames.push_back(left[i]);
    frames.push_back(right[i]);
  }
  return frames;
}

// A WAV file of interleaved samples; subtype is an SF_FORMAT_PCM_* constant.
inline std::string WriteWav(const std::string& path, int rate, int channels,
                            const std::vector<int16_t>& interleaved,
                            int subtype = SF_FORMAT_PCM_16) {
  WriteSoundFile(path, SF_FORMAT_WAV | subtype, rate, channels, interleaved);
  return path;
}

// A FLAC file of 20000 16-bit samples whose middle is overwritten: the decoder loses its sync
// after 8192 samples, a fault that shows only while the data is read.
inline std::string WriteFlacWithBrokenMiddle(const std::string& path, int rate = 22050) {
  WriteSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, 1, Signal(20000, 17, 9));
  const auto size = std::filesystem::file_size(path);
  std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
  bytes.seekp(static_cast<std::streamoff>(size / 2));
  for (int i = 0; i < 2000; ++i) bytes.put(static_cast<char>(i * 31));
  return path;
}

}  // namespace analyze_test
