#pragma once
// The recent samples of an input stream with their capture times. A buffer queued at time q is
// filled from the first sample that reaches the device at q or later, where a sample reaches
// it a fixed latency after its capture, as on a sound card, whatever bursts the transport
// (an audio server) hands the samples over in. Samples that reached it earlier are dropped.
// Times are seconds on the stream's clock.
#include <cstddef>
#include <cstdint>
#include <vector>

class CaptureHistory {
 public:
  // Keeps the last `capacity` samples (at least 1).
  CaptureHistory(double sampleRate, double latencySeconds, size_t capacity);

  // Appends count samples, the first captured at captureSeconds; <= 0 when the host does not
  // tell, and then samples count from the moment they are appended.
  void Append(const int16_t* samples, size_t count, double captureSeconds);
  // A new buffer was queued at queuedSeconds.
  void BeginBuffer(double queuedSeconds);
  // Moves the next samples of the current buffer into destination, at most `space`; returns
  // how many. Never the same sample twice.
  size_t Take(int16_t* destination, size_t space);

 private:
  double m_sampleRate;
  double m_latencySeconds;
  std::vector<int16_t> m_ring;
  uint64_t m_total = 0;       // samples ever appended; sample j sits at m_ring[j % size]
  uint64_t m_next = 0;        // the next sample to take
  double m_endCapture = 0;    // capture time just after the newest sample
  bool m_timesKnown = false;  // whether m_endCapture is meaningful
};
