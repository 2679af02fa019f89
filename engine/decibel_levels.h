#pragma once
// The per-bin passes after the transform, vectorised where the CPU allows (decibel_kernels.h).

// levelsDb[i] = 8.685889 * ln(|re[i] + j im[i]| * ampScale) as single, or FloorDb when the
// scaled magnitude is 0; never below FloorDb. levelsDb may be re (in place). Each level is
// within 1e-4 dB of the direct sqrt-and-log computation in double (the portable kernel within
// one single-precision step of it), and the same to the bit wherever the same kernel runs.
void ScaledLevelsDb(const float* re, const float* im, int count, float ampScale, float* levelsDb);

// The same levels, to the bit, from count interleaved (re, im) pairs, the layout of a
// real-input transform's output. levelsDb must not overlap pairs.
void ScaledLevelsDbFromPairs(const float* pairs, int count, float ampScale, float* levelsDb);

// The same levels, to the bit, and powers[i] = (re^2 + im^2) * ampScale^2 in single
// precision: the scaled power each level is the logarithm of, before its floor (the portable
// kernel rounds its double power once more), +inf where it exceeds the single range (a level
// above 385 dB). A power keeps 24 bits, a mean of them within 3e-7 dB.
void ScaledLevelsAndPowersFromPairs(const float* pairs, int count, float ampScale, float* levelsDb,
                                    float* powers);

// The same levels, and sums[i] += powers[i] in double: the bits of storing the powers and
// adding them after.
void ScaledLevelsFromPairsAddingPowers(const float* pairs, int count, float ampScale,
                                       float* levelsDb, double* sums);

// average[i] = (levelsDb[i] + sliceCount * average[i]) / (sliceCount + 1), in double.
void FoldIntoAverage(const float* levelsDb, int count, int sliceCount, double* average);

// The same, and maxima[i] = std::max(maxima[i], levelsDb[i]), in one pass.
void FoldIntoAverageAndMaxima(const float* levelsDb, int count, int sliceCount, double* average,
                              float* maxima);

// sums[i] += powers[i] in double: the bits of adding them one by one.
void AddPowers(const float* powers, int count, double* sums);
