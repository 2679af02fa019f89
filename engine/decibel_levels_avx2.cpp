// The per-bin passes for AVX2 with FMA; built only for x86. Each function is compiled for
// those instruction sets alone, so the rest of the program runs on any x86 CPU, and
// Avx2DecibelKernels hands them out only where the CPU has both.
#include <immintrin.h>

#include <cfloat>
#include <cmath>

#include "analyze_slice.h"
#include "decibel_kernels.h"

namespace {

// 20 / ln 10 to six decimals, as a single.
constexpr double DbPerNeper = 8.685889f;

#define Avx2Fma __attribute__((target("avx2,fma")))

Avx2Fma inline __m256d Broadcast(double v) { return _mm256_set1_pd(v); }

// c0 + t * c1 in every lane.
Avx2Fma inline __m256 Pair(__m256 t, float c0, float c1) {
  return _mm256_fmadd_ps(t, _mm256_set1_ps(c1), _mm256_set1_ps(c0));
}

// Eight levels from eight scaled powers in single precision, without a division: the power as
// 2^e * m with m in [sqrt(1/2), sqrt(2)), and ln m = t - t^2/2 + t^3 P(t), t = m - 1, P of degree
// 8, a few units in the last place of ln m; the e ln 2 part takes a constant cut in two, so that
// its product with e is exact and rounds only once in the sum. Zero and the subnormal powers
// read as about -380 dB and meet the floor like any low level. Every level stays within 1e-4 dB
// of the logarithm in double.
Avx2Fma inline __m256 LevelsOfPowers(__m256 power) {
  const __m256i bits = _mm256_castps_si256(power);
  __m256 m = _mm256_castsi256_ps(_mm256_or_si256(
      _mm256_and_si256(bits, _mm256_set1_epi32(0x007F'FFFF)), _mm256_set1_epi32(0x3F80'0000)));
  __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
  const __m256 large = _mm256_cmp_ps(m, _mm256_set1_ps(1.41421356f), _CMP_GT_OQ);
  m = _mm256_blendv_ps(m, _mm256_mul_ps(m, _mm256_set1_ps(0.5f)), large);
  e = _mm256_sub_epi32(e, _mm256_castps_si256(large));  // the mask is -1
  const __m256 exponent = _mm256_cvtepi32_ps(e);
  const __m256 t = _mm256_sub_ps(m, _mm256_set1_ps(1.0f));
  const __m256 t2 = _mm256_mul_ps(t, t);
  const __m256 t4 = _mm256_mul_ps(t2, t2);
  // Estrin's scheme: short dependency chains keep the lanes busy.
  const __m256 low4 = _mm256_fmadd_ps(t2, Pair(t, 2.0000714765e-1f, -1.6668057665e-1f),
                                      Pair(t, 3.3333331174e-1f, -2.4999993993e-1f));
  const __m256 high4 = _mm256_fmadd_ps(t2, Pair(t, 1.1676998740e-1f, -1.1514610310e-1f),
                                       Pair(t, 1.4249322787e-1f, -1.2420140846e-1f));
  const __m256 poly =
      _mm256_fmadd_ps(t4, _mm256_fmadd_ps(t4, _mm256_set1_ps(7.0376836292e-2f), high4), low4);
  const __m256 tail =
      _mm256_fmsub_ps(_mm256_mul_ps(t, t2), poly, _mm256_mul_ps(_mm256_set1_ps(0.5f), t2));
  const __m256 lnM = _mm256_add_ps(t, tail);
  constexpr double PerBinade = 0.5 * DbPerNeper * 0.6931471805599453;
  constexpr auto High = static_cast<float>(static_cast<int>(PerBinade * 4096) / 4096.0);
  constexpr auto Low = static_cast<float>(PerBinade - High);
  const __m256 fine = _mm256_fmadd_ps(exponent, _mm256_set1_ps(Low),
                                      _mm256_mul_ps(_mm256_set1_ps(float(0.5 * DbPerNeper)), lnM));
  const __m256 level = _mm256_fmadd_ps(exponent, _mm256_set1_ps(High), fine);
  return _mm256_max_ps(level, _mm256_set1_ps(FloorDb));
}

// The power of eight bins from their scaled parts: every square rounds before the fused sum.
Avx2Fma inline __m256 PowerOf(__m256 re, __m256 im) {
  return _mm256_fmadd_ps(re, re, _mm256_mul_ps(im, im));
}

// Whether a power overflowed the single range: a level above 385 dB, which the portable kernel
// then computes in double.
Avx2Fma inline bool Overflowed(__m256 power) {
  return _mm256_movemask_ps(_mm256_cmp_ps(power, _mm256_set1_ps(FLT_MAX), _CMP_NLE_UQ)) != 0;
}

// Eight bins a step, then four, then the portable kernel for the last three at most. The parts
// are scaled before they are squared (|X| A in single, exactly what a level below 385 dB needs).
Avx2Fma void Levels(const float* re, const float* im, int count, double scaleSquared,
                    float* levelsDb) {
  const __m256 scale = _mm256_set1_ps(static_cast<float>(std::sqrt(scaleSquared)));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 power = PowerOf(_mm256_mul_ps(_mm256_loadu_ps(re + i), scale),
                                 _mm256_mul_ps(_mm256_loadu_ps(im + i), scale));
    if (Overflowed(power))
      PortableDecibelKernels().levels(re + i, im + i, 8, scaleSquared, levelsDb + i);
    else
      _mm256_storeu_ps(levelsDb + i, LevelsOfPowers(power));
  }
  if (i + 4 <= count) {
    const __m256 power =
        PowerOf(_mm256_mul_ps(_mm256_castps128_ps256(_mm_loadu_ps(re + i)), scale),
                _mm256_mul_ps(_mm256_castps128_ps256(_mm_loadu_ps(im + i)), scale));
    if (Overflowed(_mm256_permute2f128_ps(power, power, 0)))
      PortableDecibelKernels().levels(re + i, im + i, 4, scaleSquared, levelsDb + i);
    else
      _mm_storeu_ps(levelsDb + i, _mm256_castps256_ps128(LevelsOfPowers(power)));
    i += 4;
  }
  PortableDecibelKernels().levels(re + i, im + i, count - i, scaleSquared, levelsDb + i);
}

// What a pass over interleaved pairs does with each bin's scaled power in single precision,
// the power its level is the logarithm of: nothing, store it, or add it to a sum in double.
// Eight bins come in the order 0, 1, 4, 5, 2, 3, 6, 7, four in order in the low half; at bins
// the vector cannot take, the portable kernel does it all.
struct LevelsOnly {
  Avx2Fma void Eight(__m256, int) const {}
  Avx2Fma void Four(__m128, int) const {}
  void Portable(const float* pairs, int count, double scaleSquared, float* levelsDb, int) const {
    PortableDecibelKernels().pairLevels(pairs, count, scaleSquared, levelsDb);
  }
};

// Bins 0, 1, 4, 5, 2, 3, 6, 7 back in order.
Avx2Fma inline __m256 InOrder(__m256 mixed) {
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mixed), 0b11'01'10'00));
}

