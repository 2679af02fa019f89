#include "capture_history.h"

#include <algorithm>
#include <cmath>

CaptureHistory::CaptureHistory(double sampleRate, double latencySeconds, size_t capacity)
    : m_sampleRate(sampleRate),
      m_latencySeconds(latencySeconds),
      m_ring(std::max<size_t>(capacity, 1), 0) {}

void CaptureHistory::Append(const int16_t* samples, size_t count, double captureSeconds) {
  const size_t size = m_ring.size();
  const size_t kept = std::min(count, size);
  const uint64_t first = m_total + (count - kept);
  for (size_t i = 0; i < kept; ++i) m_ring[(first + i) % size] = samples[count - kept + i];
  m_total += count;
  m_timesKnown = captureSeconds > 0;
  if (m_timesKnown) m_endCapture = captureSeconds + static_cast<double>(count) / m_sampleRate;
}

void CaptureHistory::BeginBuffer(double queuedSeconds) {
  if (!m_timesKnown) {
    m_next = m_total;
    return;
  }
  // Sample j reaches the device at m_endCapture - (m_total - j) / rate + latency; one that
  // reaches it within a thousandth of a sample period of the queue time counts as at it.
  const double first =
      std::ceil(static_cast<double>(m_total) -
                (m_endCapture + m_latencySeconds - queuedSeconds) * m_sampleRate - 1e-3);
  m_next = std::max(m_next, first > 0 ? static_cast<uint64_t>(first) : uint64_t{0});
}

size_t CaptureHistory::Take(int16_t* destination, size_t space) {
  const size_t size = m_ring.size();
  m_next = std::max(m_next, m_total > size ? m_total - size : uint64_t{0});
  if (m_next >= m_total) return 0;
  const auto taken = static_cast<size_t>(std::min<uint64_t>(space, m_total - m_next));
  for (size_t i = 0; i < taken; ++i) destination[i] = m_ring[(m_next + i) % size];
  m_next += taken;
  return taken;
}
