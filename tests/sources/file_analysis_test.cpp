#include "file_analysis.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <random>

#include "analyze_slice.h"
#include "bad_sector.h"
#include "recording_batch_listener.h"
#include "sndfile_reader.h"
#include "wav_fixtures.h"

namespace {

// Many fixture lengths are multiples of this slice length, so counts can be read off: 3 * N + 100
// samples make three full slices and a rest of 100.
constexpr int N = 1024;

// Full-scale sinusoid centred on bin k of an N-point slice.
std::vector<int16_t> Sine(int count, int bin, double amplitude = 32767) {
  // Bin k makes k whole cycles in N samples, so the phase is zero again at every slice boundary
  // and equal slices give equal levels. The default amplitude is the largest positive int16_t;
  // 32768 would not fit at the peak.
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    samples[i] =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * bin * i / N)));
  return samples;
}

// Members are built in declaration order. The analysis comes last because it takes state and
// listener and its clock uses clockStep and now, so anything else it comes to use must be declared
// above it.
class FileAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingBatchListener::Prepare(state, N, 22050, listener.windowType); }

  std::string Wav(const std::string& name, std::span<const int16_t> samples,
                  const WavLayout& layout = {}) {
    const std::string path = dir.File(name);
    WriteBytes(path, WavBytes(layout, samples));
    return path;
  }
  // The values are interleaved, first channel then second, so the length is twice the number of
  // frames: Ramp(4 * N) makes 2 * N frames.
  std::string Stereo(const std::string& name, std::span<const int16_t> frames) {
    WavLayout layout;
    layout.channels = 2;
    return Wav(name, frames, layout);
  }
  std::string AtRate(const std::string& name, int rate, std::span<const int16_t> samples) {
    WavLayout layout;
    layout.sampleRate = rate;
    return Wav(name, samples, layout);
  }
  // The File command once the dialog has answered path.
  void Open(const std::string& path) { analysis.AnalyzeFile(path); }
  // Holds after success, refusal, cancel and read fault alike: the live scale is back in place of
  // the file scale and the gauge is at 0. Some progress must have been reported before the call,
  // since back() on an empty vector is undefined.
  void ExpectIdleAfterBatch() const {
    EXPECT_FALSE(state.FileRunning);
    EXPECT_FALSE(listener.running);
    EXPECT_EQ(listener.batchesEnded, listener.batchesStarted);
    EXPECT_EQ(listener.progress.back(), 0);
    EXPECT_EQ(state.AmpScale, LiveAmpScale(N));
    EXPECT_TRUE(state.LongTermAvg);
    EXPECT_FALSE(state.FreeRun);
    EXPECT_TRUE(listener.sliceRateText.ends_with(" slices/s")) << listener.sliceRateText;
  }

  TempDir dir;
  AnalyzerState state;
  RecordingBatchListener listener{state};
  std::chrono::nanoseconds clockStep = std::chrono::milliseconds(20);  // a frame every slice
  // Simulated time moves by clockStep at each reading, so frame pacing does not depend on the
  // speed of the machine. The clock looks clockStep up at each call, so a test can change it after
  // the analysis is built.
  std::chrono::nanoseconds now{0};
  FileAnalysis analysis{state, listener, {.clock = [this] { return now += clockStep; }}};
};

// The progress list includes the 0 at the start and the 0 that resets the gauge at the end.
struct SliceCase {
  std::string name;
  int samples;
  std::vector<int> progress;
  int sliceCount;
};

class SliceLayout : public FileAnalysisTest, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(SliceLayout, FullSlicesThenTheRest) {
  Open(Wav("mono.wav", Ramp(GetParam().samples, -3000, 7)));
  EXPECT_EQ(listener.progress, GetParam().progress);
  EXPECT_EQ(state.SliceCount, GetParam().sliceCount);
  // A short last slice uses a shorter window, so this checks that the full-length one is back for
  // the next file.
  EXPECT_EQ(state.WindowCoef.size(), static_cast<size_t>(N));
  EXPECT_TRUE(listener.errors.empty());
  EXPECT_EQ(listener.filesStarted, std::vector<std::string>{dir.File("mono.wav")});
  EXPECT_EQ(listener.batchesStarted, 1);
  ExpectIdleAfterBatch();
}

