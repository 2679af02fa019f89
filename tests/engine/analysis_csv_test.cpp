#include "analysis_csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "csv_text.h"

namespace {

template <typename T>
T Parse(const std::string& text) {
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ec, std::errc()) << text;
  EXPECT_EQ(result.ptr, text.data() + text.size()) << "trailing characters in " << text;
  return value;
}

SpectrumCsvInfo FileInfo() {
  SpectrumCsvInfo info;
  info.program = "Kestrava 1.80";
  info.dateTime = "2026-12-22T06:05:09+0100";
  info.sampleRateHz = 44100;
  info.windowSize = 2048;
  info.windowType = "Harris-Nuttall";
  info.source = {
      .device = "", .files = {"/data/a.wav", "/data/b c.wav"}, .scale = AmplitudeScale::File};
  info.slicesAveraged = 1292;
  return info;
}

AnalyzerState StateWith(int32_t windowSize, int32_t sampleRate) {
  AnalyzerState state;
  state.WindowSize = windowSize;
  state.SampleRate = sampleRate;
  AllocateBuffers(state);
  return state;
}

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(SpectrumCsvHeader, DescribesAFileBatch) {
  const std::vector<std::string> expected = {
      "# program: Kestrava 1.80",
      "# date: 2026-12-22T06:05:09+0100",
      "# sample_rate_hz: 44100",
      "# fft_size: 2048",
      "# window: Harris-Nuttall",
      "# source: file /data/a.wav",
      "# source: file /data/b c.wav",
      "# slices_averaged: 1292",
      "# amplitude_scale: file, 2/(N*32768)",
      "# zero_db: a sinusoid of amplitude 32768 (16-bit full scale) centred on a bin, under "
      "Boxcar; other windows read 20*log10(mean coefficient) lower",
      "bin,frequency_hz,free_run_db,average_db"};
  EXPECT_EQ(Lines(SpectrumCsvHeader(FileInfo())), expected);
}

TEST(SpectrumCsvHeader, NamesTheDeviceAndTheLiveZeroLevel) {
  SpectrumCsvInfo info = FileInfo();
  info.source = {.device = "Monitor of Null Output", .files = {}, .scale = AmplitudeScale::Live};
  const auto lines = Lines(SpectrumCsvHeader(info));
  EXPECT_EQ(lines[5], "# source: device Monitor of Null Output");
  EXPECT_EQ(lines[7], "# amplitude_scale: live, 2/(N*3276.8)");
  EXPECT_NE(lines[8].find("amplitude 3276.8 (one tenth of 16-bit full scale)"), std::string::npos);
}

TEST(SpectrumCsvHeader, ControlCharactersCannotStartADataRow) {
  SpectrumCsvInfo info = FileInfo();
  info.source.files = {"/data/evil\n0,0,0,0\r.wav"};
  const auto lines = Lines(SpectrumCsvHeader(info));
  EXPECT_EQ(lines[5], "# source: file /data/evil?0,0,0,0?.wav");
  EXPECT_EQ(lines.size(), 10u);
}

TEST(SpectrumCsvHeader, BytesThatAreNotUtf8AreEscapedAndUtf8StaysAsItIs) {
  struct Case {
    std::string name, written;
  };
  for (const Case& c : {
           Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5.wav",
                "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5.wav"},
           Case{"latin1-caf\xE9.wav", "latin1-caf\\xE9.wav"},
           Case{"\xFF\xFE.wav", "\\xFF\\xFE.wav"},
           Case{"cut-\xE2\x82", "cut-\\xE2\\x82"},
           Case{"overlong-\xC0\xAF", "overlong-\\xC0\\xAF"},
           Case{"surrogate-\xED\xA0\x80", "surrogate-\\xED\\xA0\\x80"},
           Case{"beyond-\xF4\x90\x80\x80", "beyond-\\xF4\\x90\\x80\\x80"},
           Case{"lone-\x80-tab\t", "lone-\\x80-tab?"},
       }) {
    SpectrumCsvInfo info = FileInfo();
    info.source.files = {c.name};
    EXPECT_EQ(Lines(SpectrumCsvHeader(info))[5], "# source: file " + c.written) << c.written;
  }
}

