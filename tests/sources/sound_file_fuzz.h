#pragma once
// The fuzz body shared by the libFuzzer target and the seeded randomised test: one input, as a
// file on disk, through the reader and through a whole file analysis. Crashes, sanitizer
// reports and broken reader contracts (abort) are the failures.
#include <cstdint>
#include <span>
#include <vector>

void AnalyzeFuzzInput(std::span<const uint8_t> bytes);

// Small valid sound files in the layouts and formats the reader meets, to mutate from.
std::vector<std::vector<uint8_t>> SeedSoundFiles();
