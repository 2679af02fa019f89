// Seeded random mutations of sound-file headers and data through the reader and the analysis.
// Runs in every test pass, including the sanitizer one; the libFuzzer target explores further.
#include "sound_file_fuzz.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Values that sizes, counts and rates break on.
constexpr uint32_t Interesting[] = {0,          1,          2,      3,          0x7F,
                                    0xFF,       0x8000,     0xFFFF, 0x7FFFFFFF, 0x80000000,
                                    0xFFFFFFFE, 0xFFFFFFFF, 22050,  44100,      16};

void Mutate(std::vector<uint8_t>& bytes, std::mt19937& random) {
  auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
  if (bytes.empty()) return;
  // Most mutations hit the first 96 bytes, where the headers are.
  const size_t reach = pick(3) == 0 ? bytes.size() - 1 : std::min<size_t>(bytes.size() - 1, 95);
  switch (pick(4)) {
    case 0:
      bytes[pick(reach)] = static_cast<uint8_t>(pick(255));
      break;
    case 1: {
      const uint32_t value = Interesting[pick(std::size(Interesting) - 1)];
      const size_t at = pick(reach);
      for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
      break;
    }
    case 2:
      bytes.resize(pick(bytes.size()));
      break;
    case 3: {
      const size_t from = pick(bytes.size() - 1);
      const size_t length = std::min(pick(64), bytes.size() - from);
      const std::vector<uint8_t> block(bytes.begin() + from, bytes.begin() + from + length);
      bytes.insert(bytes.begin() + pick(bytes.size()), block.begin(), block.end());
      break;
    }
    default:
      bytes[pick(reach)] ^= static_cast<uint8_t>(1u << pick(7));
  }
}

TEST(SoundFileFuzz, MutatedHeadersNeitherCrashNorReadOutOfBounds) {
  const auto seeds = SeedSoundFiles();
  for (const auto& seed : seeds) AnalyzeFuzzInput(seed);
  std::mt19937 random(20261222);
  for (int iteration = 0; iteration < 4000; ++iteration) {
    auto bytes = seeds[iteration % seeds.size()];
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < mutations; ++m) Mutate(bytes, random);
    AnalyzeFuzzInput(bytes);
  }
  std::vector<uint8_t> noise(600);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  AnalyzeFuzzInput(noise);
  AnalyzeFuzzInput({});
}

}  // namespace
