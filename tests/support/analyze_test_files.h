#pragma once
// Sound files for the analyzer tests, written with libsndfile into a folder of their own, and a
// deterministic test signal.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace analyze_test {

class TestFolder {
 public:
  TestFolder() {
    std::random_device seed;
    m_path = std::filesystem::temp_directory_path() /
             ("kestrava-analyze-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(m_path);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string Path(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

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
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return path;
  sf_writef_short(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(file);
  return path;
}

// A FLAC file of 20000 16-bit samples whose middle is overwritten: the decoder loses its sync
// after 8192 samples, a fault that shows only while the data is read.
inline std::string WriteFlacWithBrokenMiddle(const std::string& path, int rate = 22050) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  const auto samples = Signal(20000, 17, 9);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return path;
  sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  const auto size = std::filesystem::file_size(path);
  std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
  bytes.seekp(static_cast<std::streamoff>(size / 2));
  for (int i = 0; i < 2000; ++i) bytes.put(static_cast<char>(i * 31));
  return path;
}

}  // namespace analyze_test
