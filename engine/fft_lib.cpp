#include "fft_lib.h"

#include <fftw3.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// FFTW's planner is not thread-safe; only plan execution is.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

float* AllocateFloats(int n) { return static_cast<float*>(fftwf_malloc(sizeof(float) * n)); }

// Plans and aligned scratch for one size. An interleaved real-input plan, with the upper half
// filled by conjugate symmetry, measured faster at every size than a split-format complex plan
// and than a split-format real-input plan; the complex plan serves an input whose imaginary
// part is not all zero.
class TransformCache {
 public:
  TransformCache() = default;
  TransformCache(const TransformCache&) = delete;
  TransformCache& operator=(const TransformCache&) = delete;
  ~TransformCache() { Release(); }

  void EnsureSize(int n) {
    if (n == m_size) return;
    Release();
    m_size = n;
    m_realIn = AllocateFloats(n);
    m_imagIn = AllocateFloats(n);
    m_realOut = AllocateFloats(n);
    m_imagOut = AllocateFloats(n);
    m_halfSpectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    const fftw_iodim dim{n, 1, 1};
    const unsigned flags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
    std::lock_guard lock(PlannerMutex());
    m_realPlan = fftwf_plan_dft_r2c_1d(n, m_realIn, m_halfSpectrum, flags);
    m_complexPlan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, m_realIn, m_imagIn, m_realOut,
                                              m_imagOut, flags);
  }

  void Transform(const float* realIn, const float* imagIn, float* realOut, float* imagOut) {
    const size_t bytes = sizeof(float) * static_cast<size_t>(m_size);
    if (IsAllZero(imagIn)) {
      TransformReal(realIn);
      WriteSymmetricOutput(m_size, m_halfSpectrum, realOut, imagOut);
      return;
    }
    std::memcpy(m_realIn, realIn, bytes);
    std::memcpy(m_imagIn, imagIn, bytes);
    fftwf_execute(m_complexPlan);
    std::memcpy(realOut, m_realOut, bytes);
    std::memcpy(imagOut, m_imagOut, bytes);
  }

 private:
  bool IsAllZero(const float* values) const {
    // Both zeros count: -0.0 and +0.0 contribute nothing to the transform. No early exit, so
    // that the scan vectorises.
    uint32_t magnitudeBits = 0;
    for (int i = 0; i < m_size; ++i) magnitudeBits |= std::bit_cast<uint32_t>(values[i]);
    return (magnitudeBits & 0x7FFF'FFFFu) == 0;
  }

  // The plan preserves its input, so the caller's array serves directly when its alignment is
  // the one the plan was made for.
  void TransformReal(const float* realIn) {
    if (fftwf_alignment_of(const_cast<float*>(realIn)) == fftwf_alignment_of(m_realIn)) {
      fftwf_execute_dft_r2c(m_realPlan, const_cast<float*>(realIn), m_halfSpectrum);
      return;
    }
    std::memcpy(m_realIn, realIn, sizeof(float) * static_cast<size_t>(m_size));
    fftwf_execute(m_realPlan);
  }

  // The real-input plan writes bins 0 .. n/2; bin n - k is the conjugate of bin k.
  static void WriteSymmetricOutput(int n, const fftwf_complex* __restrict halfSpectrum,
                                   float* __restrict realOut, float* __restrict imagOut) {
    const int half = n / 2;
    for (int k = 0; k <= half; ++k) {
      realOut[k] = halfSpectrum[k][0];
      imagOut[k] = halfSpectrum[k][1];
    }
    for (int k = half + 1; k < n; ++k) {
      realOut[k] = realOut[n - k];
      imagOut[k] = -imagOut[n - k];
    }
  }

  void Release() {
    if (m_size == 0) return;
    {
      std::lock_guard lock(PlannerMutex());
      fftwf_destroy_plan(m_realPlan);
      fftwf_destroy_plan(m_complexPlan);
    }
    for (float* buffer : {m_realIn, m_imagIn, m_realOut, m_imagOut}) fftwf_free(buffer);
    fftwf_free(m_halfSpectrum);
    m_size = 0;
  }

  int m_size = 0;
  float* m_realIn = nullptr;
  float* m_imagIn = nullptr;
  float* m_realOut = nullptr;
  float* m_imagOut = nullptr;
  fftwf_complex* m_halfSpectrum = nullptr;
  fftwf_plan m_realPlan = nullptr;
  fftwf_plan m_complexPlan = nullptr;
};

}  // namespace

void fft_float(int n, int /*direction*/, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut) {
  if (n < 1) return;
  thread_local TransformCache cache;
  cache.EnsureSize(n);
  cache.Transform(realIn, imagIn, realOut, imagOut);
}
