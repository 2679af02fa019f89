#include "decibel_levels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "slice_spectrum.h"

namespace {

// Four lanes: two SSE2 registers on any x86-64, one AVX2 register where the CPU has it.
using Doubles = double __attribute__((vector_size(32)));
using Floats = float __attribute__((vector_size(16)));
using Bits = uint64_t __attribute__((vector_size(32)));
constexpr int Lanes = 4;

// 20 / ln 10 to six decimals, as a single.
constexpr double DbPerNeper = 8.685889f;

[[gnu::always_inline]] inline Floats LoadFloats(const float* p) {
  Floats v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// x = ln x for positive normal x (0 gives -1023 ln 2): x = 2^e * m with m in [sqrt(1/2), sqrt(2)),
// and ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, as its series to s^17 (relative error
// below 1e-15, far inside the single-precision step the levels are stored with). Vector casts
// reinterpret the bits. By reference, so that no vector crosses a call boundary whose ABI depends
// on the clone.
[[gnu::always_inline]] inline void TakeLog(Doubles& x) {
  const auto bits = (Bits)x;
  auto m = (Doubles)((bits & 0x000F'FFFF'FFFF'FFFFull) | 0x3FF0'0000'0000'0000ull);
  // The biased exponent, turned into a double through the 2^52 mantissa trick.
  auto e = (Doubles)((bits >> 52) | 0x4330'0000'0000'0000ull) - (4503599627370496.0 + 1023.0);
  const auto large = m > 1.4142135623730951;
  m = large ? m * 0.5 : m;
  e = large ? e + 1.0 : e;
  const Doubles s = (m - 1.0) / (m + 1.0);
  const Doubles z = s * s;
  // The series in z = s^2 by Estrin's scheme: short dependency chains keep the lanes busy.
  const Doubles z2 = z * z;
  const Doubles z4 = z2 * z2;
  const Doubles low = (1.0 + z * (1.0 / 3)) + z2 * (1.0 / 5 + z * (1.0 / 7));
  const Doubles high = (1.0 / 9 + z * (1.0 / 11)) + z2 * (1.0 / 13 + z * (1.0 / 15));
  const Doubles series = low + z4 * (high + z4 * (1.0 / 17));
  x = e * 0.6931471805599453 + 2.0 * s * series;
}

// ln |X| * A as ln(|X|^2 A^2) / 2 needs no square root; |X|^2 is exact in double.
float LevelDb(float re, float im, double ampScaleSquared) {
  const double power = double(re) * re + double(im) * im;
  const double scaled = power * ampScaleSquared;
  if (scaled == 0.0) return FloorDb;
  const float level = static_cast<float>(0.5 * DbPerNeper * std::log(scaled));
  return level < FloorDb ? FloorDb : level;
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void ScaledLevelsDb(const float* re, const float* im,
                                                              int count, float ampScale,
                                                              float* levelsDb) {
  const double scaleSquared = double(ampScale) * ampScale;
  int i = 0;
  for (; i + Lanes <= count; i += Lanes) {
    const Doubles r = __builtin_convertvector(LoadFloats(re + i), Doubles);
    const Doubles q = __builtin_convertvector(LoadFloats(im + i), Doubles);
    const Doubles scaled = (r * r + q * q) * scaleSquared;
    // A zero lane reads as 2^-1023, about -3079 dB, and so meets the floor like any low level.
    Doubles logs = scaled;
    TakeLog(logs);
    Floats level = __builtin_convertvector(0.5 * DbPerNeper * logs, Floats);
    level = level < FloorDb ? Floats{} + FloorDb : level;
    std::memcpy(levelsDb + i, &level, sizeof level);
  }
  for (; i < count; ++i) levelsDb[i] = LevelDb(re[i], im[i], scaleSquared);
}

[[gnu::target_clones("avx2", "default")]] void FoldIntoAverage(const float* levelsDb, int count,
                                                               int sliceCount, double* average) {
  const double weight = sliceCount;
  const double total = weight + 1;
  int i = 0;
  for (; i + Lanes <= count; i += Lanes) {
    Doubles a;
    std::memcpy(&a, average + i, sizeof a);
    a = (__builtin_convertvector(LoadFloats(levelsDb + i), Doubles) + weight * a) / total;
    std::memcpy(average + i, &a, sizeof a);
  }
  for (; i < count; ++i) average[i] = (levelsDb[i] + weight * average[i]) / total;
}
