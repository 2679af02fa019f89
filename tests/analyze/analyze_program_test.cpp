#include "analyze_program.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "analyze_batch.h"
#include "analyze_jobs.h"
#include "analyze_picture.h"
#include "analyze_test_files.h"
#include "file_size_limit.h"
#include "settings_for.h"

using analyze_test::Signal;
using analyze_test::WriteWav;

namespace {

constexpr std::time_t When = 1797919509;

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

AnalyzeOptions Options(std::vector<std::string> files) {
  AnalyzeOptions options;
  options.files = std::move(files);
  return options;
}

struct ProgramRun {
  int status;
  std::string out, errors;
};

ProgramRun RunWith(const AnalyzeOptions& options) {
  std::ostringstream out, errors;
  const int status = RunAnalyze(options, out, errors, When);
  return {status, out.str(), errors.str()};
}

std::string ExpectedCsv(const AnalyzeOptions& options, const std::vector<std::string>& files) {
  const AnalysisSettings settings = options.analysis;
  return BatchCsv(AnalyzeBatch(settings, files, [](const std::string&) {}), When);
}

class AnalyzeProgram : public ::testing::Test {
 protected:
  TempDir folder;
  std::string a = WriteWav(folder.File("a.wav"), 22050, 1, Signal(5000, 30, 1));
  std::string b = WriteWav(folder.File("b.wav"), 32768, 1, Signal(9000, 300, 2));
  std::string refused = WriteWav(folder.File("c.wav"), 48000, 1, Signal(100, 1, 3));
};

}  // namespace

TEST_F(AnalyzeProgram, WritesTheBatchCsvToTheOutputOrToAFile) {
  AnalyzeOptions options = Options({a, refused, b});
  options.analysis.fftSize = 2048;
  options.analysis.window = WindowType::Gaussian;
  const ProgramRun toOutput = RunWith(options);
  EXPECT_EQ(toOutput.status, ExitSomethingSkipped);
  EXPECT_EQ(toOutput.out, ExpectedCsv(options, {a, refused, b}));
  EXPECT_NE(toOutput.out.find("# fft_size: 2048\n# window: Gaussian\n"), std::string::npos);
  EXPECT_EQ(toOutput.errors.rfind(refused + ": This file has a sampling rate of 48000", 0), 0u);

  options.files = {a};
  options.csvPath = folder.File("out.csv");
  const ProgramRun toFile = RunWith(options);
  EXPECT_EQ(toFile.status, ExitAllAnalyzed);
  EXPECT_TRUE(toFile.out.empty());
  EXPECT_EQ(Contents(options.csvPath), ExpectedCsv(options, {a}));
}

TEST_F(AnalyzeProgram, WritesNothingWhenNothingWasAnalyzed) {
  const ProgramRun run = RunWith(Options({refused}));
  EXPECT_EQ(run.status, ExitSomethingSkipped);
  EXPECT_TRUE(run.out.empty());
}

TEST_F(AnalyzeProgram, AnOutputThatCannotBeWrittenIsReported) {
  AnalyzeOptions options = Options({a});
  options.csvPath = folder.File("no-such-folder/out.csv");
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, ExitSomethingSkipped);
  EXPECT_EQ(run.errors,
            options.csvPath + ": the output could not be written: No such file or directory\n");

  std::ostream noOutput(nullptr);
  std::ostringstream errors;
  EXPECT_EQ(RunAnalyze(Options({a}), noOutput, errors, When), ExitSomethingSkipped);
  EXPECT_EQ(errors.str(), "standard output: the output could not be written: write failed\n");
}

TEST_F(AnalyzeProgram, DrawsTheCapturePictureAsPng) {
  AnalyzeOptions options = Options({a});
  options.csvPath = folder.File("out.csv");
  options.pngPath = folder.File("out.png");
  ASSERT_EQ(RunWith(options).status, ExitAllAnalyzed);
  const QImage picture(QString::fromStdString(options.pngPath));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(535, 274));
  HeadlessWindowPlot plot;
  const auto outcome = AnalyzeBatch(
      SettingsFor(1024, "Hanning", 0), std::vector{a}, [](const std::string&) {}, &plot);
  EXPECT_EQ(picture, plot.Capture(outcome.state).convertToFormat(picture.format()));
}