struct StoredPowers {
  float* powers;
  Avx2Fma void Eight(__m256 mixed, int at) const { _mm256_storeu_ps(powers + at, InOrder(mixed)); }
  Avx2Fma void Four(__m128 ordered, int at) const { _mm_storeu_ps(powers + at, ordered); }
  void Portable(const float* pairs, int count, double scaleSquared, float* levelsDb, int at) const {
    PortableDecibelKernels().pairLevelsAndPowers(pairs, count, scaleSquared, levelsDb, powers + at);
  }
};

struct AddedPowers {
  double* sums;
  Avx2Fma void Add(__m256d powers, int at) const {
    _mm256_storeu_pd(sums + at, _mm256_add_pd(_mm256_loadu_pd(sums + at), powers));
  }
  Avx2Fma void Eight(__m256 mixed, int at) const {
    const __m256d low = _mm256_cvtps_pd(_mm256_castps256_ps128(mixed));     // bins 0, 1, 4, 5
    const __m256d high = _mm256_cvtps_pd(_mm256_extractf128_ps(mixed, 1));  // 2, 3, 6, 7
    Add(_mm256_permute2f128_pd(low, high, 0x20), at);
    Add(_mm256_permute2f128_pd(low, high, 0x31), at + 4);
  }
  Avx2Fma void Four(__m128 ordered, int at) const { Add(_mm256_cvtps_pd(ordered), at); }
  void Portable(const float* pairs, int count, double scaleSquared, float* levelsDb, int at) const {
    PortableDecibelKernels().pairLevelsAddingPowers(pairs, count, scaleSquared, levelsDb,
                                                    sums + at);
  }
};

