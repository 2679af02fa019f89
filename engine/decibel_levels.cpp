#include "decibel_levels.h"

#include "decibel_kernels.h"

namespace {

const DecibelKernels& Chosen() {
  static const DecibelKernels& kernels =
      Avx2DecibelKernels() ? *Avx2DecibelKernels() : PortableDecibelKernels();
  return kernels;
}

double Squared(float ampScale) { return double(ampScale) * ampScale; }

}  // namespace

#ifndef KESTRAVA_AVX2_KERNELS
const DecibelKernels* Avx2DecibelKernels() { return nullptr; }
#endif

void ScaledLevelsDb(const float* re, const float* im, int count, float ampScale, float* levelsDb) {
  Chosen().levels(re, im, count, Squared(ampScale), levelsDb);
}

void ScaledLevelsDbFromPairs(const float* pairs, int count, float ampScale, float* levelsDb) {
  Chosen().pairLevels(pairs, count, Squared(ampScale), levelsDb);
}

void ScaledLevelsAndPowersFromPairs(const float* pairs, int count, float ampScale, float* levelsDb,
                                    float* powers) {
  Chosen().pairLevelsAndPowers(pairs, count, Squared(ampScale), levelsDb, powers);
}

void ScaledLevelsFromPairsAddingPowers(const float* pairs, int count, float ampScale,
                                       float* levelsDb, double* sums) {
  Chosen().pairLevelsAddingPowers(pairs, count, Squared(ampScale), levelsDb, sums);
}

void FoldIntoAverage(const float* levelsDb, int count, int sliceCount, double* average) {
  Chosen().average(levelsDb, count, sliceCount, average);
}

void FoldIntoAverageAndMaxima(const float* levelsDb, int count, int sliceCount, double* average,
                              float* maxima) {
  Chosen().averageAndMaxima(levelsDb, count, sliceCount, average, maxima);
}

void AddPowers(const float* powers, int count, double* sums) {
  Chosen().addPowers(powers, count, sums);
}