TEST(SpectrumCsvRows, EveryBinWithItsExactFrequency) {
  struct Case {
    int32_t n, rate;
    double frequencyOfBin1;
  };
  for (const Case c : {Case{1024, 22050, 21.533203125}, Case{16384, 44100, 2.691650390625},
                       Case{4096, 32768, 8.0}}) {
    const AnalyzerState state = StateWith(c.n, c.rate);
    const auto rows = Lines(SpectrumCsvRows(c.rate, c.n, state.RealOut, state.AvgSpectrum));
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.n / 2)) << c.n;
    EXPECT_EQ(rows.front(), "0,0,-100,-100");
    EXPECT_EQ(Parse<double>(Fields(rows[1])[1]), c.frequencyOfBin1);
    const auto last = Fields(rows.back());
    EXPECT_EQ(last[0], std::to_string(c.n / 2 - 1));
    EXPECT_EQ(Parse<double>(last[1]), (c.n / 2 - 1) * (static_cast<double>(c.rate) / c.n));
  }
}

TEST(SpectrumCsvRows, LevelsReadBackToTheSameBits) {
  const std::vector<float> freeRun = {
      -96.32959747f, 0.1f, 14.0002327f, -1.17549435e-38f, std::nextafter(-40.0f, 0.0f),
      3.40282347e38f};
  const std::vector<double> average = {
      -98.164798735000005, 0.1, 1.0 / 3.0, -1e-300, std::nextafter(-70.0, 0.0),
      -96.329597473144531};
  const auto rows = Lines(SpectrumCsvRows(22050, 12, freeRun, average));
  ASSERT_EQ(rows.size(), freeRun.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto fields = Fields(rows[k]);
    ASSERT_EQ(fields.size(), 4u) << rows[k];
    EXPECT_EQ(std::bit_cast<uint32_t>(Parse<float>(fields[2])), std::bit_cast<uint32_t>(freeRun[k]))
        << rows[k];
    EXPECT_EQ(std::bit_cast<uint64_t>(Parse<double>(fields[3])),
              std::bit_cast<uint64_t>(average[k]))
        << rows[k];
  }
  EXPECT_EQ(Fields(rows[0])[2], "-96.3295975") << "9 significant digits for a single";
  EXPECT_EQ(Fields(rows[0])[3], "-98.164798735000005") << "17 for a double";
}

TEST(SpectrumCsvRows, ArraysShorterThanTheBinsAreRefused) {
  const std::vector<float> freeRun(511, 0.0f);
  const std::vector<double> average(512, 0.0);
  EXPECT_THROW(SpectrumCsvRows(22050, 1024, freeRun, average), std::invalid_argument);
  EXPECT_THROW(SpectrumCsvRows(22050, 1024, std::vector<float>(512), std::vector<double>(100)),
               std::invalid_argument);
}

TEST(SpectrumCsvRows, DecimalPointIsAFullStopWhateverTheLocale) {
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const bool cCommaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const std::string rows =
      SpectrumCsvRows(22050, 4, std::vector<float>{-3.5f, 1.25f}, std::vector<double>{-7.75, 0.5});
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(previous);
  EXPECT_EQ(rows, "0,0,-3.5,-7.75\n1,5512.5,1.25,0.5\n")
      << (cCommaLocale ? "with the C locale switched too" : "no comma C locale installed");
}

TEST(SpectrumCsv, TakesTheNewestSliceAndTheAverageFromTheState) {
  AnalyzerState state = StateWith(1024, 32768);
  state.RealOut[3] = -12.5f;
  state.AvgSpectrum[3] = -50.25;
  state.RealOut[600] = 123.0f;  // upper half: raw transform output, never written
  SpectrumCsvInfo info = FileInfo();
  const auto lines = Lines(SpectrumCsv(info, state));
  EXPECT_EQ(lines[2], "# sample_rate_hz: 32768") << "the state's rate, not the info's";
  EXPECT_EQ(lines[3], "# fft_size: 1024");
  ASSERT_EQ(lines.size(), 11u + 512u);
  EXPECT_EQ(lines[11 + 3], "3,96,-12.5,-50.25");
  EXPECT_EQ(lines.back(), "511,16352,-100,-100");
}