// The rows of a CSV, each split at its commas (an empty last cell kept).
std::vector<std::vector<std::string>> RowFields(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv.substr(csv.find("\n0,") + 1));
  for (std::string row; std::getline(in, row);) {
    std::vector<std::string>& fields = rows.emplace_back();
    size_t start = 0;
    for (size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1)
      fields.push_back(row.substr(start, comma - start));
    fields.push_back(row.substr(start));
  }
  return rows;
}

double Number(const std::string& text) { return std::stod(text); }

// A Kestrava CSV of N = 1024 with a flat average, on the given scale's header text.
std::string WriteReference(const std::string& path, int rate, const char* scale = "file") {
  std::ostringstream csv;
  csv.precision(17);
  csv << "# sample_rate_hz: " << rate << "\n# fft_size: 1024\n# amplitude_scale: " << scale
      << (std::string(scale) == "file" ? ", 2/(N*32768)" : ", 2/(N*3276.8)")
      << "\nbin,frequency_hz,average_db\n";
  for (int k = 0; k < 512; ++k) csv << k << ',' << k * (rate / 1024.0) << ",-50.5\n";
  std::ofstream(path) << csv.str();
  return path;
}

TEST_F(AnalyzeProgram, PeakIsTheHighestLevelOfTheBatchAndOutlivesTheTone) {
  // A tone on bin 100 for four slices, then four slices of near silence.
  std::vector<int16_t> samples = Signal(4 * 1024, 100, 5, 12000);
  const std::vector<int16_t> quiet = Signal(4 * 1024, 100, 6, 0);
  samples.insert(samples.end(), quiet.begin(), quiet.end());
  const std::string tone = WriteWav(folder.File("tone.wav"), 22050, 1, samples);
  const ProgramRun run = RunWith(Options({tone}));
  ASSERT_EQ(run.status, ExitAllAnalyzed) << run.errors;
  EXPECT_NE(run.out.find("\nbin,frequency_hz,free_run_db,average_db,peak_db,power_average_db\n"),
            std::string::npos);
  EXPECT_NE(
      run.out.find("\n# peak_hold: the batch's slices since the average began, 8 slices held\n"),
      std::string::npos);
  const auto rows = RowFields(run.out);
  ASSERT_EQ(rows.size(), 512u);
  for (const auto& fields : rows) {
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_GE(Number(fields[4]), Number(fields[2]))
        << "peak under the newest slice, bin " << fields[0];
  }
  // 12000 of 32768 under Hanning: 20 log10(12000 / 32768) - 6.02 dB.
  EXPECT_NEAR(Number(rows[100][4]), -14.75, 0.5) << "the tone's level, held";
  EXPECT_LT(Number(rows[100][2]), -60.0) << "the newest slice is quiet";
}

TEST_F(AnalyzeProgram, ARateSwitchRestartsThePeakWithTheAverage) {
  // a.wav's 5000 samples at 22050 Hz, then b.wav's 9000 at 32768 Hz restart both.
  const BatchOutcome outcome =
      AnalyzeBatch(SettingsFor(1024, "Hanning", 0), std::vector{a, b}, [](const std::string&) {});
  EXPECT_EQ(outcome.state.SampleRate, 32768);
  EXPECT_EQ(outcome.state.Peaks.SlicesHeld(), SlicesAveraged(outcome.state));
  const BatchOutcome alone =
      AnalyzeBatch(SettingsFor(1024, "Hanning", 0), std::vector{b}, [](const std::string&) {});
  EXPECT_EQ(outcome.state.Peaks.LevelsDb(), alone.state.Peaks.LevelsDb()) << "nothing of a.wav";
}

