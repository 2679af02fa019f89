// File analysis through the main window, offscreen, as a user runs it: the File command,
// StaticFileGet with a frame and an event pass per slice. Slices per second of a 10-minute
// 44.1 kHz mono file at two FFT sizes, and the peak resident memory of a whole process that
// analyses a 1-hour file (a child process, so that nothing else weighs in).
#include <sndfile.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "bench_report.h"
#include "fake_platform.h"
#include "run_program.h"

namespace {

constexpr int Rate = 44100;

// Ten seconds of a voiced signal: harmonics of a gliding 110..150 Hz pitch shaped by two
// formants, in syllables of about 4 per second, over a little noise.
std::vector<int16_t> VoicedPattern() {
  std::vector<int16_t> samples(10 * Rate);
  double phase = 0;
  uint32_t noise = 2026;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / Rate;
    const double pitch = 130 + 20 * std::sin(2 * std::numbers::pi * 0.7 * t);
    phase += 2 * std::numbers::pi * pitch / Rate;
    double voiced = 0;
    for (int h = 1; h <= 20; ++h) {
      const double f = h * pitch;
      const double formants =
          1 / (1 + std::pow((f - 600) / 200, 2)) + 0.5 / (1 + std::pow((f - 1700) / 300, 2));
      voiced += formants * std::sin(h * phase) / h;
    }
    const double syllable = std::max(0.0, std::sin(2 * std::numbers::pi * 4 * t));
    noise = noise * 1664525u + 1013904223u;
    samples[i] =
        static_cast<int16_t>(9000 * syllable * voiced + (static_cast<int>(noise >> 24) - 128));
  }
  return samples;
}

// The pattern repeated for the given length, written block by block.
void WriteVoicedFile(const std::filesystem::path& path, int seconds) {
  static const std::vector<int16_t> pattern = VoicedPattern();
  SF_INFO info{};
  info.samplerate = Rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  for (int s = 0; s < seconds; s += 10)
    sf_writef_short(file, pattern.data(), static_cast<sf_count_t>(pattern.size()));
  sf_close(file);
}

// The main window on a file dialog that answers the given file each time it is asked.
class FileWindow : public ui_fakes::TestWindow {
 public:
  explicit FileWindow(std::string path) : m_path(std::move(path)) {}
  // Runs the File command once; returns the seconds it took and the slices analysed. The
  // messages the run would have shown go to stderr.
  double Analyze(int32_t& slices) {
    fileDialog.answers.push_back(QString::fromStdString(m_path));
    const auto start = std::chrono::steady_clock::now();
    base->Ui().CmdFile->click();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slices = base->State().SliceCount - 1;
    for (const auto& message : messages.shown)
      std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
    messages.shown.clear();
    return seconds;
  }

 private:
  std::string m_path;
};

void SliceRate(const std::string& path, const QString& windowSize, const std::string& name) {
  FileWindow window(path);
  window.base->Ui().CmbWindowSize->setCurrentText(windowSize);
  int32_t slices = 0;
  window.Analyze(slices);  // the first run switches the selection to 44100 Hz
  double best = 1e300;
  for (int run = 0; run < 3; ++run) best = std::min(best, window.Analyze(slices));
  bench::Report(name, slices / best, "slices/s");
}

int PeakRssChild(const std::string& path) {
  FileWindow window(path);
  int32_t slices = 0;
  window.Analyze(slices);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  bench::Report("file_peak_rss_1h", usage.ru_maxrss / 1024.0, "MB");
  return slices > 0 ? 0 : 1;
}

void PeakRss(const std::filesystem::path& path) {
  const bench::ProgramEnd end =
      bench::RunProgram("/proc/self/exe", {"--peak-rss", path.string()}, false);
  if (end.spawnError != 0)
    std::fprintf(stderr, "file_bench: the child process did not start: %s\n",
                 std::strerror(end.spawnError));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) return PeakRssChild(argv[2]);

  const auto folder = std::filesystem::temp_directory_path() / "kestrava-file-bench";
  std::filesystem::create_directories(folder);
  const auto tenMinutes = folder / "voiced-10min-44100Hz.wav";
  WriteVoicedFile(tenMinutes, 600);
  SliceRate(tenMinutes.string(), "1024", "file_analysis_1024");
  SliceRate(tenMinutes.string(), "16384", "file_analysis_16384");
  std::filesystem::remove(tenMinutes);

  const auto hour = folder / "voiced-1h-44100Hz.wav";
  WriteVoicedFile(hour, 3600);
  PeakRss(hour);
  std::filesystem::remove_all(folder);
  return 0;
}