TEST(SpectrumCsvRows, ComparisonColumnsFollowTheFourWithEmptyCellsWhenOff) {
  const std::vector<float> freeRun = {-3.5f, 1.25f}, peak = {-1.5f, 2.5f};
  const std::vector<double> average = {-7.75, 0.5}, reference = {-10.0, 0.25},
                            power = {-4.125, 0.0625};
  struct Case {
    ComparisonColumns columns;
    bool on;  // the peak, the power average and the reference
    const char* rows;
  };
  for (const Case& c : {
           Case{ComparisonColumns::None, true, "0,0,-3.5,-7.75\n1,5512.5,1.25,0.5\n"},
           Case{ComparisonColumns::PeakAndReference, false,
                "0,0,-3.5,-7.75,,,\n1,5512.5,1.25,0.5,,,\n"},
           Case{ComparisonColumns::PeakAndReference, true,
                "0,0,-3.5,-7.75,-1.5,-4.125,-10\n1,5512.5,1.25,0.5,2.5,0.0625,0.25\n"},
           Case{ComparisonColumns::Peak, true,
                "0,0,-3.5,-7.75,-1.5,-4.125\n1,5512.5,1.25,0.5,2.5,0.0625\n"},
           Case{ComparisonColumns::PeakReferenceDifference, true,
                "0,0,-3.5,-7.75,-1.5,-4.125,-10,2.25\n1,5512.5,1.25,0.5,2.5,0.0625,0.25,0.25\n"},
           Case{ComparisonColumns::PeakReferenceDifference, false,
                "0,0,-3.5,-7.75,,,,\n1,5512.5,1.25,0.5,,,,\n"},
       }) {
    const ComparisonLevels levels{
        c.columns, c.on ? std::span<const float>(peak) : std::span<const float>(),
        c.on ? std::span<const double>(power) : std::span<const double>(),
        c.on ? std::span<const double>(reference) : std::span<const double>()};
    EXPECT_EQ(SpectrumCsvRows(22050, 4, freeRun, average, levels), c.rows);
  }
  EXPECT_THROW(SpectrumCsvRows(22050, 4, freeRun, average,
                               {ComparisonColumns::Peak, std::span(peak).first(1), {}, {}}),
               std::invalid_argument);
  EXPECT_THROW(SpectrumCsvRows(22050, 4, freeRun, average,
                               {ComparisonColumns::Peak, peak, std::span(power).first(1), {}}),
               std::invalid_argument);
}

TEST(SpectrumCsv, NamesTheComparisonTracesAndTheirColumns) {
  AnalyzerState state = StateWith(1024, 22050);
  SpectrumCsvInfo info = FileInfo();
  info.comparisons = ComparisonColumns::PeakAndReference;
  const auto off = Lines(SpectrumCsv(info, state));
  EXPECT_EQ(off.size(), 11u + 512u) << "no header lines for traces that are off";
  EXPECT_EQ(off[10],
            "bin,frequency_hz,free_run_db,average_db,peak_db,power_average_db,reference_db");
  state.Peaks.SwitchOn(512, 1797919509);
  state.Peaks.Hold(std::vector<float>(512, -20.0f));
  ReferenceCurve reference;
  reference.levelsDb.assign(512, -30.0);
  reference.source = "file /data/golden.csv";
  reference.taken = 1797919509;
  state.Reference = reference;
  state.Power.SwitchOn(512);
  const auto noWholeSlice = Lines(SpectrumCsv(info, state));
  EXPECT_EQ(noWholeSlice[9], "# power_average: no whole slice yet, its cells are empty");
  EXPECT_EQ(noWholeSlice.back(), "511,11003.466796875,-100,-100,-20,,-30");
  state.Power.Add(std::vector<float>(512, 0x1p-12f));
  state.Power.Add(std::vector<float>(512, 0x3p-12f));
  const auto on = Lines(SpectrumCsv(info, state));
  const std::string since = CsvTimestamp(1797919509);
  EXPECT_EQ(on[8], "# peak_hold: since " + since + ", 1 slices held");
  EXPECT_EQ(on[9],
            "# power_average: 10*log10 of the mean power of 2 whole slices; a file's "
            "last, shorter slice is left out (average_db has it)");
  EXPECT_EQ(on[10], "# reference: file /data/golden.csv, taken " + since);
  EXPECT_EQ(on.back(), "511,11003.466796875,-100,-100,-20,-33.113299523037931,-30")
      << "10 log10 of the mean power 2^-11";
}

TEST(CsvTimestamp, IsIso8601WithTheOffset) {
  const std::string text = CsvTimestamp(1797919509);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4})")))
      << text;
}

TEST(SlicesAveraged, IsTheCountTheLastFrameShowed) {
  struct Case {
    int32_t sliceCount, shown;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{5, 4}, Case{40001, 40000}}) {
    AnalyzerState state;
    state.SliceCount = c.sliceCount;
    EXPECT_EQ(SlicesAveraged(state), c.shown) << c.sliceCount;
  }
}