// Each restart that leaves files out is named on standard error and in the CSV; the exit status
// stays 0, since every file was read.
TEST_F(AnalyzeProgram, RestartsAreNamedOnStandardErrorAndInTheCsv) {
  AnalyzeOptions options = Options({a, b, a});
  options.csvPath = folder.File("out.csv");
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, b +
                            ": switched the sample rate to 32768 Hz, which restarts the average: "
                            "the files before it are left out\n" +
                            a +
                            ": switched the sample rate to 22050 Hz, which restarts the "
                            "average: the files before it are left out\n");
  const std::string csv = Contents(options.csvPath);
  const std::string restarts = "# restarted: at " + b + ", rate 32768\n# restarted: at " + a +
                               ", rate 22050\n# slices_averaged:";
  EXPECT_NE(csv.find(restarts), std::string::npos) << csv.substr(0, 600);
  EXPECT_EQ(csv.find("# source: file " + b), std::string::npos);
}

// --per-rate: one batch per rate in the order of its first file, each CSV as the batch of just
// those files writes it, with no restart between the rates.
TEST_F(AnalyzeProgram, PerRateWritesOneCsvPerRateNamedAfterTheOutput) {
  const std::string later = WriteWav(folder.File("later.wav"), 22050, 1, Signal(3000, 90, 4));
  for (const bool anyFormat : {true, false}) {
    SCOPED_TRACE(anyFormat ? "any format" : "the window's checks");
    const TempDir out;
    AnalyzeOptions options = Options({a, b, refused, later});
    options.analysis.anyFormat = anyFormat;
    options.perRate = true;
    options.csvPath = out.File("average.csv");
    const ProgramRun run = RunWith(options);
    EXPECT_EQ(run.status, anyFormat ? 0 : 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors.find("restarts"), std::string::npos) << run.errors;
    EXPECT_EQ(Contents(out.File("average-22050.csv")), ExpectedCsv(options, {a, later}));
    EXPECT_EQ(Contents(out.File("average-32768.csv")), ExpectedCsv(options, {b}));
    EXPECT_EQ(std::filesystem::exists(out.File("average-48000.csv")), anyFormat);
    if (anyFormat) {
      EXPECT_EQ(Contents(out.File("average-48000.csv")), ExpectedCsv(options, {refused}));
    }
    EXPECT_FALSE(std::filesystem::exists(options.csvPath));
  }
}

TEST_F(AnalyzeProgram, ReferenceAddsItsLevelsAndTheDifference) {
  AnalyzeOptions options = Options({a});
  options.referencePath = WriteReference(folder.File("golden.csv"), 22050);
  const ProgramRun run = RunWith(options);
  ASSERT_EQ(run.status, ExitAllAnalyzed) << run.errors;
  EXPECT_NE(run.out.find("\nbin,frequency_hz,free_run_db,average_db,peak_db,power_average_db,"
                         "reference_db,difference_db\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n# reference: file " + options.referencePath + ", taken "),
            std::string::npos);
  const auto rows = RowFields(run.out);
  ASSERT_EQ(rows.size(), 512u);
  for (const auto& fields : rows) {
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(Number(fields[6]), -50.5);
    EXPECT_DOUBLE_EQ(Number(fields[7]), Number(fields[3]) + 50.5) << "bin " << fields[0];
  }
  // The columns before them are those of the run without a reference.
  options.referencePath.clear();
  const auto plain = RowFields(RunWith(options).out);
  for (size_t k = 0; k < rows.size(); ++k)
    ASSERT_EQ(std::vector(rows[k].begin(), rows[k].begin() + 6), plain[k]);
}

TEST_F(AnalyzeProgram, AReferenceThatDoesNotMatchTheBatchWritesNothing) {
  struct Case {
    std::string reference, line;
  };
  const std::string live = WriteReference(folder.File("live.csv"), 22050, "live");
  const std::string otherRate = WriteReference(folder.File("rate.csv"), 44100);
  const std::string missing = folder.File("missing.csv");
  for (const Case& c : {
           Case{live, live + ": not taken as the reference: The reference was analysed on the "
                             "live amplitude scale"},
           Case{otherRate, otherRate + ": not taken as the reference: The reference was "
                                       "analysed at 44100 Hz; the analyzer runs at 22050 Hz."},
           Case{missing, missing + ": not taken as the reference: The file could not be "
                                   "opened: No such file or directory."},
       }) {
    AnalyzeOptions options = Options({a});
    options.referencePath = c.reference;
    options.csvPath = folder.File("out.csv");
    options.pngPath = folder.File("out.png");
    const ProgramRun run = RunWith(options);
    EXPECT_EQ(run.status, ExitSomethingSkipped);
    EXPECT_EQ(run.errors.rfind(c.line, 0), 0u) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(options.csvPath)) << c.reference;
    EXPECT_FALSE(std::filesystem::exists(options.pngPath)) << c.reference;
  }
}

