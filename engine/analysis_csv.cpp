#include "analysis_csv.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int SingleDigits = 9;
constexpr int DoubleDigits = 17;

std::string Printable(std::string text) {
  std::replace_if(
      text.begin(), text.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
  return text;
}

void AppendLine(std::string& out, const std::string& key, const std::string& value) {
  out += "# ";
  out += key;
  out += ": ";
  out += Printable(value);
  out += '\n';
}

// std::to_chars ignores the locale, unlike printf and streams.
template <typename T, typename... Format>
void AppendNumber(std::string& out, T value, Format... format) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  out.append(buffer, result.ptr);
}

std::string ScaleText(AmplitudeScale scale) {
  return scale == AmplitudeScale::File ? "file, 2/(N*32768)" : "live, 2/(N*3276.8)";
}

std::string ZeroDbText(AmplitudeScale scale) {
  const std::string amplitude = scale == AmplitudeScale::File
                                    ? "32768 (16-bit full scale)"
                                    : "3276.8 (one tenth of 16-bit full scale)";
  return "a sinusoid of amplitude " + amplitude +
         " centred on a bin, under Boxcar; other windows read 20*log10(mean coefficient) lower";
}

}  // namespace

std::string SpectrumCsvHeader(const SpectrumCsvInfo& info) {
  std::string out;
  AppendLine(out, "program", info.program);
  AppendLine(out, "date", info.dateTime);
  AppendLine(out, "sample_rate_hz", std::to_string(info.sampleRateHz));
  AppendLine(out, "fft_size", std::to_string(info.windowSize));
  AppendLine(out, "window", info.windowType);
  const SpectrumSource& source = info.source;
  if (!source.device.empty()) AppendLine(out, "source", "device " + source.device);
  for (const auto& file : source.files) AppendLine(out, "source", "file " + file);
  for (const auto& file : info.incompleteFiles)
    AppendLine(out, "incomplete", "file " + file + " could not be read to its end");
  AppendLine(out, "slices_averaged", std::to_string(info.slicesAveraged));
  AppendLine(out, "amplitude_scale", ScaleText(source.scale));
  AppendLine(out, "zero_db", ZeroDbText(source.scale));
  out += "bin,frequency_hz,free_run_db,average_db\n";
  return out;
}

std::string SpectrumCsvRows(int32_t sampleRateHz, int32_t windowSize,
                            std::span<const float> freeRunDb, std::span<const double> averageDb) {
  const size_t bins = windowSize > 0 ? static_cast<size_t>(windowSize / 2) : 0;
  if (freeRunDb.size() < bins || averageDb.size() < bins)
    throw std::invalid_argument("spectrum arrays shorter than N/2 bins");
  std::string out;
  out.reserve(bins * 48);
  for (size_t k = 0; k < bins; ++k) {
    AppendNumber(out, k);
    out += ',';
    AppendNumber(out, static_cast<double>(k) * sampleRateHz / windowSize);
    out += ',';
    AppendNumber(out, freeRunDb[k], std::chars_format::general, SingleDigits);
    out += ',';
    AppendNumber(out, averageDb[k], std::chars_format::general, DoubleDigits);
    out += '\n';
  }
  return out;
}

std::string SpectrumCsv(const SpectrumCsvInfo& info, const AnalyzerState& state) {
  SpectrumCsvInfo described = info;
  described.sampleRateHz = state.SampleRate;
  described.windowSize = state.WindowSize;
  return SpectrumCsvHeader(described) +
         SpectrumCsvRows(state.SampleRate, state.WindowSize, state.RealOut, state.AvgSpectrum);
}

std::string CsvTimestamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[40];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
  return std::string(buffer, length);
}

int32_t SlicesAveraged(const AnalyzerState& state) { return std::max(0, state.SliceCount - 1); }
