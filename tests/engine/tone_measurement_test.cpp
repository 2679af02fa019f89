#include "tone_measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tone_spectra.h"

namespace {

std::string IdOf(WindowType type) {
  std::string id = WindowTypeNames()[static_cast<size_t>(type)];
  std::erase(id, '-');
  std::erase(id, ' ');
  return id;
}

const WindowType AllWindows[] = {
    WindowType::Hanning,  WindowType::Hamming,  WindowType::Boxcar,
    WindowType::Bartlett, WindowType::Blackman, WindowType::HarrisNuttall,
    WindowType::Gaussian, WindowType::Poisson,  WindowType::FlatTop};

// A lone sinusoid of amplitude 10000 at bin 100 plus each offset, under each window at
// N = 1024: its frequency within 0.05 bins, and its power (10000^2) within 0.05 dB under
// every window but Boxcar, whose lobe leaks more.
class LoneTone : public ::testing::TestWithParam<WindowType> {};

TEST_P(LoneTone, FrequencyAndLevelWhereverItLiesBetweenBins) {
  const WindowType type = GetParam();
  const auto window = WindowPropertiesOf(type, 1024);
  for (double offset : {-0.5, -0.37, -0.21, -0.05, 0.0, 0.12, 0.25, 0.33, 0.45, 0.499}) {
    TestSignal signal{type, 1024, 22050, {{100 + offset, 10000}}};
    const auto power = PowerSpectrumOf(signal);
    const auto found = FindToneNear({power, BinHz(signal)}, window, 100 * BinHz(signal));
    ASSERT_TRUE(found.tone) << found.noTone;
    EXPECT_NEAR(found.tone->frequencyHz / BinHz(signal), 100 + offset, 0.05) << "offset " << offset;
    if (type != WindowType::Boxcar) {
      EXPECT_NEAR(found.tone->levelDb, 80.0, 0.05) << "offset " << offset;
    }
    EXPECT_NEAR(found.tone->levelDb, 10 * std::log10(found.tone->power), 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, LoneTone, ::testing::ValuesIn(AllWindows),
                         [](const auto& info) { return IdOf(info.param); });

// A correction that tilts the lobe (A-weighting rises about 2 dB a bin near 250 Hz at N = 1024)
// leaves the frequency where it is once its gains are given, and the level is the corrected
// one: the tilt's gain at the tone, within the lobe's spread of it.
TEST(MeasureToneAtBin, ReadsTheFrequencyThroughTheGainsOfATilt) {
  const auto window = WindowPropertiesOf(WindowType::Hanning, 1024);
  for (double at : {5.8, 6.0, 6.3}) {
    TestSignal signal{WindowType::Hanning, 1024, 44100, {{at, 10000}}};
    std::vector<double> power = PowerSpectrumOf(signal), gains(power.size());
    for (size_t k = 0; k < power.size(); ++k) {
      gains[k] = std::pow(10.0, 0.2 * (static_cast<double>(k) - at));  // +2 dB a bin, 0 at the tone
      power[k] *= gains[k];
    }
    const auto tone = MeasureToneAtBin({power, BinHz(signal), gains}, window, 6);
    EXPECT_NEAR(tone.frequencyHz / BinHz(signal), at, 0.002) << at;
    EXPECT_NEAR(tone.levelDb, 80.0, 0.3) << at;
  }
}

// Noise alone, one slice or a power average, never gives a tone, and says why.
TEST(FindToneNear, NoToneInNoiseAloneUnderAnyWindow) {
  for (WindowType type : AllWindows) {
    for (int slices : {1, 16}) {
      TestSignal signal{type, 4096, 48000, {}, 300.0, slices, 7};
      const auto power = PowerSpectrumOf(signal);
      const auto window = WindowPropertiesOf(type, 4096);
      for (double hz : {2000.0, 5000.0, 15000.0}) {
        const auto found = FindToneNear({power, BinHz(signal)}, window, hz);
        EXPECT_FALSE(found.tone) << IdOf(type) << " " << slices << " slices, " << hz << " Hz";
        EXPECT_NE(found.noTone.find("20 dB above the median"), std::string::npos) << found.noTone;
      }
    }
  }
}

// The presence test on a flat floor of power 1 with one peak: 20 dB above the median is a
// tone, anything less is not.
TEST(FindToneNear, TakesAPeakFromTwentyDbAboveTheMedian) {
  const auto window = WindowPropertiesOf(WindowType::Hanning, 1024);
  const struct {
    double peakDb;
    bool tone;
  } cases[] = {{19.9, false}, {20.0, true}, {20.1, true}, {3, false}};
  for (const auto& c : cases) {
    std::vector<double> power(512, 1.0);
    power[200] = std::pow(10.0, c.peakDb / 10);
    const auto found = FindToneNear({power, 10.0}, window, 2000);
    EXPECT_EQ(found.tone.has_value(), c.tone) << c.peakDb << " dB: " << found.noTone;
    if (found.tone) {
      EXPECT_EQ(found.tone->peakBin, 200);
    }
  }
}

// Only the bins within 1/3 octave count: a strong tone an octave away is not taken, and a
// weaker one inside is taken although the other is the spectrum's strongest.
TEST(FindToneNear, SearchesOnlyAThirdOfAnOctaveEitherWay) {
  TestSignal signal{WindowType::Hanning, 4096, 48000, {{170.4, 10000}, {440.2, 300}}, 1.0};
  const auto power = PowerSpectrumOf(signal);
  const auto window = WindowPropertiesOf(WindowType::Hanning, 4096);
  const double binHz = BinHz(signal);
  const struct {
    double expectedBin;
    double foundBin;     // 0: no tone
    const char* reason;  // of no tone
  } cases[] = {{85, 0, "20 dB above the median"},
               {170.4 * 1.25, 170.4, ""},
               {170.4 / 1.25, 170.4, ""},
               {440.2 / 1.2, 440.2, ""},
               // starts on the first tone's skirt
               {170.4 * 1.27, 0, "skirt of a stronger peak"}};
  for (const auto& c : cases) {
    const auto found = FindToneNear({power, binHz}, window, c.expectedBin * binHz);
    ASSERT_EQ(found.tone.has_value(), c.foundBin > 0) << c.expectedBin << ": " << found.noTone;
    if (found.tone) {
      EXPECT_NEAR(found.tone->frequencyHz / binHz, c.foundBin, 0.05);
    } else {
      EXPECT_NE(found.noTone.find(c.reason), std::string::npos) << found.noTone;
    }
  }
}

// Where the bins cannot hold a tone's lobe beside its surroundings, or the lobe runs off the
// spectrum, there is no tone, with the reason.
TEST(FindTone, RefusesTooFewBinsAndALobeOffTheSpectrum) {
  TestSignal low{WindowType::FlatTop, 1024, 22050, {{2.2, 10000}}};
  const auto lowPower = PowerSpectrumOf(low);
  const auto flatTop = WindowPropertiesOf(WindowType::FlatTop, 1024);
  const auto edge = FindStrongestTone({lowPower, BinHz(low)}, flatTop, 0, 5000);
  EXPECT_FALSE(edge.tone);
  EXPECT_NE(edge.noTone.find("too close to the end of the spectrum"), std::string::npos)
      << edge.noTone;

  TestSignal tone{WindowType::Hanning, 1024, 22050, {{4.6, 10000}}};
  const auto power = PowerSpectrumOf(tone);
  const auto few =
      FindToneNear({power, BinHz(tone)}, WindowPropertiesOf(WindowType::Hanning, 1024), 100);
  EXPECT_FALSE(few.tone);
  EXPECT_NE(few.noTone.find("too few"), std::string::npos) << few.noTone;
}

TEST(MeasureToneAtBin, RefusesALobeOffTheSpectrumAZeroSpacingAndAnotherWindowSize) {
  const std::vector<double> power(64, 1.0);
  const auto window = WindowPropertiesOf(WindowType::Blackman, 128);
  EXPECT_THROW(MeasureToneAtBin({power, 10.0}, window, 2), std::invalid_argument);
  EXPECT_THROW(MeasureToneAtBin({power, 10.0}, window, 61), std::invalid_argument);
  EXPECT_NO_THROW(MeasureToneAtBin({power, 10.0}, window, 60));
  EXPECT_THROW(FindToneNear({power, 0.0}, window, 100), std::invalid_argument);
  EXPECT_THROW(MeasureToneAtBin({power, 10.0}, WindowPropertiesOf(WindowType::Blackman, 256), 30),
               std::invalid_argument);
  EXPECT_THROW(FindToneNear({power, 10.0}, WindowProperties{}, 300), std::invalid_argument);
}

}  // namespace
