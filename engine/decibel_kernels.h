#pragma once
// The implementations behind the passes of decibel_levels.h: the portable one, which is the
// reference, and on x86 one for AVX2 with FMA. The passes pick the fastest the CPU runs; tests
// run every one the machine has.

// scaleSquared is AmpScale squared and weight is SliceCount; decibel_levels.h gives the
// contracts.
struct DecibelKernels {
  const char* name;
  void (*levels)(const float* re, const float* im, int count, double scaleSquared, float* levelsDb);
  // The same levels from count interleaved (re, im) pairs.
  void (*pairLevels)(const float* pairs, int count, double scaleSquared, float* levelsDb);
  void (*average)(const float* levelsDb, int count, double weight, double* average);
  // The same average, and maxima[i] = std::max(maxima[i], levelsDb[i]).
  void (*averageAndMaxima)(const float* levelsDb, int count, double weight, double* average,
                           float* maxima);
  // The same levels, and each bin's scaled power in single precision stored, or added to sums.
  void (*pairLevelsAndPowers)(const float* pairs, int count, double scaleSquared, float* levelsDb,
                              float* powers);
  void (*pairLevelsAddingPowers)(const float* pairs, int count, double scaleSquared,
                                 float* levelsDb, double* sums);
  // sums[i] += powers[i], in double.
  void (*addPowers)(const float* powers, int count, double* sums);
};

const DecibelKernels& PortableDecibelKernels();

// nullptr unless the engine was built for x86 and this CPU has AVX2 and FMA.
const DecibelKernels* Avx2DecibelKernels();
