#include "python_settings.h"

#include <stdexcept>

#include "analysis_limits.h"
#include "analyze_options.h"
#include "file_checks.h"
#include "joined_text.h"
#include "window_functions.h"

int CheckedSampleRate(int sampleRate, bool anyFormat) {
  if (anyFormat) {
    if (sampleRate < MinAnyFormatRate || sampleRate > MaxAnyFormatRate)
      throw std::invalid_argument("invalid sample rate " + std::to_string(sampleRate) +
                                  ": must be from " + std::to_string(MinAnyFormatRate) + " to " +
                                  std::to_string(MaxAnyFormatRate));
    return sampleRate;
  }
  if (!IsSampleRate(sampleRate))
    throw std::invalid_argument("invalid sample rate " + std::to_string(sampleRate) +
                                ": must be one of " + Joined(SampleRates));
  return sampleRate;
}

AnalysisSettings CheckedSettings(int fft, const std::string& window, int channel, bool anyFormat) {
  if (!IsFftSize(fft))
    throw std::invalid_argument("invalid FFT size '" + std::to_string(fft) + "': must be one of " +
                                Joined(FftSizes));
  if (channel < 0 || (channel > 2 && !anyFormat))
    throw std::invalid_argument("invalid channel " + std::to_string(channel) +
                                ": must be None, 1 (left) or 2 (right)");
  AnalysisSettings settings;
  settings.fftSize = fft;
  settings.window = WindowTypeOrThrow(window);
  settings.channel = channel;
  settings.anyFormat = anyFormat;
  return settings;
}

int CheckedThreads(std::optional<int> threads) {
  if (!threads) return AvailableCores();
  if (*threads < 1 || *threads > MaxJobs)
    throw std::invalid_argument("invalid thread count " + std::to_string(*threads) +
                                ": must be None or a whole number from 1 to " +
                                std::to_string(MaxJobs));
  return *threads;
}
