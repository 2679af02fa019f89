// libFuzzer entry: every input is a sound file for the reader and the file analysis. With the
// environment variable KESTRAVA_FUZZ_SEEDS naming a folder, the seed files are written there
// first, so that a corpus in that folder starts from valid files of every layout.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sound_file_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("KESTRAVA_FUZZ_SEEDS");
  if (folder == nullptr) return 0;
  std::filesystem::create_directories(folder);
  int index = 0;
  for (const auto& seed : SeedSoundFiles()) {
    std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(index++)),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()),
              static_cast<std::streamsize>(seed.size()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnalyzeFuzzInput({data, size});
  return 0;
}
