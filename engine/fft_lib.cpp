#include "fft_lib.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// FFTW's planner is not thread-safe; only plan execution is.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

float* AllocateFloats(int n) { return static_cast<float*>(fftwf_malloc(sizeof(float) * n)); }

constexpr unsigned PlanFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;

// Plans and aligned scratch for one size. An interleaved real-input plan measured faster at
// every size than a split-format complex plan and than a split-format real-input plan; the
// complex plan, made on first need, serves an input whose imaginary part is not all zero.
class TransformCache {
 public:
  explicit TransformCache(int n)
      : m_size(n),
        m_realIn(AllocateFloats(n)),
        m_halfSpectrum(fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1))) {
    std::lock_guard lock(PlannerMutex());
    m_realPlan = fftwf_plan_dft_r2c_1d(n, m_realIn, m_halfSpectrum, PlanFlags);
  }
  TransformCache(const TransformCache&) = delete;
  TransformCache& operator=(const TransformCache&) = delete;
  ~TransformCache() {
    {
      std::lock_guard lock(PlannerMutex());
      fftwf_destroy_plan(m_realPlan);
      if (m_complexPlan) fftwf_destroy_plan(m_complexPlan);
    }
    for (float* buffer : {m_realIn, m_imagIn, m_realOut, m_imagOut}) fftwf_free(buffer);
    fftwf_free(m_halfSpectrum);
  }

  int Size() const { return m_size; }

  const float* HalfSpectrum(const float* realIn) {
    TransformReal(realIn);
    return m_halfSpectrum[0];
  }

  void Transform(const float* realIn, const float* imagIn, float* realOut, float* imagOut) {
    if (IsAllZero(imagIn)) {
      TransformReal(realIn);
      WriteSymmetricOutput(m_size, m_halfSpectrum, realOut, imagOut);
      return;
    }
    EnsureComplexPlan();
    const size_t bytes = sizeof(float) * static_cast<size_t>(m_size);
    std::memcpy(m_realIn, realIn, bytes);
    std::memcpy(m_imagIn, imagIn, bytes);
    fftwf_execute(m_complexPlan);
    std::memcpy(realOut, m_realOut, bytes);
    std::memcpy(imagOut, m_imagOut, bytes);
  }

 private:
  void EnsureComplexPlan() {
    if (m_complexPlan) return;
    m_imagIn = AllocateFloats(m_size);
    m_realOut = AllocateFloats(m_size);
    m_imagOut = AllocateFloats(m_size);
    const fftw_iodim dim{m_size, 1, 1};
    std::lock_guard lock(PlannerMutex());
    m_complexPlan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, m_realIn, m_imagIn, m_realOut,
                                              m_imagOut, PlanFlags);
  }

  bool IsAllZero(const float* values) const {
    // Both zeros count: -0.0 and +0.0 contribute nothing to the transform. No early exit, so
    // that the scan vectorises.
    uint32_t magnitudeBits = 0;
    for (int i = 0; i < m_size; ++i) magnitudeBits |= std::bit_cast<uint32_t>(values[i]);
    return (magnitudeBits & 0x7FFF'FFFFu) == 0;
  }

  // The plan preserves its input, so the caller's array serves directly when its alignment is
  // the one the plan was made for; otherwise it is copied to the plan's own, so both give the
  // same bits.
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

  int m_size;
  float* m_realIn;
  fftwf_complex* m_halfSpectrum;
  fftwf_plan m_realPlan = nullptr;
  float* m_imagIn = nullptr;
  float* m_realOut = nullptr;
  float* m_imagOut = nullptr;
  fftwf_plan m_complexPlan = nullptr;
};

// One thread's caches, the most recently used first.
class ThreadTransforms {
 public:
  TransformCache& For(int n) {
    if (!m_caches.empty() && m_caches.front()->Size() == n) return *m_caches.front();
    auto found = std::find_if(m_caches.begin(), m_caches.end(),
                              [n](const auto& cache) { return cache->Size() == n; });
    if (found == m_caches.end()) {
      if (m_caches.size() == MaxSizes) m_caches.pop_back();
      m_caches.push_back(std::make_unique<TransformCache>(n));
      found = m_caches.end() - 1;
    }
    std::rotate(m_caches.begin(), found, found + 1);
    return *m_caches.front();
  }

 private:
  static constexpr size_t MaxSizes = 5;
  std::vector<std::unique_ptr<TransformCache>> m_caches;
};

TransformCache& CacheFor(int n) {
  thread_local ThreadTransforms transforms;
  return transforms.For(n);
}

}  // namespace

void fft_float(int n, int /*direction*/, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut) {
  if (n < 1) return;
  CacheFor(n).Transform(realIn, imagIn, realOut, imagOut);
}

const float* RealHalfSpectrum(int n, const float* realIn) {
  return CacheFor(n).HalfSpectrum(realIn);
}

void PrepareTransforms(int n) { CacheFor(n); }