TEST_F(AnalyzeProgram, ThePictureShowsThePeakAndTheReference) {
  AnalyzeOptions options = Options({a});
  options.csvPath = folder.File("out.csv");
  options.pngPath = folder.File("out.png");
  options.referencePath = WriteReference(folder.File("golden.csv"), 22050);
  ASSERT_EQ(RunWith(options).status, ExitAllAnalyzed);
  const QImage picture(QString::fromStdString(options.pngPath));
  ASSERT_FALSE(picture.isNull());
  // Peak green and reference cyan, the free colours after blue and red.
  int green = 0, cyan = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      green += picture.pixel(x, y) == qRgb(0, 255, 0);
      cyan += picture.pixel(x, y) == qRgb(0, 255, 255);
    }
  }
  EXPECT_GT(green, 100);
  EXPECT_GT(cyan, 100);
}

TEST_F(AnalyzeProgram, JobsGiveEachFileTheCsvOfItsOwnBatch) {
  TempDir other;
  const std::string sameName = WriteWav(other.File("a.wav"), 44100, 1, Signal(3000, 5, 4));
  AnalyzeOptions options = Options({a, b, refused, sameName});
  options.jobs = 3;
  options.csvPath = folder.File("spectra/");
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, ExitSomethingSkipped);
  EXPECT_EQ(run.errors.rfind(refused + ": This file has a sampling rate of 48000", 0), 0u);
  EXPECT_EQ(Contents(folder.File("spectra/a.csv")), ExpectedCsv(options, {a}));
  EXPECT_EQ(Contents(folder.File("spectra/b.csv")), ExpectedCsv(options, {b}));
  EXPECT_EQ(Contents(folder.File("spectra/a_2.csv")), ExpectedCsv(options, {sameName}));
  EXPECT_FALSE(std::filesystem::exists(folder.File("spectra/c.csv")));

  options.csvPath = a + "/spectra/";  // under a file: no folder can be made there
  const ProgramRun noFolder = RunWith(options);
  EXPECT_EQ(noFolder.status, ExitSomethingSkipped);
  EXPECT_EQ(noFolder.errors.rfind(options.csvPath + ": the output could not be written: ", 0), 0u)
      << noFolder.errors;
}

// A job's folding threads serve its files one after the other, made for its first file that
// needs them and kept for the next, of another length or read by the decoder: every file's CSV
// is that of its own batch on one thread.
TEST_F(AnalyzeProgram, JobsKeepTheirThreadsFromFileToFileWithTheBitsOfOneThread) {
  const int chunk = FileAnalysis::FoldChunkSlices(1024) * 1024;
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    const std::string name = folder.File("long" + std::to_string(i));
    const auto samples = Signal((2 + 3 * i) * chunk + 555 * i, 7 + 13 * i, 40 + i);
    if (i % 3 == 1) {
      WriteSoundFile(name + ".w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 22050, 1, samples);
      files.push_back(name + ".w64");
    } else {
      files.push_back(WriteWav(name + ".wav", 22050, 1, samples));
    }
  }
  AnalyzeOptions options = Options(files);
  options.jobs = 2;
  options.analysis.threads = 4;
  options.csvPath = folder.File("spectra/");
  ASSERT_EQ(RunWith(options).status, ExitAllAnalyzed);
  AnalyzeOptions oneThread = Options({});
  oneThread.analysis.threads = 1;
  for (const std::string& file : files) {
    const std::string csv = std::filesystem::path(file).stem().string() + ".csv";
    EXPECT_EQ(Contents(folder.File("spectra/" + csv)), ExpectedCsv(oneThread, {file})) << csv;
  }
}