// Only full slices move the gauge. With 3 * N + 100 samples it goes to 1/3, 2/3 and 3/3, rounded
// to 33, 67 and 100, and the count ends at 1 + 3 + 1 = 5. With 100 samples there is no full slice,
// so the gauge shows just its two zeros while the count still rises to 2.
INSTANTIATE_TEST_SUITE_P(
    Files, SliceLayout,
    ::testing::Values(SliceCase{"ThreeAndAHundred", 3 * N + 100, {0, 33, 67, 100, 0}, 5},
                      SliceCase{"OnlyAShortSlice", 100, {0, 0}, 2},
                      SliceCase{"EndsOnASliceBoundary", 2 * N, {0, 50, 100, 0}, 3},
                      SliceCase{"Empty", 0, {0, 0}, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(FileAnalysisTest, BatchShowsTheAverageAloneWithAFrameForEachSwitch) {
  state.FreeRun = true;  // the window's start-up traces: free run on, average off
  const std::string path = Wav("one.wav", Ramp(N));
  Open(path);
  // Free run goes off and the average goes on, and each change draws one frame before the batch is
  // marked running, both at the starting count of 1.
  EXPECT_EQ(listener.switchFrameCounts, (std::vector<int>{1, 1}));
  Open(path);  // already the average alone: nothing to switch
  EXPECT_EQ(listener.switchFrameCounts.size(), 2u);
  ExpectIdleAfterBatch();
}

TEST_F(FileAnalysisTest, ShortLastSliceHasAWindowOfItsOwnLength) {
  // Silence, then 100 samples of DC: only the last slice sees the DC. Under a 100-point
  // Hanning window its bin 0 sums 1000 x 50; under the first 100 points of the 1024-point
  // window it would sum 1000 x 1.6.
  std::vector<int16_t> samples(3 * N, 0);
  samples.insert(samples.end(), 100, 1000);
  Open(Wav("dc-tail.wav", samples));
  // The scale stays that of N points although the slice has only 100, so the sum of 50000 is
  // multiplied by FileAmpScale(N).
  EXPECT_NEAR(state.RealOut[0], 20 * std::log10(1000 * 50 * FileAmpScale(N)), 1e-3);
  // A frame is due before its slice is counted, so it carries the slice's own number: four slices
  // show 1 to 4.
  EXPECT_EQ(listener.frameCounts, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(FileAnalysisTest, StereoReadsTheChosenChannel) {
  std::vector<int16_t> frames;
  // The first channel is constant and the second counts down, so a sample's value tells its
  // channel and frame. The ten frames past N form the last slice and land at the start of Samples,
  // where the second channel begins with -1024.
  for (int i = 0; i < N + 10; ++i) frames.insert(frames.end(), {1000, static_cast<int16_t>(-i)});
  const std::string path = Stereo("stereo.wav", frames);
  for (const int16_t channel : {1, 2}) {
    listener.channelAnswers.push_back(channel);
    Open(path);
    for (int j = 0; j < 10; ++j)
      EXPECT_EQ(state.Samples[j], channel == 1 ? 1000 : -(N + j)) << "channel " << channel;
  }
  EXPECT_EQ(listener.stereoQuestions, (std::vector<std::string>{path, path}));
}

// The stereo file is read from its second channel, one value into each frame. If that choice lived
// on into the mono file, its first sample would be missed.
TEST_F(FileAnalysisTest, MonoAfterStereoStartsAtItsFirstSample) {
  listener.channelAnswers.push_back(2);
  analysis.Drop({Stereo("stereo.wav", Ramp(2 * N, 5000)), Wav("mono.wav", Ramp(10, 1))});
  EXPECT_EQ(std::vector<int16_t>(state.Samples.begin(), state.Samples.begin() + 10), Ramp(10, 1));
  EXPECT_EQ(state.SliceCount, 3);
}

TEST_F(FileAnalysisTest, OtherOfferedRateSwitchesTheSelectionForGoodAtTheFileScale) {
  WavLayout layout;
  layout.sampleRate = 44100;
  // Without a taper a full-scale tone on its bin reads 0 dB at the file scale; a Hanning window
  // would halve it, about 6 dB less. The listener needs the name too, because its rate switch
  // rebuilds the window from it.
  listener.windowType = "Boxcar";
  RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
  Open(Wav("sine-44100Hz.wav", Sine(N, 100), layout));
  EXPECT_EQ(listener.rateSwitches, std::vector<int>{44100});
  EXPECT_EQ(state.SampleRate, 44100);
  EXPECT_NEAR(state.RealOut[100], 0.0, 0.01);  // +20 dB under the live scale
  // The average holds the empty level of -100 dB and one slice at equal weight: with the slice at
  // 0 dB it is -50 dB.
  EXPECT_NEAR(state.AvgSpectrum[100], (state.RealOut[100] - 100.0) / 2, 1e-9);
  ExpectIdleAfterBatch();
}

// The first file brings the count to 3. The switch then rebuilds the buffers, so the second file's
// single slice is averaged with a fresh empty level alone.
TEST_F(FileAnalysisTest, RateSwitchInsideABatchRestartsTheCountWithTheAverage) {
  WavLayout layout;
  layout.sampleRate = 44100;
  analysis.Drop(
      {Wav("first.wav", Sine(2 * N, 40)), Wav("second-44100Hz.wav", Sine(N, 40), layout)});
  // The empty level weighs as one slice, not as the three counted before the switch.
  EXPECT_EQ(state.SliceCount, 2);
  EXPECT_NEAR(state.AvgSpectrum[40], (state.RealOut[40] - 100.0) / 2, 1e-9);
}

struct RefusedCase {
  std::string name;
  // A function rather than a path, because the temporary folder exists only while a test runs, not
  // when the cases are listed.
  std::function<std::string(const TempDir&)> make;  // the path to analyse
  std::string text;
};

class RefusedFile : public FileAnalysisTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, ShowsOneMessageAndChangesNothing) {
  // The value differs from the empty level, so a reset of the average would show up as clearly as
  // a slice folded into it.
  state.AvgSpectrum.assign(state.AvgSpectrum.size(), -42.0);  // an average from earlier runs
  const std::string path = GetParam().make(dir);
  Open(path);
  ASSERT_EQ(listener.errors, (std::vector<FileErrorReport>{{path, GetParam().text}}));
  EXPECT_TRUE(listener.rateSwitches.empty());
  EXPECT_EQ(state.SampleRate, 22050);
  EXPECT_EQ(state.AvgSpectrum, std::vector<double>(N, -42.0));
  EXPECT_EQ(state.SliceCount, 1);
  EXPECT_TRUE(listener.frameCounts.empty());
  ExpectIdleAfterBatch();
}

std::string Written(const TempDir& dir, int format, int rate, int channels) {
  const std::string path = dir.File("fixture");
  // The ramp is scaled by the channel count so that each channel gets 2 * N frames whatever the
  // layout.
  WriteSoundFile(path, format, rate, channels, Ramp(2 * N * channels));
  return path;
}

// A canonical header declaring the rate and bits over 2 x N two-byte samples.
std::string Declaring(const TempDir& dir, int64_t rate, int16_t bits) {
  // The header need not agree with the samples, which gives depths such as 12 bits over two-byte
  // blocks. The rate is 64 bits wide so that 0x80000000 stays 2147483648 instead of turning
  // negative.
  const std::string path = dir.File("declared.wav");
  WavLayout layout;
  layout.sampleRate = rate;
  layout.bitsPerSample = bits;
  WriteBytes(path, WavBytes(layout, Ramp(2 * N)));
  return path;
}

const std::string Rate48000 =
    "This file has a sampling rate of 48000\r\n\r\nThis is invalid, it must be 22050, 32768, or "
    "44100";

// The order of the checks shows in the pairs: 8-bit data at 48000 is refused for its rate, and
// only at 44100 for its resolution. The 12-bit file with the huge rate likewise gets the rate
// message.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(
        RefusedCase{
            "Rate48000",
            [](const TempDir& d) { return Written(d, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1); },
            Rate48000},
        RefusedCase{
            "EightBitAt48000",
            [](const TempDir& d) { return Written(d, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000, 1); },
            Rate48000},
        RefusedCase{
            "EightBitAtAnOfferedRate",
            [](const TempDir& d) { return Written(d, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1); },
            "This file has 8-bit resolution\r\n\r\nThis is invalid, it must be 16-bit"},
        RefusedCase{
            "ThreeChannels",
            [](const TempDir& d) { return Written(d, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3); },
            "This file has 3 channels\r\n\r\nThis is invalid, it must be mono or stereo"},
        RefusedCase{"TwelveBitsInTwoByteBlocks",
                    [](const TempDir& d) { return Declaring(d, 22050, 12); },
                    "This file has 12-bit resolution\r\n\r\nThis is invalid, it must be 16-bit"},
        RefusedCase{"FifteenBitsInTwoByteBlocks",
                    [](const TempDir& d) { return Declaring(d, 44100, 15); },
                    "This file has 15-bit resolution\r\n\r\nThis is invalid, it must be 16-bit"},
        RefusedCase{"RateZero", [](const TempDir& d) { return Declaring(d, 0, 16); },
                    "This file has a sampling rate of 0\r\n\r\nThis is invalid, it must be "
                    "22050, 32768, or 44100"},
        RefusedCase{"RateBeyondTwoToThe31",
                    [](const TempDir& d) { return Declaring(d, 0x80000000, 12); },
                    "This file has a sampling rate of 2147483648\r\n\r\nThis is invalid, it "
                    "must be 22050, 32768, or 44100"},
        RefusedCase{"Missing", [](const TempDir& d) { return d.File("missing.wav"); },
                    "This file could not be opened\r\n\r\nNo such file or directory"},
        RefusedCase{"Text",
                    [](const TempDir& d) {
                      const std::string path = d.File("notes.wav");
                      // The .wav name does not help here: the content decides whether the file is
                      // recognised.
                      const std::string text = "not a sound at all";
                      WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
                      return path;
                    },
                    "This file is not a readable sound file\r\n\r\nFormat not recognised."}),
    [](const auto& info) { return info.param.name; });

TEST_F(FileAnalysisTest, TwoDroppedFilesShareTheGaugeAndTheAverage) {
  const auto samples = Sine(4 * N, 37);
  const std::span<const int16_t> all(samples);
  // The gauge spans the whole drop, so each of the four slices adds 25 and it does not return to 0
  // between the files.
  analysis.Drop({Wav("a.wav", all.first(2 * N)), Wav("b.wav", all.last(2 * N))});
  EXPECT_EQ(listener.progress, (std::vector<int>{0, 25, 50, 75, 100, 0}));
  EXPECT_EQ(state.SliceCount, 5);
  const std::vector<double> batchAverage = state.AvgSpectrum;

  AnalyzerState single;
  RecordingBatchListener singleListener(single);
  RecordingBatchListener::Prepare(single, N, 22050, singleListener.windowType);
  FileAnalysis(single, singleListener, {}).Drop({Wav("ab.wav", all)});
  // The comparison is exact: the same slices in the same order must give identical sums, wherever
  // the file boundary falls.
  EXPECT_EQ(batchAverage, single.AvgSpectrum);
}

TEST_F(FileAnalysisTest, CancelInTheFirstOfThreeStillOpensAndTestsTheRest) {
  listener.onEvents = [&] {
    // Events run between slices, so the cancel takes effect before the second slice is read.
    if (listener.eventPasses == 1) analysis.Cancel();  // after the first slice
  };
  const std::vector<std::string> files = {
      Wav("long.wav", Ramp(3 * N)), Stereo("stereo.wav", Ramp(4 * N)), Wav("short.wav", Ramp(100))};
  analysis.Drop(files);
  // One of three slices in one of three files is 1/9 of the drop, or 11 percent. The later files
  // add no step, as neither has a full slice read.
  EXPECT_EQ(listener.progress, (std::vector<int>{0, 11, 0}));
  EXPECT_EQ(listener.stereoQuestions, std::vector<std::string>{files[1]});
  // The first slice, and the last slice of the file with no full slice.
  EXPECT_EQ(state.SliceCount, 3);
  EXPECT_EQ(listener.filesStarted, files);
  EXPECT_EQ(listener.batchesEnded, 1);
  ExpectIdleAfterBatch();
}

TEST_F(FileAnalysisTest, StereoChooserCancelEndsTheFileUnread) {
  // An answer of 0 stands for cancelling the chooser; 1 and 2 pick a channel.
  listener.channelAnswers.push_back(0);
  Open(Stereo("stereo.wav", Ramp(4 * N)));
  EXPECT_EQ(listener.stereoQuestions.size(), 1u);
  EXPECT_EQ(state.Channel, 0);
  EXPECT_EQ(state.SliceCount, 1);
  EXPECT_EQ(state.AvgSpectrum, std::vector<double>(N, EmptyLevelDb));
  EXPECT_TRUE(listener.errors.empty());
  ExpectIdleAfterBatch();
}

TEST_F(FileAnalysisTest, ChunksBeforeTheDataGiveTheCanonicalAverage) {
  const auto samples = Sine(2 * N + 300, 81, 9000);
  Open(Wav("canonical.wav", samples));
  const std::vector<double> canonical = state.AvgSpectrum;
  ASSERT_GT(canonical[81], -60.0);  // a real average, not the empty level

  RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
  WavLayout layout;
  // The chunk takes 8 bytes of header and 34 of content, so a reader that expected the data at
  // byte 44 would start 42 bytes, or 21 samples, early and get another average.
  layout.chunksBeforeData = {{"LIST", std::vector<uint8_t>(34, 'i')}};
  Open(Wav("list.wav", samples, layout));
  EXPECT_EQ(state.AvgSpectrum, canonical);
}

struct ShortDataCase {
  std::string name;
  // Writes a file whose header declares 3 N + 100 samples; the data holds `present` of them.
  std::function<std::string(const TempDir&, std::span<const int16_t> samples, int present)> make;
  bool grows;     // the rest of the data is appended while the file is analysed
  bool declared;  // the header declares the size: a shorter data is reported
};

class ShortData : public FileAnalysisTest, public ::testing::WithParamInterface<ShortDataCase> {};

// Data that ends before its header says is analysed as far as it goes, exactly as before, and
// reported as a read fault that keeps those slices; a header that declares no size is complete
// where its data ends. The slices are those of the data present at the open, whether one
// thread reads them or several.
TEST_P(ShortData, IsAnalyzedAsFarAsItGoesAndReported) {
  const ShortDataCase& c = GetParam();
  const auto samples = Sine(3 * N + 100, 70, 12000);
  const int present = 2 * N + 50;
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
    listener.errors.clear();
    listener.progress.clear();
    const std::string path = c.make(dir, samples, present);
    listener.onProgress = [&](int) {
      if (c.grows && listener.progress.size() == 2) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(samples.data() + present),
                   static_cast<std::streamsize>(2 * (samples.size() - present)));
      }
    };
    FileAnalysis run{state,
                     listener,
                     {.drawsFrames = threads == 1,
                      .clock = [this] { return now += clockStep; },
                      .threads = threads}};
    state.FileRunning = true;
    run.StaticFileGet(path, 1, 1);
    listener.onProgress = {};
    const std::vector<FileErrorReport> expected =
        c.declared
            ? std::vector<
                  FileErrorReport>{{path,
                                    "This file could not be read to its end\r\n\r\nThe data ended "
                                    "after 2098 of the 3172 samples its header declares\r\n\r\nThe "
                                    "average keeps the 3 slices read before the fault"}}
            : std::vector<FileErrorReport>{};
    EXPECT_EQ(listener.errors, expected);
    EXPECT_EQ(run.LastFile().slices, 3);
    EXPECT_EQ(run.LastFile().readFault, c.declared);
    EXPECT_EQ(state.SliceCount, 4);
    ExpectIdleAfterBatch();
    const std::vector<double> average = state.AvgSpectrum;

    RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
    Open(Wav("present.wav", std::span(samples).first(present)));
    EXPECT_EQ(state.AvgSpectrum, average) << "the samples present, analysed as a whole file";
  }
}

