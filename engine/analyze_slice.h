#pragma once
// The per-slice computation that every source shares: window, transform, levels in dB with a
// floor, and the running long-term average.
#include "analyzer_state.h"

// 20 log10(2^-16): the lowest level a bin reads.
inline constexpr float FloorDb = -96.3296f;

// AmpScale of the live sources, 2 / (n * 3276.8): 0 dB is an amplitude of 3276.8.
float LiveAmpScale(int n);
// AmpScale of file analysis, 2 / (n * 32768): 0 dB is an amplitude of 32768.
float FileAmpScale(int n);

// Windowed = Samples * WindowCoef, then TransformWindowedSlice. Needs WindowCoef, Samples and
// the slice arrays at WindowSize elements.
void AnalyzeSlice(AnalyzerState& state, bool updateAverage);
// The same for N samples read as floats (on the 16-bit full scale) rather than into Samples;
// a float holds every 16-bit value exactly, so 16-bit samples give the same bits either way.
void AnalyzeSlice(AnalyzerState& state, const float* samples, bool updateAverage);
void AnalyzeSlice(AnalyzerState& state, const int16_t* samples, bool updateAverage);

// The last slice of a file or stream, shorter than N: Samples holds count (1 .. N - 1) samples,
// windowed under Window at their own length and zero-filled to N, then transformed, folded into
// the average and held; it stays out of the power average, which takes whole slices only (zero
// filled under its own window, it reads lower). WindowCoef keeps its N coefficients.
void AnalyzeShortSlice(AnalyzerState& state, int count);
void AnalyzeShortSlice(AnalyzerState& state, const float* samples, int count);

// For sources that window while reading (file analysis, lab input): transforms Windowed, writes
// bins 0 .. N/2 - 1 of RealOut as 20 log10(|X| * AmpScale) dB, floored at FloorDb, and, when
// updateAverage, folds them into AvgSpectrum as (level + SliceCount * avg) / (SliceCount + 1).
// An on peak-hold trace (Peaks) holds them too, averaged or not, and an on power average
// (Power) adds the slice's powers when updateAverage.
// The levels are the bits fft_float(N, 0, Windowed, ImagIn, ...) and ScaledLevelsDb would give,
// but the transform runs on the real input alone: RealOut(N/2 .. N - 1) and ImagOut are not
// written and keep what AllocateBuffers put there; nothing reads them. SliceCount is not
// changed.
void TransformWindowedSlice(AnalyzerState& state, bool updateAverage);

// The two halves of TransformWindowedSlice, for slices whose levels are computed elsewhere
// (on other threads) and folded here in slice order.
// The n/2 levels of n windowed samples, as TransformWindowedSlice writes them to RealOut.
void SliceLevelsDb(int n, const float* windowed, float ampScale, float* levelsDb);
// The levels and, from the same transform, the n/2 scaled powers of the bins in single
// precision, as the power average adds them.
void SliceLevelsAndPowers(int n, const float* windowed, float ampScale, float* levelsDb,
                          float* powers);
// Takes N/2 levels as the newest slice's: RealOut holds them (copied unless levelsDb is
// RealOut), and they are folded into the average (when updateAverage) and an on peak-hold
// trace. With updateAverage an on power average needs the slice's N/2 powers
// (SliceLevelsAndPowers), and std::logic_error is thrown without them, so that a path that
// does not compute them cannot leave the power average short of slices.
void FoldSliceLevels(AnalyzerState& state, const float* levelsDb, bool updateAverage,
                     const float* powers = nullptr);