TEST(PerFileCsvPaths, GivesEveryFileItsOwnName) {
  const std::vector<std::string> files = {"x/a.wav", "y/a.wav", "a_2.flac", "b", "z/a.WAV"};
  EXPECT_EQ(PerFileCsvPaths("out/", files),
            (std::vector<std::string>{"out/a.csv", "out/a_2.csv", "out/a_2_2.csv", "out/b.csv",
                                      "out/a_3.csv"}));
}

// Every index once, each thread's calls one after the other (what a job keeps from one file to
// its next is its own).
TEST(RunParallel, CallsEveryIndexOnceAndEachThreadInTurn) {
  struct Case {
    int count, jobs;
  };
  for (const Case c : {Case{0, 4}, Case{1, 8}, Case{100, 1}, Case{100, 7}}) {
    std::vector<std::atomic<int>> calls(c.count), inside(std::max(1, c.jobs));
    std::atomic<bool> overlapped{false};
    RunParallel(c.count, c.jobs, [&](int i, int thread) {
      ASSERT_GE(thread, 0);
      ASSERT_LT(thread, std::max(1, std::min(c.jobs, c.count)));
      if (inside[thread]++ != 0) overlapped = true;
      ++calls[i];
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      --inside[thread];
    });
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(calls[i], 1) << i << " of " << c.count;
    EXPECT_FALSE(overlapped) << c.count << " calls on " << c.jobs << " jobs";
  }
}

