#include "reference_csv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "analysis_csv.h"
#include "level_csv.h"
#include "reconfigure.h"

namespace {

using namespace std::chrono_literals;

constexpr std::time_t Now = 1'800'000'000;

// An analysed state of n bins at the rate with a random average, and its CSV as the capture
// writes it.
AnalyzerState AveragedState(int windowSize, int sampleRate, unsigned seed = 1) {
  AnalyzerState state;
  state.WindowSize = windowSize;
  state.SampleRate = sampleRate;
  AllocateBuffers(state);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> level(-96.3, 6);  // what the file scale can hold
  for (int b = 0; b < windowSize / 2; ++b) {
    state.AvgSpectrum[b] = level(random);
    state.RealOut[b] = static_cast<float>(level(random));
  }
  state.SliceCount = 44;
  return state;
}

std::string CaptureCsv(const AnalyzerState& state) {
  SpectrumCsvInfo info;
  info.program = "Kestrava 1.80";
  info.dateTime = "2026-12-22T06:05:09+0100";
  info.windowType = "Blackman";
  info.source = {.device = "", .files = {"/data/take1.wav"}, .scale = AmplitudeScale::File};
  info.slicesAveraged = SlicesAveraged(state);
  return SpectrumCsv(info, state);
}

TEST(ParseReferenceCsv, ReadsTheAverageOfACaptureBitForBit) {
  const AnalyzerState state = AveragedState(2048, 44100);
  const ReferenceCsvResult result = ParseReferenceCsv(CaptureCsv(state), "/data/take1.csv", Now);
  ASSERT_TRUE(result.reference) << result.refusal;
  const ReferenceCurve& reference = *result.reference;
  EXPECT_EQ(reference.windowSize, 2048);
  EXPECT_EQ(reference.sampleRateHz, 44100);
  ASSERT_EQ(reference.levelsDb.size(), 1024u);
  for (int b = 0; b < 1024; ++b) ASSERT_EQ(reference.levelsDb[b], state.AvgSpectrum[b]) << b;
  EXPECT_EQ(reference.source, "file /data/take1.csv");
  EXPECT_EQ(reference.taken, Now);
  EXPECT_EQ(reference.windowType, "Blackman");
  EXPECT_EQ(reference.amplitudeScale, "file, 2/(N*32768)");
}

// The headless analyzer's CSVs: the peak and power average columns (the latter empty before a
// whole slice), on the dBFS scale with a weighting line, read the average as written.
TEST(ParseReferenceCsv, ReadsEveryAnalyzerCsvWithItsScaleAndWeighting) {
  struct Case {
    LevelSettings levels;
    bool powerSummed;
    const char* scale;
    const char* weighting;
  };
  for (const Case& c :
       {Case{{}, true, "file, 2/(N*32768)", ""}, Case{{}, false, "file, 2/(N*32768)", ""},
        Case{{.scale = LevelScale::Dbfs, .weighting = Weighting::A},
             true,
             "dBFS, 2/(N*32768*mean coefficient)",
             "A"}}) {
    AnalyzerState state = AveragedState(1024, 22050);
    state.Peaks.SwitchOn(512, Now);
    state.Peaks.Hold(std::vector<float>(512, -20.0f));
    state.Power.SwitchOn(512);
    if (c.powerSummed) state.Power.Add(std::vector<float>(512, 1e-6f));
    SpectrumCsvInfo info;
    info.program = "Kestrava 1.80";
    info.source = {.device = "", .files = {"/data/take1.wav"}, .scale = AmplitudeScale::File};
    info.comparisons = ComparisonColumns::Peak;
    const std::string csv = LevelSpectrumCsv(info, state, c.levels);
    const ReferenceCsvResult result = ParseReferenceCsv(csv, "/data/take1.csv", Now);
    ASSERT_TRUE(result.reference) << result.refusal;
    EXPECT_EQ(result.reference->amplitudeScale, c.scale);
    EXPECT_EQ(result.reference->weighting, c.weighting);
    const LevelCorrection correction =
        LevelCorrectionFor(c.levels, LevelBasisOf(state, AmplitudeScale::File));
    const std::vector<double> average =
        CorrectedLevelsDb(correction, state.AvgSpectrum, SilentAverageDb(state.SliceCount));
    ASSERT_EQ(result.reference->levelsDb.size(), 512u);
    for (size_t b = 0; b < 512; ++b) ASSERT_EQ(result.reference->levelsDb[b], average[b]) << b;
  }
}

// A file that a spreadsheet saved with "\r\n", or that a later writer gave more columns and
// header lines, reads the same.
TEST(ParseReferenceCsv, FindsItsColumnsByNameAndTakesWindowsLineEnds) {
  const std::string text =
      "\xEF\xBB\xBF# fft_size: 8\r\n# sample_rate_hz: 8000\r\n# peak_began: 2026-12-22\r\n"
      "# amplitude_scale: file, 2/(N*32768)\r\n"
      "# a comment without a key\r\n"
      "bin,frequency_hz,free_run_db,average_db,peak_db,reference_db\r\n"
      "0,0,-1,-10.5,-1,\r\n1,1000,-2,-20.25,-2,\r\n2,2000,-3,-30,-3,\r\n3,3000,-4,-40,-4,\r\n"
      "\r\n";
  const ReferenceCsvResult result = ParseReferenceCsv(text, "a.csv", Now);
  ASSERT_TRUE(result.reference) << result.refusal;
  EXPECT_EQ(result.reference->levelsDb, (std::vector<double>{-10.5, -20.25, -30, -40}));
}

struct MalformedCase {
  const char* name;
  std::string text;
  const char* refusal;
};

const std::string Head =
    "# fft_size: 8\n# sample_rate_hz: 8000\nbin,frequency_hz,free_run_db,average_db\n";
const std::string Rows = "0,0,-1,-10\n1,1000,-1,-20\n2,2000,-1,-30\n3,3000,-1,-40\n";
// Head with the scale line: the rows begin on line 5.
std::string ScaledHead(const char* scale) {
  return "# fft_size: 8\n# sample_rate_hz: 8000\n# amplitude_scale: " + std::string(scale) +
         "\nbin,frequency_hz,free_run_db,average_db\n";
}
const std::string FileHead = ScaledHead("file, 2/(N*32768)");
const std::string LiveHead = ScaledHead("live, 2/(N*3276.8)");

class MalformedReferenceCsv : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReferenceCsv, IsRefusedWithTheLineAndTheFault) {
  const MalformedCase& c = GetParam();
  const ReferenceCsvResult result = ParseReferenceCsv(c.text, "bad.csv", Now);
  EXPECT_FALSE(result.reference);
  EXPECT_EQ(result.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedReferenceCsv,
    ::testing::Values(
        MalformedCase{"Empty", "", "The file is empty."},
        MalformedCase{"HeaderOnly", "# fft_size: 8\n# sample_rate_hz: 8000\n",
                      "The file ends before the line of column names."},
        MalformedCase{"NoFftSize", "# sample_rate_hz: 8000\nbin,frequency_hz,average_db\n",
                      "The header has no fft_size line."},
        MalformedCase{"NoRate", "# fft_size: 8\nbin,frequency_hz,average_db\n",
                      "The header has no sample_rate_hz line."},
        MalformedCase{"FftSizeNotANumber", "# fft_size: 1k\n" + Rows,
                      "Line 1: fft_size \"1k\" is not a whole number."},
        MalformedCase{"OddFftSize", "# fft_size: 7\n# sample_rate_hz: 8000\nbin\n",
                      "The header's fft_size 7 is not an even number from 2 to 1048576."},
        MalformedCase{"HugeFftSize", "# fft_size: 4294967296\n# sample_rate_hz: 8000\nbin\n",
                      "The header's fft_size 4294967296 is not an even number from 2 to 1048576."},
        MalformedCase{"NoRateValue", "# fft_size: 8\n# sample_rate_hz: -5\nbin\n",
                      "The header's sample_rate_hz -5 is not a positive rate."},
        MalformedCase{"SecondFftSize", "# fft_size: 8\n# fft_size: 16\n" + Rows,
                      "Line 2: a second fft_size line, 16 after 8."},
        MalformedCase{
            "NoAverageColumn",
            "# fft_size: 8\n# sample_rate_hz: 8000\nbin,frequency_hz,free_run_db\n" + Rows,
            "Line 3: the column names \"bin,frequency_hz,free_run_db\" have no "
            "average_db column."},
        MalformedCase{"NotACsvAtAll", "RIFF\x01\x02WAVEfmt \n", "The header has no fft_size line."},
        MalformedCase{"CutMidRow", Head + "0,0,-1,-10\n1,1000,-1,-2",
                      "The last line has no line end: the file may be cut short."},
        MalformedCase{"ShortOfRows", Head + "0,0,-1,-10\n1,1000,-1,-20\n",
                      "The file ends after 2 of the 4 rows of FFT size 8."},
        MalformedCase{"RowTooMany", Head + Rows + "4,4000,-1,-50\n",
                      "Line 8: a row past the 4 bins of FFT size 8."},
        MalformedCase{"MissingValue", Head + "0,0,-1,-10\n1,1000,-20\n",
                      "Line 5: 3 values where the column line names 4."},
        MalformedCase{"BinSkipped", Head + "0,0,-1,-10\n2,2000,-1,-30\n",
                      "Line 5: bin 1 expected, found \"2\"."},
        MalformedCase{
            "WrongFrequency", Head + "0,0,-1,-10\n1,1001,-1,-20\n",
            "Line 5: frequency_hz \"1001\" is not 1000, bin 1 at 8000 Hz and FFT size 8."},
        MalformedCase{"LevelNotANumber", Head + "0,0,-1,-10\n1,1000,-1,-2O\n",
                      "Line 5: average_db \"-2O\" is not a number."},
        MalformedCase{"LevelEmpty", Head + "0,0,-1,\n", "Line 4: average_db \"\" is not a number."},
        MalformedCase{"LevelInfinite", Head + "0,0,-1,inf\n",
                      "Line 4: average_db \"inf\" is not a number."},
        MalformedCase{"BlankLineAmongRows", Head + "0,0,-1,-10\n\n1,1000,-1,-20\n",
                      "Line 5: an empty line where the row of bin 1 belongs."},
        MalformedCase{"NoAmplitudeScale", Head + Rows, "The header has no amplitude_scale line."},
        MalformedCase{"LevelFarAboveTheFileScale", FileHead + "0,0,-1,1e308\n",
                      "Line 5: average_db \"1e308\" lies outside the levels an average on the "
                      "file amplitude scale holds, -100.00 to 6.02 dB."},
        MalformedCase{"LevelFarBelow", FileHead + "0,0,-1,-1e308\n",
                      "Line 5: average_db \"-1e308\" lies outside the levels an average on the "
                      "file amplitude scale holds, -100.00 to 6.02 dB."},
        MalformedCase{"LevelAboveFullScaleDcOnTheFileScale",
                      FileHead + "0,0,-1,-10\n1,1000,-1,6.03\n",
                      "Line 6: average_db \"6.03\" lies outside the levels an average on the "
                      "file amplitude scale holds, -100.00 to 6.02 dB."},
        MalformedCase{"LevelBelowTheEmptyLevel", LiveHead + "0,0,-1,-100.01\n",
                      "Line 5: average_db \"-100.01\" lies outside the levels an average on the "
                      "live amplitude scale holds, -100.00 to 26.02 dB."},
        MalformedCase{"LevelAboveTheLiveScale", LiveHead + "0,0,-1,200\n",
                      "Line 5: average_db \"200\" lies outside the levels an average on the "
                      "live amplitude scale holds, -100.00 to 26.02 dB."},
        MalformedCase{"SubnormalLevel", FileHead + "0,0,-1,4e-320\n",
                      "Line 5: average_db \"4e-320\" is a subnormal number, not a level an "
                      "average holds."},
        // A further section begins only after an empty line.
        MalformedCase{"SectionWithoutEmptyLine", FileHead + Rows + "# bands: 1/3 octave\n",
                      "Line 9: a row past the 4 bins of FFT size 8."},
        MalformedCase{"RowsAfterEmptyLine", FileHead + Rows + "\n4,4000,-1,-50\n",
                      "Line 10: a row past the 4 bins of FFT size 8."}),
    [](const auto& info) { return std::string(info.param.name); });

// The extremes: the empty level, full-scale DC under Boxcar on each scale, and 0 dB.
TEST(ParseReferenceCsv, TakesEveryLevelItsScaleCanHold) {
  for (const auto& [head, highest] :
       {std::pair{FileHead, "6.0206"}, std::pair{LiveHead, "26.0206"}}) {
    const std::string text =
        head + "0,0,-1,-100\n1,1000,-1," + highest + "\n2,2000,-1,0\n3,3000,-1,-96.3295975\n";
    const ReferenceCsvResult result = ParseReferenceCsv(text, "extremes.csv", Now);
    ASSERT_TRUE(result.reference) << result.refusal;
    EXPECT_EQ(result.reference->levelsDb,
              (std::vector<double>{-100, std::stod(highest), 0, -96.3295975}));
  }
}

// A capture of a band view carries its band table after the rows, behind an empty line.
TEST(ParseReferenceCsv, StopsAtTheBandSectionOfACapture) {
  const std::string text = FileHead + Rows +
                           "\n# bands: 1/1 octave, IEC 61260-1 base 10\n"
                           "band,nominal_hz,mid_hz\n0,1000,1000\n";
  const ReferenceCsvResult result = ParseReferenceCsv(text, "bands.csv", Now);
  ASSERT_TRUE(result.reference) << result.refusal;
  EXPECT_EQ(result.reference->levelsDb, (std::vector<double>{-10, -20, -30, -40}));
}

// Every cut of a valid file is refused with a reason, also one inside the last number, whose
// first digits would still read as a level.
TEST(ParseReferenceCsv, RefusesEveryTruncatedFile) {
  const std::string text = CaptureCsv(AveragedState(64, 22050));
  ASSERT_TRUE(ParseReferenceCsv(text, "whole.csv", Now).reference);
  for (size_t length = 0; length < text.size(); ++length) {
    const ReferenceCsvResult result = ParseReferenceCsv(text.substr(0, length), "cut.csv", Now);
    ASSERT_FALSE(result.reference) << "length " << length;
    ASSERT_FALSE(result.refusal.empty()) << "length " << length;
  }
}

// The files a drop hands over: a capture of the current N and rate is taken, any other is
// refused with both sides named, and so is a file that cannot be read.
class LoadReferenceCsvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("kestrava-reference-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (m_folder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path m_folder;
};

TEST_F(LoadReferenceCsvTest, TakesAFileOfTheCurrentSizeAndRate) {
  const AnalyzerState state = AveragedState(4096, 32768);
  const std::string path = Write("n4096-32768Hz.csv", CaptureCsv(state));
  const ReferenceCsvResult result = LoadReferenceCsv(path, 4096, 32768, Now);
  ASSERT_TRUE(result.reference) << result.refusal;
  EXPECT_EQ(result.reference->levelsDb,
            std::vector<double>(state.AvgSpectrum.begin(), state.AvgSpectrum.begin() + 2048));
  EXPECT_EQ(result.reference->source, "file " + path);
}

TEST_F(LoadReferenceCsvTest, RefusesAnotherSizeOrRateNamingBoth) {
  const std::string path = Write("n2048-44100Hz.csv", CaptureCsv(AveragedState(2048, 44100)));
  const struct {
    int windowSize, sampleRate;
    const char* refusal;
  } cases[] = {
      {1024, 44100, "The reference was analysed with FFT size 2048; the analyzer uses 1024."},
      {2048, 22050, "The reference was analysed at 44100 Hz; the analyzer runs at 22050 Hz."},
      {16384, 32768,
       "The reference was analysed with FFT size 2048; the analyzer uses 16384. The reference "
       "was analysed at 44100 Hz; the analyzer runs at 32768 Hz."},
  };
  for (const auto& c : cases) {
    const ReferenceCsvResult result = LoadReferenceCsv(path, c.windowSize, c.sampleRate, Now);
    EXPECT_FALSE(result.reference);
    EXPECT_EQ(result.refusal, c.refusal);
  }
}

TEST_F(LoadReferenceCsvTest, ReportsWhyAFileCannotBeRead) {
  const std::string huge = Write("huge.csv", "");
  std::filesystem::resize_file(huge, ReferenceCsvMaxBytes + 1);  // sparse: nothing is written
  const struct {
    std::string path, refusal;
  } cases[] = {
      {(m_folder / "missing.csv").string(),
       "The file could not be opened: No such file or directory."},
      {m_folder.string(), "This is not a regular file."},
      {huge,
       "The file holds 16777217 bytes, more than the 16777216 that any Kestrava CSV stays "
       "under."},
  };
  for (const auto& c : cases) {
    const ReferenceCsvResult result = LoadReferenceCsv(c.path, 1024, 22050, Now);
    EXPECT_FALSE(result.reference) << c.path;
    EXPECT_EQ(result.refusal, c.refusal);
  }
}

// Opening a named pipe for reading waits for a writer: one turns up after two seconds, so that
// a reader that waits fails the test instead of hanging it.
TEST_F(LoadReferenceCsvTest, RefusesANamedPipeWithoutWaitingForAWriter) {
  const std::string path = (m_folder / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::jthread writer([&] {
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(10ms);
    if (done) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  const ReferenceCsvResult result = LoadReferenceCsv(path, 1024, 22050, Now);
  done = true;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(result.reference);
  EXPECT_EQ(result.refusal, "This is not a regular file.");
}

}  // namespace
