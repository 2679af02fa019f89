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

// powers[i] = (re^2 + im^2) * ampScale^2 in double from count interleaved (re, im) pairs: the
// scaled power each level of ScaledLevelsDbFromPairs is the logarithm of, before its floor.
void ScaledPowersFromPairs(const float* pairs, int count, float ampScale, double* powers);

// sums[i] += the power ScaledPowersFromPairs gives for bin i, rounded before it is added: the
// bits of storing the powers and adding them after.
void AddScaledPowersFromPairs(const float* pairs, int count, float ampScale, double* sums);

// average[i] = (levelsDb[i] + sliceCount * average[i]) / (sliceCount + 1), in double.
void FoldIntoAverage(const float* levelsDb, int count, int sliceCount, double* average);