namespace {

struct IncompleteCase {
  std::string name;
  std::function<std::string(const TempDir&)> make;  // the path to analyse
  std::string line;                                 // the report, after "path: "
  int slicesInCsv;                                  // 0: no CSV is written
};

class IncompleteResult : public ::testing::TestWithParam<IncompleteCase> {};

// None of these may pass for a complete measurement: each is reported, exits 1, and a CSV is
// written only with the slices read, marked incomplete.
TEST_P(IncompleteResult, IsReportedAndExitsOne) {
  const TempDir folder;
  const std::string path = GetParam().make(folder);
  AnalyzeOptions options = Options({path});
  options.csvPath = folder.File("out.csv");
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, ExitSomethingSkipped);
  EXPECT_EQ(run.errors, path + ": " + GetParam().line + "\n");
  if (GetParam().slicesInCsv == 0) {
    EXPECT_FALSE(std::filesystem::exists(options.csvPath));
    return;
  }
  const std::string csv = Contents(options.csvPath);
  EXPECT_NE(csv.find("# source: file " + path + "\n# incomplete: file " + path +
                     " could not be read to its end\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("# slices_averaged: " + std::to_string(GetParam().slicesInCsv) + "\n"),
            std::string::npos)
      << csv;
}

INSTANTIATE_TEST_SUITE_P(
    Files, IncompleteResult,
    ::testing::Values(
        IncompleteCase{"DecoderLosesSyncMidFile",
                       [](const TempDir& f) {
                         return analyze_test::WriteFlacWithBrokenMiddle(f.File("broken.flac"));
                       },
                       "This file could not be read to its end. Error : flac "
                       "decoder lost sync. The average keeps the 8 slices read "
                       "before the fault",
                       8},
        IncompleteCase{"HeaderOnly",
                       [](const TempDir& f) { return WriteWav(f.File("empty.wav"), 22050, 1, {}); },
                       "This file holds no samples", 0},
        IncompleteCase{"HeaderOnlyStereoAtAnotherRate",
                       [](const TempDir& f) { return WriteWav(f.File("empty.wav"), 44100, 2, {}); },
                       "This file holds no samples", 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

struct OutputFailureCase {
  std::string name;
  std::function<void(AnalyzeOptions&, const TempDir&)> aim;  // sets the outputs and --jobs
  std::string output;  // the output that fails, relative to the test folder or absolute
  std::string reason;
};

class FailedOutput : public ::testing::TestWithParam<OutputFailureCase> {};

// A full disk during the write: the file that was there stays, no temporary is left, and the
// reason is the one of the failing call.
TEST_P(FailedOutput, KeepsTheFileThatWasThereAndSaysWhy) {
  const TempDir folder;
  const std::string input = WriteWav(folder.File("a.wav"), 22050, 1, Signal(5000, 30, 1));
  std::filesystem::create_directory(folder.File("spectra"));
  const std::string before = "an earlier, good result\n";
  for (const char* earlier : {"out.csv", "out.png", "spectra/a.csv"})
    std::ofstream(folder.File(earlier), std::ios::binary) << before;
  AnalyzeOptions options = Options({input});
  GetParam().aim(options, folder);
  const std::string output =
      GetParam().output.starts_with("/") ? GetParam().output : folder.File(GetParam().output);
  ProgramRun run;
  {
    const FileSizeLimit diskFull(2048);
    run = RunWith(options);
  }
  EXPECT_EQ(run.status, ExitSomethingSkipped);
  EXPECT_NE(
      run.errors.find(output + ": the output could not be written: " + GetParam().reason + "\n"),
      std::string::npos)
      << run.errors;
  EXPECT_EQ(Contents(output == "/dev/full" ? folder.File("out.csv") : output), before)
      << "the file that was there";
  for (const char* sub : {"", "spectra"})
    for (const auto& entry : std::filesystem::directory_iterator(folder.File(sub)))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutput,
    ::testing::Values(
        OutputFailureCase{
            "Csv", [](AnalyzeOptions& o, const TempDir& f) { o.csvPath = f.File("out.csv"); },
            "out.csv", "File too large"},
        OutputFailureCase{
            "Png", [](AnalyzeOptions& o, const TempDir& f) { o.pngPath = f.File("out.png"); },
            "out.png", "File too large"},
        OutputFailureCase{"BandsCsv",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.analysis.bandFraction = 3;
                            o.bandsCsvPath = f.File("out.csv");
                          },
                          "out.csv", "File too large"},
        OutputFailureCase{"ToneCsv",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.analysis.tone.emplace();
                            o.toneCsvPath = f.File("out.csv");
                          },
                          "out.csv", "File too large"},
        OutputFailureCase{"PngOnAFullDevice",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.csvPath = f.File("new.csv");
                            o.pngPath = "/dev/full";
                          },
                          "/dev/full", "No space left on device"},
        OutputFailureCase{"JobsCsv",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.jobs = 2;
                            o.csvPath = f.File("spectra/");
                          },
                          "spectra/a.csv", "File too large"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

struct RefusedOutputCase {
  std::string name;
  // Sets the outputs (and --jobs) over the inputs a.wav and b.wav of the folder.
  std::function<void(AnalyzeOptions&, const TempDir&)> aim;
  std::function<std::string(const TempDir&)> line;
};

class RefusedOutputs : public ::testing::TestWithParam<RefusedOutputCase> {};

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> FolderContents(const TempDir& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
    files[entry.path().filename().string()] = Contents(entry.path().string());
  return files;
}

TEST_P(RefusedOutputs, AreRefusedBeforeAnyWorkWithExitTwo) {
  const TempDir folder;
  const std::string a = WriteWav(folder.File("a.wav"), 22050, 1, Signal(3000, 30, 1));
  const std::string b = WriteWav(folder.File("b.wav"), 22050, 1, Signal(3000, 40, 2));
  AnalyzeOptions options = Options({a, b});
  GetParam().aim(options, folder);
  const std::map<std::string, std::string> before = FolderContents(folder);
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, ExitUsage);
  EXPECT_EQ(run.errors, GetParam().line(folder) + "\n");
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(FolderContents(folder), before);
}

std::string Replaces(const std::string& what, const std::string& input) {
  return what + " is the input file " + input + ": an output never replaces an input";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedOutputs,
    ::testing::Values(
        RefusedOutputCase{"CsvIsTheReference",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            std::ofstream(f.File("golden.csv")) << "# fft_size: 1024\n";
                            o.referencePath = f.File("golden.csv");
                            o.csvPath = f.File("golden.csv");
                          },
                          [](const TempDir& f) {
                            return Replaces("--csv " + f.File("golden.csv"), f.File("golden.csv"));
                          }},
        RefusedOutputCase{
            "CsvIsAnInput",
            [](AnalyzeOptions& o, const TempDir& f) { o.csvPath = f.File("a.wav"); },
            [](const TempDir& f) { return Replaces("--csv " + f.File("a.wav"), f.File("a.wav")); }},
        RefusedOutputCase{
            "PngIsAnInputSpeltOtherwise",
            [](AnalyzeOptions& o, const TempDir& f) { o.pngPath = f.File("./b.wav"); },
            [](const TempDir& f) {
              return Replaces("--png " + f.File("./b.wav"), f.File("b.wav"));
            }},
        RefusedOutputCase{"CsvIsALinkToAnInput",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            std::filesystem::create_symlink(f.File("b.wav"), f.File("link.wav"));
                            o.csvPath = f.File("link.wav");
                          },
                          [](const TempDir& f) {
                            return Replaces("--csv " + f.File("link.wav"), f.File("b.wav"));
                          }},
        RefusedOutputCase{"CsvAndPngAreOneNewFile",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.csvPath = f.File("out");
                            o.pngPath = f.File("./out");
                          },
                          [](const TempDir& f) {
                            return "--csv " + f.File("out") + " and --png " + f.File("./out") +
                                   " are the same file: each output needs a file of its own";
                          }},
        RefusedOutputCase{"BandsCsvIsAnInput",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.analysis.bandFraction = 3;
                            o.bandsCsvPath = f.File("a.wav");
                          },
                          [](const TempDir& f) {
                            return Replaces("--bands-csv " + f.File("a.wav"), f.File("a.wav"));
                          }},
        RefusedOutputCase{"ToneCsvIsTheBandsCsv",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.analysis.bandFraction = 1;
                            o.analysis.tone.emplace();
                            o.csvPath = f.File("spectrum.csv");
                            o.bandsCsvPath = f.File("table.csv");
                            o.toneCsvPath = f.File("./table.csv");
                          },
                          [](const TempDir& f) {
                            return "--bands-csv " + f.File("table.csv") + " and --tone-csv " +
                                   f.File("./table.csv") +
                                   " are the same file: each output needs a file of its own";
                          }},
        RefusedOutputCase{"ToneCsvIsTheCsv",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.analysis.tone.emplace();
                            o.csvPath = f.File("out.csv");
                            o.toneCsvPath = f.File("out.csv");
                          },
                          [](const TempDir& f) {
                            return "--csv " + f.File("out.csv") + " and --tone-csv " +
                                   f.File("out.csv") +
                                   " are the same file: each output needs a file of its own";
                          }},
        RefusedOutputCase{"JobsFolderIsAFile",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.jobs = 2;
                            o.csvPath = f.File("a.wav");
                          },
                          [](const TempDir& f) {
                            return "--csv " + f.File("a.wav") +
                                   " is not a folder: --jobs writes one CSV per file into a "
                                   "folder";
                          }},
        RefusedOutputCase{"JobsCsvIsAnInput",
                          [](AnalyzeOptions& o, const TempDir& f) {
                            o.jobs = 2;
                            o.csvPath = f.File("");
                            o.files = {f.File("a.wav"), f.File("b.wav"), f.File("a.csv")};
                            std::ofstream(f.File("a.csv")) << "an input that is no sound file";
                          },
                          [](const TempDir& f) {
                            return Replaces(
                                "the CSV of " + f.File("a.wav") + ", " + f.File("a.csv"),
                                f.File("a.csv"));
                          }}),
    [](const auto& info) { return info.param.name; });