// A canonical header whose data chunk claims claimedBytes over the samples present.
std::string Claiming(const TempDir& dir, std::span<const int16_t> samples, int present,
                     int64_t claimedBytes) {
  WavLayout layout;
  layout.claimedDataBytes = claimedBytes;
  const std::string path = dir.File("short.wav");
  WriteBytes(path, WavBytes(layout, samples.first(static_cast<size_t>(present))));
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortData,
    ::testing::Values(ShortDataCase{"CutBeforeItWasOpened",
                                    [](const TempDir& d, auto samples, int present) {
                                      return Claiming(d, samples, present,
                                                      2 * static_cast<int64_t>(samples.size()));
                                    },
                                    false, true},
                      ShortDataCase{"GrowingWhileItIsAnalysed",
                                    [](const TempDir& d, auto samples, int present) {
                                      return Claiming(d, samples, present,
                                                      2 * static_cast<int64_t>(samples.size()));
                                    },
                                    true, true},
                      ShortDataCase{"Rf64CutBeforeItWasOpened",
                                    [](const TempDir& d, auto samples, int present) {
                                      const std::string path = d.File("short.rf64");
                                      WriteSoundFile(path, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 22050,
                                                     1, samples);
                                      const auto header =
                                          std::filesystem::file_size(path) - 2 * samples.size();
                                      std::filesystem::resize_file(
                                          path, header + 2 * static_cast<size_t>(present));
                                      return path;
                                    },
                                    false, true},
                      ShortDataCase{"SizeLeftUnknown",
                                    [](const TempDir& d, auto samples, int present) {
                                      return Claiming(d, samples, present, 0xFFFFFFFF);
                                    },
                                    false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(FileAnalysisTest, DataCutShorterDuringTheAnalysisIsReportedAndKeepsTheSlicesBefore) {
  // One thread reads the file some slices at a time: the cut, made while the first read's
  // slices are analysed, lands in the second read.
  const int perRead = FileAnalysis::WholeSlicesPerRead(N);
  const auto samples = Sine((perRead + 5) * N, 60, 9000);
  const std::string path = Wav("cut.wav", samples);
  listener.onEvents = [&] {
    if (listener.eventPasses == 2)
      std::filesystem::resize_file(path, 44 + 2 * ((perRead + 2) * N + 10));
  };
  Open(path);
  const int kept = perRead + 2;
  ASSERT_EQ(
      listener.errors,
      (std::vector<FileErrorReport>{
          {path, "This file could not be read to its end\r\n\r\nThe data ended after " +
                     std::to_string(kept * N + 10) + " of the " + std::to_string(samples.size()) +
                     " samples it held when it was opened\r\n\r\nThe average keeps the " +
                     std::to_string(kept) + " slices read before the fault"}}));
  EXPECT_EQ(analysis.LastFile().slices, kept);
  EXPECT_TRUE(analysis.LastFile().readFault);
  EXPECT_EQ(state.SliceCount, kept + 1);
  EXPECT_EQ(listener.frameCounts.back(), kept);
  ExpectIdleAfterBatch();
  const std::vector<double> faulted = state.AvgSpectrum;

  RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
  listener.onEvents = {};
  Open(Wav("first-slices.wav", std::span(samples).first(static_cast<size_t>(kept) * N)));
  EXPECT_EQ(state.AvgSpectrum, faulted);
  EXPECT_FALSE(analysis.LastFile().readFault);
}

// Threads that fold the slices themselves (nothing draws), reading a WAV file side by side or
// decoding a W64 file side by side, which they give up at the cut to read it again in order:
// data cut shorter once the file is open, inside the second chunk, keeps the first chunk and
// the whole slices before the cut, as the one-thread loop would, and drops the chunks after it.
TEST_F(FileAnalysisTest, DataCutShortUnderFoldingThreadsKeepsTheSlicesBefore) {
  const int ChunkSlices = FileAnalysis::FoldChunkSlices(N);
  const auto samples = Sine((3 * ChunkSlices + 5) * N, 60, 9000);
  const int kept = ChunkSlices + 2;
  for (const int format : {SF_FORMAT_WAV, SF_FORMAT_W64}) {
    SCOPED_TRACE(format == SF_FORMAT_WAV ? "WAV" : "W64");
    RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
    listener.errors.clear();
    listener.progress.clear();
    FileAnalysis threaded{state, listener, {.drawsFrames = false, .threads = 3}};
    const std::string path = dir.File(format == SF_FORMAT_WAV ? "cut.wav" : "cut.w64");
    WriteSoundFile(path, format | SF_FORMAT_PCM_16, 22050, 1, samples);
    const auto header = std::filesystem::file_size(path) - 2 * samples.size();
    listener.onProgress = [&](int) {
      if (listener.progress.size() == 1)
        std::filesystem::resize_file(path, header + 2 * (static_cast<size_t>(kept) * N + 10));
    };
    state.FileRunning = true;
    threaded.StaticFileGet(path, 1, 1);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].message,
              "This file could not be read to its end\r\n\r\nThe data ended after " +
                  std::to_string(kept * N + 10) + " of the " + std::to_string(samples.size()) +
                  " samples it held when it was opened\r\n\r\nThe average keeps the " +
                  std::to_string(kept) + " slices read before the fault");
    EXPECT_EQ(threaded.LastFile().slices, kept);
    EXPECT_TRUE(threaded.LastFile().readFault);
    EXPECT_EQ(state.SliceCount, kept + 1);
    ExpectIdleAfterBatch();
    const std::vector<double> faulted = state.AvgSpectrum;
    const std::vector<float> newest(state.RealOut.begin(), state.RealOut.begin() + N / 2);

    RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
    listener.onProgress = {};
    Open(Wav("first-slices.wav", std::span(samples).first(static_cast<size_t>(kept) * N)));
    EXPECT_EQ(state.AvgSpectrum, faulted);
    EXPECT_EQ(std::vector<float>(state.RealOut.begin(), state.RealOut.begin() + N / 2), newest);
  }
}

// A bad sector inside a file, met by the decoder on one thread or by the threads that read the
// file at frames: every way of reading keeps the same whole slices before it, the same average
// and the same message. For a WAV file those are exactly the whole slices before the sector;
// for a W64 file, whose decoding by the threads fails there and which is then read in order,
// those before the decoder's block that failed.
TEST_F(FileAnalysisTest, ABadSectorKeepsTheSameSlicesWhateverReadsTheFile) {
  const int ChunkSlices = FileAnalysis::FoldChunkSlices(N);  // of the folding threads
  const auto samples = Sine((3 * ChunkSlices + 5) * N, 60, 9000);
  // Three decoder blocks past the first chunk of the folding threads, not at the start of a
  // slice: each way of reading meets it in a request of another size.
  const int64_t badFrame = ChunkSlices * N + 3 * SndfileReader::BlockFrames + 5 * N + 700;
  struct Way {
    const char* name;
    int threads;
    bool drawsFrames;
  };
  for (const int format : {SF_FORMAT_WAV, SF_FORMAT_W64}) {
    SCOPED_TRACE(format == SF_FORMAT_WAV ? "WAV" : "W64");
    const std::string path = dir.File(format == SF_FORMAT_WAV ? "bad.wav" : "bad.w64");
    WriteSoundFile(path, format | SF_FORMAT_PCM_16, 22050, 1, samples);
    const auto header = std::filesystem::file_size(path) - 2 * samples.size();
    const uint64_t badByte = header + 2 * badFrame + 1;
    const int expected = format == SF_FORMAT_WAV
                             ? static_cast<int>((badByte / 512 * 512 - header) / 2 / N)
                             : static_cast<int>(badFrame / SndfileReader::BlockFrames *
                                                SndfileReader::BlockFrames / N);
    std::vector<FileErrorReport> firstErrors;
    std::vector<double> firstAverage;
    for (const Way way : {Way{"one thread", 1, true}, Way{"slices one by one", 3, true},
                          Way{"folding threads", 3, false}}) {
      SCOPED_TRACE(way.name);
      RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
      listener.errors.clear();
      listener.progress.clear();
      FileAnalysis run{state,
                       listener,
                       {.drawsFrames = way.drawsFrames,
                        .clock = [this] { return now += clockStep; },
                        .threads = way.threads}};
      {
        const BadSector bad(path, badByte);
        state.FileRunning = true;
        run.StaticFileGet(path, 1, 1);
      }
      EXPECT_EQ(run.LastFile().slices, expected);
      EXPECT_TRUE(run.LastFile().readFault);
      ASSERT_EQ(listener.errors.size(), 1u);
      EXPECT_TRUE(listener.errors[0].message.ends_with("\r\n\r\nThe average keeps the " +
                                                       std::to_string(expected) +
                                                       " slices read before the fault"))
          << listener.errors[0].message;
      if (firstErrors.empty()) {
        firstErrors = listener.errors;
        firstAverage = state.AvgSpectrum;
        continue;
      }
      EXPECT_EQ(listener.errors, firstErrors);
      EXPECT_EQ(state.AvgSpectrum, firstAverage);
    }
  }
}

TEST_F(FileAnalysisTest, FoldersInADropAreSkippedAndTheLastEntryEndsTheBatch) {
  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  const std::string file = Wav("one.wav", Ramp(N));
  analysis.Drop({folder, file, folder});
  // The last entry is a folder, so this shows that a skipped entry does not replace the name of
  // the file analysed.
  EXPECT_EQ(state.DroppedFileName, file);
  EXPECT_EQ(listener.filesStarted, (std::vector<std::string>{folder, file, folder}));
  EXPECT_TRUE(listener.errors.empty());
  EXPECT_EQ(state.SliceCount, 2);
  // Folders count as entries in the gauge: when the file, second of three, is done, it stands at
  // 2/3, or 67.
  EXPECT_EQ(listener.progress, (std::vector<int>{0, 67, 0}));
  ExpectIdleAfterBatch();
}

TEST_F(FileAnalysisTest, DropsDoNothingWhileASourceRuns) {
  const std::string file = Wav("one.wav", Ramp(N));
  // One flag is set at a time, so each has to block the drop by itself.
  for (const bool fileRunning : {true, false}) {
    state.FileRunning = fileRunning;
    state.Running = !fileRunning;
    analysis.Drop({file});
  }
  EXPECT_TRUE(listener.filesStarted.empty());
  EXPECT_TRUE(listener.progress.empty());
}

struct PacingCase {
  std::string name;
  int clockStepMs;
  int samples;
  // The numbers of the slices drawn, counted from 1.
  std::vector<int> frameCounts;
};

class FramePacing : public FileAnalysisTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(FramePacing, DrawsAtMostEveryPeriodAndAlwaysTheNewestAtTheEnd) {
  clockStep = std::chrono::milliseconds(GetParam().clockStepMs);
  Open(Wav("mono.wav", Ramp(GetParam().samples)));
  EXPECT_EQ(listener.frameCounts, GetParam().frameCounts);
}

// At 8 ms a step slice 2 comes too soon and slice 3, 16 ms after the first, is drawn. With a
// stopped clock nothing falls due after the first frame, so the second one comes from the end of
// the file. A last slice that was already drawn is not drawn again.
INSTANTIATE_TEST_SUITE_P(Clocks, FramePacing,
                         ::testing::Values(PacingCase{"SlowSlices", 16, 4 * N, {1, 2, 3, 4}},
                                           PacingCase{"FastSlicesEndOnABoundary", 0, 4 * N, {1, 4}},
                                           PacingCase{"FastSlicesWithARest", 0, 4 * N + 1, {1, 5}},
                                           PacingCase{"EveryOther", 8, 5 * N, {1, 3, 5}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FileAnalysisTest, CancelDrawsTheNewestSliceOnce) {
  // With time standing still, the second frame can only come from the cancel.
  clockStep = std::chrono::nanoseconds(0);
  listener.onEvents = [&] {
    if (listener.eventPasses == 3) analysis.Cancel();
  };
  Open(Wav("long.wav", Ramp(8 * N)));
  EXPECT_EQ(listener.frameCounts, (std::vector<int>{1, 3}));
  EXPECT_EQ(state.SliceCount, 4);
}

TEST_F(FileAnalysisTest, FileLevelsAreTheLiveLevelsTwentyDecibelsDown) {
  // The fixed seed keeps the samples the same in each run, and noise spreads energy over the whole
  // spectrum, so many bins can be compared.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-20000, 20000);
  std::vector<int16_t> samples(N);
  for (auto& sample : samples) sample = static_cast<int16_t>(noise(random));
  std::copy(samples.begin(), samples.end(), state.Samples.begin());
  AnalyzeSlice(state, false);
  // Copied before Prepare sets the buffers up again for the file run.
  const std::vector<float> live(state.RealOut.begin(), state.RealOut.begin() + N / 2);

  RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
  Open(Wav("sine.wav", samples));
  int compared = 0;
  for (int k = 0; k < N / 2; ++k) {
    // A bin held at the floor no longer shows its true level, so the 20 dB difference need not
    // hold there.
    if (state.RealOut[k] <= FloorDb) continue;
    EXPECT_NEAR(state.RealOut[k], live[k] - 20.0f, 1e-3) << "bin " << k;
    ++compared;
  }
  // Guards against an empty pass: over 256 of the 512 bins must really have been compared.
  EXPECT_GT(compared, N / 4);
}

}  // namespace

namespace {

// A file gets a thread for each chunk the threads hand out, to the nearest, never more than
// it was given and never none: a file shorter than a chunk stays on one thread, where more
// would only cost their start, and an hour takes every thread.
TEST(FileAnalysisThreads, FitTheFileLength) {
  ASSERT_EQ(FileAnalysis::FoldChunkSlices(1024), 64);
  ASSERT_EQ(FileAnalysis::FoldChunkSlices(4096), 16);
  struct Case {
    int64_t slices;
    int n, threads, expected;
  };
  for (const Case& c :
       {Case{0, 1024, 15, 1}, Case{31, 1024, 15, 1}, Case{96, 1024, 15, 2}, Case{431, 1024, 15, 7},
        Case{431, 1024, 1, 1}, Case{100, 4096, 15, 6}, Case{155'039, 1024, 15, 15},
        Case{155'039, 1024, 0, 1}, Case{int64_t{1} << 40, 1024, 256, 256}}) {
    EXPECT_EQ(FileAnalysis::ThreadsForLength(c.slices, c.n, c.threads), c.expected)
        << c.slices << " slices of " << c.n << ", " << c.threads << " threads";
  }
}

// A file of whole slices and a shorter rest, read by the threads (WAV) or decoded by them
// (W64): the power average takes the whole slices alone, with the same bits on one
// thread and on many, while the level average takes the rest too.
TEST_F(FileAnalysisTest, PowerAverageTakesTheWholeSlicesWithTheSameBitsOnEveryThreadCount) {
  const int ChunkSlices = FileAnalysis::FoldChunkSlices(N);
  const int whole = 2 * ChunkSlices + 3;
  std::mt19937 random(29);
  std::uniform_int_distribution<int> sample(-12000, 12000);
  std::vector<int16_t> samples(static_cast<size_t>(whole) * N + 300);
  for (auto& s : samples) s = static_cast<int16_t>(sample(random));
  std::vector<double> oneThread;
  for (const int format : {SF_FORMAT_WAV, SF_FORMAT_W64}) {
    const std::string path = dir.File(format == SF_FORMAT_WAV ? "noise.wav" : "noise.w64");
    WriteSoundFile(path, format | SF_FORMAT_PCM_16, 22050, 1, samples);
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE(path + ", " + std::to_string(threads) + " threads");
      RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
      state.Power.SwitchOn(N / 2);
      FileAnalysis analysis{state, listener, {.drawsFrames = false, .threads = threads}};
      state.FileRunning = true;
      analysis.StaticFileGet(path, 1, 1);
      ASSERT_TRUE(listener.errors.empty());
      EXPECT_EQ(state.SliceCount, whole + 2);  // the starting level, the slices and the rest
      EXPECT_EQ(state.Power.Slices(), whole);
      if (oneThread.empty()) oneThread = state.Power.Sums();
      EXPECT_EQ(state.Power.Sums(), oneThread);
    }
  }
}

// A FLAC stream whose writer could not go back to fill in its sample count (0 in STREAMINFO:
// length unknown) is read to its end like a stream, with no fault: the same slices, average and
// power sums as the same file with its count, on one thread and on the folding threads.
TEST_F(FileAnalysisTest, AFlacFileWithoutItsSampleCountIsReadToItsEnd) {
  const int ChunkSlices = FileAnalysis::FoldChunkSlices(N);
  std::mt19937 random(37);
  std::uniform_int_distribution<int> sample(-12000, 12000);
  std::vector<int16_t> samples(static_cast<size_t>(2 * ChunkSlices + 3) * N + 300);
  for (auto& s : samples) s = static_cast<int16_t>(sample(random));
  const std::string counted = dir.File("counted.flac"), uncounted = dir.File("uncounted.flac");
  WriteSoundFile(counted, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, samples);
  std::vector<char> bytes(std::filesystem::file_size(counted));
  std::ifstream(counted, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
  // The 36-bit count ends STREAMINFO's eight bytes at 18: "fLaC", the block header, 10 bytes.
  bytes[21] = static_cast<char>(bytes[21] & 0xF0);
  std::fill(bytes.begin() + 22, bytes.begin() + 26, 0);
  std::ofstream(uncounted, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  SndfileReader reader;
  ASSERT_TRUE(reader.Open(uncounted));
  EXPECT_FALSE(reader.Format().framesKnown);
  EXPECT_EQ(reader.Format().frames, 0);
  std::optional<std::pair<std::vector<double>, std::vector<double>>> first;
  for (const int threads : {1, 3}) {
    for (const std::string& path : {counted, uncounted}) {
      SCOPED_TRACE(path + ", " + std::to_string(threads) + " threads");
      RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
      state.Power.SwitchOn(N / 2);
      listener.errors.clear();
      FileAnalysis analysis{state, listener, {.drawsFrames = false, .threads = threads}};
      state.FileRunning = true;
      analysis.StaticFileGet(path, 1, 1);
      EXPECT_TRUE(listener.errors.empty());
      EXPECT_FALSE(analysis.LastFile().readFault);
      EXPECT_EQ(state.SliceCount, 2 * ChunkSlices + 3 + 2);
      if (!first) first.emplace(state.AvgSpectrum, state.Power.Sums());
      EXPECT_EQ(state.AvgSpectrum, first->first);
      EXPECT_EQ(state.Power.Sums(), first->second);
    }
  }
}

}  // namespace

namespace {

// One batch on the folding threads, which serve its files one after the other and are made
// again only for a file that wants more of them: a WAV file the threads read, W64 and FLAC files
// they decode, each thread with a decoder of its own, a WAV file with a bad sector whose later
// chunks the threads may still read when its fold ends, a FLAC file with a bad sector, whose
// decoding by the threads fails and which is read again in order, a file too short for threads,
// and a longer WAV file. Whatever the count, the averages, held peaks, power sums and slice count
// are those of one thread, and the faults are the same.
TEST_F(FileAnalysisTest, ABatchOnFoldingThreadsKeepsTheBitsOfOneThread) {
  const int chunk = FileAnalysis::FoldChunkSlices(N);
  std::mt19937 random(35);
  std::uniform_int_distribution<int> sample(-12000, 12000);
  const auto noise = [&](int slices) {
    std::vector<int16_t> samples(static_cast<size_t>(slices) * N + 77);
    for (auto& s : samples) s = static_cast<int16_t>(sample(random));
    return samples;
  };
  const struct {
    const char* name;
    int format, slices;
  } files[] = {
      {"first.wav", SF_FORMAT_WAV, 2 * chunk + 5}, {"decoded.w64", SF_FORMAT_W64, 3 * chunk},
      {"bad.wav", SF_FORMAT_WAV, 6 * chunk + 1},   {"decoded.flac", SF_FORMAT_FLAC, 4 * chunk + 9},
      {"bad.flac", SF_FORMAT_FLAC, 5 * chunk},     {"short.wav", SF_FORMAT_WAV, chunk / 4},
      {"long.wav", SF_FORMAT_WAV, 9 * chunk + 3}};
  std::vector<std::string> paths;
  for (const auto& file : files) {
    paths.push_back(dir.File(file.name));
    WriteSoundFile(paths.back(), file.format | SF_FORMAT_PCM_16, 22050, 1, noise(file.slices));
  }
  const uint64_t badByte = 44 + 2 * (uint64_t{3} * chunk * N + 5000);
  const uint64_t badFlacByte = std::filesystem::file_size(paths[4]) / 2;
  struct Result {
    std::vector<double> average, powers;
    std::vector<float> peaks;
    int32_t slices;
    long long powerSlices;
  };
  std::optional<Result> oneThread;
  std::vector<FileErrorReport> oneErrors;
  for (const auto& [threads, fit] : {std::pair{1, false}, {3, false}, {8, false}, {8, true}}) {
    SCOPED_TRACE(std::to_string(threads) + (fit ? " threads fitted to each file" : " threads"));
    RecordingBatchListener::Prepare(state, N, 22050, listener.windowType);
    state.Power.SwitchOn(N / 2);
    state.Peaks.SwitchOn(N / 2, 0);
    listener.errors.clear();
    FileAnalysis batch{
        state, listener, {.drawsFrames = false, .threads = threads, .threadsFitLength = fit}};
    {
      const BadSector bad(paths[2], badByte), badFlac(paths[4], badFlacByte);
      state.FileRunning = true;
      for (int k = 1; k <= static_cast<int>(paths.size()); ++k)
        batch.StaticFileGet(paths[k - 1], k, static_cast<int>(paths.size()));
    }
    ASSERT_EQ(listener.errors.size(), 2u);
    EXPECT_EQ(listener.errors[0].path, paths[2]);
    EXPECT_EQ(listener.errors[1].path, paths[4]);
    if (oneErrors.empty()) oneErrors = listener.errors;
    EXPECT_EQ(listener.errors, oneErrors);
    const Result result{state.AvgSpectrum, state.Power.Sums(), state.Peaks.LevelsDb(),
                        state.SliceCount, state.Power.Slices()};
    if (!oneThread) {
      oneThread = result;
      continue;
    }
    EXPECT_EQ(result.slices, oneThread->slices);
    EXPECT_EQ(result.powerSlices, oneThread->powerSlices);
    EXPECT_EQ(result.average, oneThread->average);
    EXPECT_EQ(result.powers, oneThread->powers);
    EXPECT_EQ(result.peaks, oneThread->peaks);
  }
}

}  // namespace
