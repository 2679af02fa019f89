// Headless batch analysis: slices per second of one long file on one job, and the speed-up of
// independent files on as many jobs as the machine has cores.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analyze_batch.h"
#include "analyze_console_host.h"
#include "analyze_jobs.h"
#include "analyze_program.h"
#include "analyze_slice.h"
#include "bench_report.h"

namespace {

constexpr int Rate = 44100;

std::string WriteSpeechLikeFile(const std::filesystem::path& path, int seconds) {
  SF_INFO info{};
  info.samplerate = Rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<int16_t> block(Rate);
  uint32_t noise = 12345;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < Rate; ++i) {
      const double t = (static_cast<double>(s) * Rate + i) / Rate;
      noise = noise * 1664525u + 1013904223u;
      const double voiced =
          6000 * std::sin(2 * M_PI * 140 * t) + 3000 * std::sin(2 * M_PI * 910 * t);
      block[i] = static_cast<int16_t>(voiced + static_cast<int>(noise >> 22) - 512);
    }
    sf_writef_short(file, block.data(), Rate);
  }
  sf_close(file);
  return path.string();
}

double Seconds(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestOf(int runs, const auto& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

void SliceRate(const std::filesystem::path& folder) {
  const std::vector<std::string> files{WriteSpeechLikeFile(folder / "ten-minutes.wav", 600)};
  int32_t slices = 0;
  const double seconds = BestOf(5, [&] {
    const BatchOutcome outcome =
        AnalyzeBatch({1024, "Hanning", 0}, files, [](const std::string&) {});
    slices = outcome.state.SliceCount - 1;
  });
  bench::Report("batch_analysis_1024", slices / seconds, "slices/s");
}

void JobsSpeedUp(const std::filesystem::path& folder) {
  const std::string minute = WriteSpeechLikeFile(folder / "minute.wav", 60);
  AnalyzeOptions options;
  for (int i = 1; i <= 8; ++i) {
    const auto copy = folder / ("copy" + std::to_string(i) + ".wav");
    std::filesystem::copy_file(minute, copy);
    options.files.push_back(copy.string());
  }
  options.csvPath = (folder / "spectra/").string();
  const auto run = [&](int jobs) {
    options.jobs = jobs;
    std::ostringstream out, errors;
    return BestOf(9, [&] { RunAnalyze(options, out, errors, 0); });
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const double oneJob = run(1);
  bench::Report("batch_jobs_speedup", oneJob / run(cores), "x");
  bench::Report("batch_jobs_cores", cores, "cores");
}

// What the machine allows: the same eight minutes of slices as plain in-memory slice loops,
// with no file, host or output, on one thread and on as many as there are cores.
void MachineCeiling() {
  constexpr int Files = 8, SlicesPerMinute = 60 * Rate / 1024;
  const auto slices = [](int) {
    AnalyzerState state;
    StartUpState(state, 1024, "Hanning");
    for (int i = 0; i < SlicesPerMinute; ++i) {
      state.Samples[i % 1024] = static_cast<int16_t>(i);
      AnalyzeSlice(state, true);
    }
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const double oneThread = BestOf(5, [&] { RunParallel(Files, 1, slices); });
  const double allCores = BestOf(5, [&] { RunParallel(Files, cores, slices); });
  bench::Report("batch_jobs_machine_ceiling", oneThread / allCores, "x");
}

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kestrava-batch-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  SliceRate(folder);
  JobsSpeedUp(folder);
  MachineCeiling();
  std::filesystem::remove_all(folder);
}