TEST(AnalyzeJobs, WriteIntoTheFolderWhateverItsSpelling) {
  const TempDir folder;
  const std::string a = WriteWav(folder.File("a.wav"), 22050, 1, Signal(3000, 30, 1));
  AnalyzeOptions options = Options({a});
  options.jobs = 2;
  options.csvPath = folder.File("made");  // missing, and without the trailing '/'
  const ProgramRun run = RunWith(options);
  EXPECT_EQ(run.status, ExitAllAnalyzed) << run.errors;
  EXPECT_EQ(Contents(folder.File("made/a.csv")), ExpectedCsv(options, {a}));
  EXPECT_FALSE(std::filesystem::exists(folder.File("madea.csv")));
}

}  // namespace

namespace {

TEST(AnalyzePicture, IsTheSameWhateverTheFramePacingClockSays) {
  const TempDir folder;
  // Quiet slices, then loud ones: the average's last bin moves far from frame to frame.
  std::vector<int16_t> samples = Signal(20 * 1024, 30, 1, 200);
  const auto loud = Signal(20 * 1024 + 300, 400, 2, 20000);
  samples.insert(samples.end(), loud.begin(), loud.end());
  const std::string input = WriteWav(folder.File("a.wav"), 22050, 1, samples);
  std::vector<std::string> pngs;
  for (const auto step : {std::chrono::milliseconds(0), std::chrono::milliseconds(7),
                          std::chrono::milliseconds(40)}) {
    std::chrono::nanoseconds now{0};
    HeadlessWindowPlot plot;
    const auto outcome = AnalyzeBatch(
        SettingsFor(1024, "Hanning", 0), std::vector{input}, [](const std::string&) {}, &plot,
        [&] { return now += step; });
    const std::string path = folder.File("out" + std::to_string(pngs.size()) + ".png");
    std::string reason;
    ASSERT_TRUE(SavePng(plot.Capture(outcome.state), path, &reason)) << reason;
    pngs.push_back(Contents(path));
  }
  EXPECT_EQ(pngs[0], pngs[1]) << "fast and medium clock";
  EXPECT_EQ(pngs[0], pngs[2]) << "fast and slow clock";
}

}  // namespace

