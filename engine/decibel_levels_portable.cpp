#include <cmath>

#include "analyze_slice.h"
#include "decibel_kernels.h"

namespace {

// 20 / ln 10 to six decimals, as a single.
constexpr double DbPerNeper = 8.685889f;

// ln |X| * A as ln(|X|^2 A^2) / 2 needs no square root; |X|^2 is exact in double.
float LevelDb(float re, float im, double ampScaleSquared) {
  const double scaled = (double(re) * re + double(im) * im) * ampScaleSquared;
  if (scaled == 0.0) return FloorDb;
  const float level = static_cast<float>(0.5 * DbPerNeper * std::log(scaled));
  return level < FloorDb ? FloorDb : level;
}

void Levels(const float* re, const float* im, int count, double scaleSquared, float* levelsDb) {
  for (int i = 0; i < count; ++i) levelsDb[i] = LevelDb(re[i], im[i], scaleSquared);
}

void PairLevels(const float* pairs, int count, double scaleSquared, float* levelsDb) {
  for (int i = 0; i < count; ++i)
    levelsDb[i] = LevelDb(pairs[2 * i], pairs[2 * i + 1], scaleSquared);
}

void Average(const float* levelsDb, int count, double weight, double* average) {
  for (int i = 0; i < count; ++i) average[i] = (levelsDb[i] + weight * average[i]) / (weight + 1);
}

// The squares of singles are exact in double, so the sum rounds once, as in the levels.
double PairPower(const float* pair, double scaleSquared) {
  const double re = pair[0], im = pair[1];
  return (re * re + im * im) * scaleSquared;
}

void PairPowers(const float* pairs, int count, double scaleSquared, double* powers) {
  for (int i = 0; i < count; ++i) powers[i] = PairPower(pairs + 2 * i, scaleSquared);
}

void AddPairPowers(const float* pairs, int count, double scaleSquared, double* sums) {
  for (int i = 0; i < count; ++i) sums[i] += PairPower(pairs + 2 * i, scaleSquared);
}

}  // namespace

const DecibelKernels& PortableDecibelKernels() {
  static const DecibelKernels kernels{"portable", Levels,     PairLevels,
                                      Average,    PairPowers, AddPairPowers};
  return kernels;
}
