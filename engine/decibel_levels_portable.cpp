#include <algorithm>
#include <cmath>

#include "analyze_slice.h"
#include "decibel_kernels.h"

namespace {

// 20 / ln 10 to six decimals, as a single.
constexpr double DbPerNeper = 8.685889f;

// |X|^2 A^2 in double: the squares of singles are exact, so only the sum and the scaling round.
double ScaledPower(float re, float im, double ampScaleSquared) {
  return (double(re) * re + double(im) * im) * ampScaleSquared;
}

// ln |X| * A as ln(|X|^2 A^2) / 2 needs no square root.
float LevelOfPower(double scaled) {
  if (scaled == 0.0) return FloorDb;
  const float level = static_cast<float>(0.5 * DbPerNeper * std::log(scaled));
  return level < FloorDb ? FloorDb : level;
}

float LevelDb(float re, float im, double ampScaleSquared) {
  return LevelOfPower(ScaledPower(re, im, ampScaleSquared));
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

void AverageAndMaxima(const float* levelsDb, int count, double weight, double* average,
                      float* maxima) {
  Average(levelsDb, count, weight, average);
  for (int i = 0; i < count; ++i) maxima[i] = std::max(maxima[i], levelsDb[i]);
}

// The powers in single precision are the double ones rounded once more.
void PairLevelsAndPowers(const float* pairs, int count, double scaleSquared, float* levelsDb,
                         float* powers) {
  for (int i = 0; i < count; ++i) {
    const double power = ScaledPower(pairs[2 * i], pairs[2 * i + 1], scaleSquared);
    levelsDb[i] = LevelOfPower(power);
    powers[i] = static_cast<float>(power);
  }
}

void PairLevelsAddingPowers(const float* pairs, int count, double scaleSquared, float* levelsDb,
                            double* sums) {
  for (int i = 0; i < count; ++i) {
    const double power = ScaledPower(pairs[2 * i], pairs[2 * i + 1], scaleSquared);
    levelsDb[i] = LevelOfPower(power);
    sums[i] += static_cast<float>(power);
  }
}

void AddPowers(const float* powers, int count, double* sums) {
  for (int i = 0; i < count; ++i) sums[i] += powers[i];
}

}  // namespace

const DecibelKernels& PortableDecibelKernels() {
  static const DecibelKernels kernels{"portable",
                                      Levels,
                                      PairLevels,
                                      Average,
                                      AverageAndMaxima,
                                      PairLevelsAndPowers,
                                      PairLevelsAddingPowers,
                                      AddPowers};
  return kernels;
}