// The levels from interleaved pairs: the parts of eight bins sorted apart, with the bins in the
// order 0, 1, 4, 5, 2, 3, 6, 7, and put back in order as levels.
template <class Powers>
Avx2Fma void PairPass(const float* pairs, int count, double scaleSquared, float* levelsDb,
                      const Powers& powers) {
  const __m256 scale = _mm256_set1_ps(static_cast<float>(std::sqrt(scaleSquared)));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 first = _mm256_mul_ps(_mm256_loadu_ps(pairs + 2 * i), scale);
    const __m256 second = _mm256_mul_ps(_mm256_loadu_ps(pairs + 2 * i + 8), scale);
    const __m256 power = PowerOf(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)),
                                 _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    if (Overflowed(power)) {
      powers.Portable(pairs + 2 * i, 8, scaleSquared, levelsDb + i, i);
      continue;
    }
    _mm256_storeu_ps(levelsDb + i, InOrder(LevelsOfPowers(power)));
    powers.Eight(power, i);
  }
  if (i + 4 <= count) {
    // Four pairs: their bins come out in the order 0, 1, 2, 3 in the low half.
    const __m256 four = _mm256_mul_ps(_mm256_loadu_ps(pairs + 2 * i), scale);
    const __m256 ordered = InOrder(PowerOf(_mm256_shuffle_ps(four, four, _MM_SHUFFLE(2, 0, 2, 0)),
                                           _mm256_shuffle_ps(four, four, _MM_SHUFFLE(3, 1, 3, 1))));
    if (Overflowed(ordered)) {
      powers.Portable(pairs + 2 * i, 4, scaleSquared, levelsDb + i, i);
    } else {
      _mm_storeu_ps(levelsDb + i, _mm256_castps256_ps128(LevelsOfPowers(ordered)));
      powers.Four(_mm256_castps256_ps128(ordered), i);
    }
    i += 4;
  }
  powers.Portable(pairs + 2 * i, count - i, scaleSquared, levelsDb + i, i);
}

Avx2Fma void PairLevels(const float* pairs, int count, double scaleSquared, float* levelsDb) {
  PairPass(pairs, count, scaleSquared, levelsDb, LevelsOnly{});
}

Avx2Fma void PairLevelsAndPowers(const float* pairs, int count, double scaleSquared,
                                 float* levelsDb, float* powers) {
  PairPass(pairs, count, scaleSquared, levelsDb, StoredPowers{powers});
}

Avx2Fma void PairLevelsAddingPowers(const float* pairs, int count, double scaleSquared,
                                    float* levelsDb, double* sums) {
  PairPass(pairs, count, scaleSquared, levelsDb, AddedPowers{sums});
}

// Four bins of the running average at once.
Avx2Fma inline void AverageFour(__m128 levels, __m256d weight, __m256d total, double* average) {
  const __m256d product = _mm256_mul_pd(weight, _mm256_loadu_pd(average));
  const __m256d sum = _mm256_add_pd(_mm256_cvtps_pd(levels), product);
  _mm256_storeu_pd(average, _mm256_div_pd(sum, total));
}

Avx2Fma void Average(const float* levelsDb, int count, double weight, double* average) {
  const __m256d w = Broadcast(weight);
  const __m256d total = Broadcast(weight + 1);
  int i = 0;
  for (; i + 4 <= count; i += 4) AverageFour(_mm_loadu_ps(levelsDb + i), w, total, average + i);
  PortableDecibelKernels().average(levelsDb + i, count - i, weight, average + i);
}

// The maxima as std::max(held, level): where a level is not a number, max_ps keeps its second
// operand, the held one.
Avx2Fma void AverageAndMaxima(const float* levelsDb, int count, double weight, double* average,
                              float* maxima) {
  const __m256d w = Broadcast(weight);
  const __m256d total = Broadcast(weight + 1);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 levels = _mm256_loadu_ps(levelsDb + i);
    AverageFour(_mm256_castps256_ps128(levels), w, total, average + i);
    AverageFour(_mm256_extractf128_ps(levels, 1), w, total, average + i + 4);
    _mm256_storeu_ps(maxima + i, _mm256_max_ps(levels, _mm256_loadu_ps(maxima + i)));
  }
  PortableDecibelKernels().averageAndMaxima(levelsDb + i, count - i, weight, average + i,
                                            maxima + i);
}

Avx2Fma void AddPowers(const float* powers, int count, double* sums) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 eight = _mm256_loadu_ps(powers + i);
    const __m256d low = _mm256_cvtps_pd(_mm256_castps256_ps128(eight));
    const __m256d high = _mm256_cvtps_pd(_mm256_extractf128_ps(eight, 1));
    _mm256_storeu_pd(sums + i, _mm256_add_pd(_mm256_loadu_pd(sums + i), low));
    _mm256_storeu_pd(sums + i + 4, _mm256_add_pd(_mm256_loadu_pd(sums + i + 4), high));
  }
  PortableDecibelKernels().addPowers(powers + i, count - i, sums + i);
}

}  // namespace

const DecibelKernels* Avx2DecibelKernels() {
  static const DecibelKernels kernels{"avx2",
                                      Levels,
                                      PairLevels,
                                      Average,
                                      AverageAndMaxima,
                                      PairLevelsAndPowers,
                                      PairLevelsAddingPowers,
                                      AddPowers};
  static const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return runs ? &kernels : nullptr;
}