namespace {

// Valid and refused files of every kind, many at a time: each CSV and each message must be the
// one the files give one after the other. Under ThreadSanitizer this is also the race test.
TEST(AnalyzeJobs, ManyAtOnceGiveWhatOneAtATimeGives) {
  const TempDir folder;
  std::vector<std::string> files;
  for (int i = 0; i < 120; ++i) {
    const std::string name = folder.File("f" + std::to_string(i));
    switch (i % 8) {
      case 0:
        files.push_back(WriteWav(name + ".wav", 48000, 1, Signal(2000, 5, i)));
        break;
      case 1:
        files.push_back(name + ".wav");
        std::ofstream(files.back()) << "words, not samples " << i;
        break;
      case 2:
        files.push_back(name + ".wav");
        std::ofstream(files.back(), std::ios::binary)
            << std::string("RIFF\x24\0\0\0WAVEjunk\x10\0\0\0", 20) << std::string(16, 'a');
        break;
      case 3:
        files.push_back(WriteWav(name + ".wav", 22050, 1, {}));
        break;
      case 4:
        files.push_back(name + "-missing.wav");
        break;
      default:
        files.push_back(WriteWav(name + ".wav", i % 3 == 0 ? 44100 : 22050, 1,
                                 Signal(1024 * (1 + i % 5) + 37 * i, 3 + i % 50, i)));
    }
  }
  const auto run = [&](int jobs, const std::string& out) {
    AnalyzeOptions options = Options(files);
    options.jobs = jobs;
    options.csvPath = folder.File(out);
    ProgramRun result = RunWith(options);
    std::vector<std::string> lines;
    std::istringstream errors(result.errors);
    for (std::string line; std::getline(errors, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return std::pair{result.status, lines};
  };
  const auto serial = run(1, "serial");
  const auto parallel = run(16, "parallel");
  EXPECT_EQ(parallel.first, serial.first);
  EXPECT_EQ(parallel.second, serial.second);
  EXPECT_EQ(serial.second.size(), 120u / 8 * 5);
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("serial"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(Contents(folder.File("parallel/" + name)), Contents(entry.path().string())) << name;
    ++written;
  }
  EXPECT_EQ(written, 120 - 120 / 8 * 5);
}

}  // namespace
