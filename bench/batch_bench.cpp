// Headless batch analysis, all on the same 1-hour mono 44100 Hz file at N = 1024: the tightest
// loop of the same parts (the floor), the whole kestrava-analyze process on one thread against
// it, what the machine's cores give at all (the ceiling), and the whole process on every core:
// one file on all threads, and 200 files of 10 s on all jobs, each beside the ceiling; for the
// last also over the CSVs of a run before, the disk's part, and with the CSVs in memory.
#include <fcntl.h>
#include <fftw3.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analyze_slice.h"
#include "atomic_write.h"
#include "bench_report.h"
#include "decibel_levels.h"
#include "window_functions.h"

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

// The best of runs, each after prepare, which is not timed.
double BestOf(int runs, const auto& work, const auto& prepare) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    prepare();
    best = std::min(best, Seconds(work));
  }
  return best;
}

double BestOf(int runs, const auto& work) {
  return BestOf(runs, work, [] {});
}

// The floor loop: window, real-input FFTW plan, dB pass and average over whole slices of
// N = 1024 samples, with nothing else: no checks, no host, no output. Plan it on one thread at
// a time (FFTW's planner is not thread-safe), then run it anywhere.
class FloorSlices {
 public:
  static constexpr int N = 1024;

  FloorSlices()
      : m_window(WindowCoefficients(WindowType::Hanning, N)),
        m_windowed(fftwf_alloc_real(N)),
        m_spectrum(fftwf_alloc_complex(N / 2 + 1)),
        m_plan(fftwf_plan_dft_r2c_1d(N, m_windowed, m_spectrum, FFTW_ESTIMATE)),
        m_levels(N / 2),
        m_average(N / 2, EmptyLevelDb) {}
  FloorSlices(const FloorSlices&) = delete;
  FloorSlices& operator=(const FloorSlices&) = delete;
  ~FloorSlices() {
    fftwf_destroy_plan(m_plan);
    fftwf_free(m_spectrum);
    fftwf_free(m_windowed);
  }

  void Run(const int16_t* samples, size_t slices) {
    const float* window = m_window->data();
    const float scale = FileAmpScale(N);
    for (size_t s = 0; s < slices; ++s, samples += N) {
      for (int i = 0; i < N; ++i) m_windowed[i] = samples[i] * window[i];
      fftwf_execute(m_plan);
      ScaledLevelsDbFromPairs(m_spectrum[0], N / 2, scale, m_levels.data());
      FoldIntoAverage(m_levels.data(), N / 2, m_count++, m_average.data());
    }
  }

 private:
  std::shared_ptr<const std::vector<float>> m_window;
  float* m_windowed;
  fftwf_complex* m_spectrum;
  fftwf_plan m_plan;
  std::vector<float> m_levels;
  std::vector<double> m_average;
  int m_count = 1;
};

// The setup is checked, so that a missing file cannot pass for a fast one; the loops are not.
void Require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "batch_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Where the samples of a WAV file begin: the payload of its "data" chunk.
off_t DataOffset(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(12);
  char chunk[8];
  while (file.read(chunk, 8)) {
    uint32_t size;
    std::memcpy(&size, chunk + 4, 4);
    if (std::memcmp(chunk, "data", 4) == 0) return file.tellg();
    file.seekg(size + (size & 1), std::ios::cur);
  }
  return -1;
}

// One pass over the file's bytes, read in blocks that stay in the cache, every whole slice
// through the floor loop. Returns the slices done.
size_t FloorPass(const std::string& path, off_t dataOffset) {
  constexpr size_t SlicesPerBlock = 128;
  std::vector<int16_t> block(SlicesPerBlock * FloorSlices::N);
  FloorSlices floor;
  const int fd = ::open(path.c_str(), O_RDONLY);
  Require(fd >= 0 && ::lseek(fd, dataOffset, SEEK_SET) == dataOffset, "cannot read " + path);
  size_t slices = 0;
  ssize_t got;
  while ((got = ::read(fd, block.data(), block.size() * sizeof(int16_t))) > 0) {
    const size_t whole = static_cast<size_t>(got) / (FloorSlices::N * sizeof(int16_t));
    floor.Run(block.data(), whole);
    slices += whole;
  }
  ::close(fd);
  return slices;
}

const std::string& HourFile(const std::filesystem::path& folder) {
  static const std::string path = WriteSpeechLikeFile(folder / "one-hour.wav", 3600);
  return path;
}

double FloorRate(const std::filesystem::path& folder) {
  const std::string& path = HourFile(folder);
  const off_t offset = DataOffset(path);
  Require(offset > 0, "no data chunk in " + path);
  Require(FloorPass(path, offset) == static_cast<size_t>(Rate) * 3600 / FloorSlices::N,
          "short read of " + path);  // and the file is in the page cache
  size_t slices = 0;
  const double seconds = BestOf(5, [&] { slices = FloorPass(path, offset); });
  const double rate = static_cast<double>(slices) / seconds;
  bench::Report("batch_floor_1024", rate, "slices/s");
  return rate;
}

// K = cores independent copies of the floor loop, each over the whole hour held in memory,
// against one copy: what this machine's cores give at all.
double ParallelCeiling(const std::filesystem::path& folder) {
  const std::string& path = HourFile(folder);
  std::ifstream file(path, std::ios::binary);
  file.seekg(DataOffset(path));
  std::vector<int16_t> samples(static_cast<size_t>(Rate) * 3600);
  Require(bool(file.read(reinterpret_cast<char*>(samples.data()),
                         static_cast<std::streamsize>(samples.size() * sizeof(int16_t)))),
          "cannot read " + path);
  const size_t slices = samples.size() / FloorSlices::N;
  const auto copies = [&](int count) {
    std::vector<std::unique_ptr<FloorSlices>> loops;
    for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<FloorSlices>());
    return BestOf(3, [&] {
      std::vector<std::thread> threads;
      for (auto& loop : loops)
        threads.emplace_back([&samples, slices, &loop] { loop->Run(samples.data(), slices); });
      for (auto& thread : threads) thread.join();
    });
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const double one = copies(1);
  const double ceiling = cores * one / copies(cores);
  bench::Report("parallel_ceiling", ceiling, "x");
  return ceiling;
}

// The whole program, as a user runs it, with its outputs into the folder; seconds of the best
// of runs. Its failure ends the benchmark, so that a refusal cannot pass for a fast run.
double ProgramSeconds(int runs, const std::vector<std::string>& args, const auto& prepare) {
  std::string command = "'" KESTRAVA_ANALYZE_PROGRAM "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  command += " >/dev/null";
  const auto run = [&] {
    if (const int status = std::system(command.c_str()); status != 0) {
      std::fprintf(stderr, "batch_bench: %s ended with status %d\n", command.c_str(), status);
      std::exit(1);
    }
  };
  return BestOf(runs, run, prepare);
}

double ProgramSeconds(int runs, const std::vector<std::string>& args) {
  return ProgramSeconds(runs, args, [] {});
}

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// The whole process on one thread, in slices/s and against the floor; returns its seconds.
double ProcessRate(const std::filesystem::path& folder, double floorRate) {
  const std::string csv = (folder / "hour.csv").string();
  const double seconds = ProgramSeconds(3, {"--threads", "1", "--csv", csv, HourFile(folder)});
  const double rate = static_cast<double>(Rate) * 3600 / FloorSlices::N / seconds;
  bench::Report("batch_analysis_1024", rate, "slices/s");
  bench::Report("batch_analysis_vs_floor", rate / floorRate, "x");
  return seconds;
}

void OneFileThreads(const std::filesystem::path& folder, double oneThread, double ceiling) {
  const std::string csv = (folder / "hour.csv").string();
  const double all =
      ProgramSeconds(3, {"--threads", std::to_string(Cores()), "--csv", csv, HourFile(folder)});
  bench::Report("one_file_threads_speedup", oneThread / all, "x");
  bench::Report("one_file_threads_vs_ceiling", oneThread / all / ceiling, "x");
}

// Seconds the disk alone takes to make the CSVs of a run durable again, over themselves, in
// groups of as many as the jobs' queue holds: the least a run writing them can take.
double DiskSeconds(const std::filesystem::path& csvFolder, size_t group) {
  std::vector<std::pair<std::string, std::string>> csvs;
  for (const auto& entry : std::filesystem::directory_iterator(csvFolder)) {
    std::string bytes(entry.file_size(), '\0');
    std::ifstream file(entry.path(), std::ios::binary);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || bytes.empty()) {
      std::fprintf(stderr, "batch_bench: %s could not be read\n", entry.path().c_str());
      std::exit(1);
    }
    csvs.emplace_back(entry.path().string(), std::move(bytes));
  }
  return BestOf(5, [&] {
    for (size_t first = 0; first < csvs.size(); first += group) {
      std::vector<FileToWrite> files;
      for (size_t i = first; i < std::min(csvs.size(), first + group); ++i)
        files.push_back({csvs[i].first, csvs[i].second});
      for (const std::string& reason : WriteFilesAtomically(files).reasons)
        if (!reason.empty()) {
          std::fprintf(stderr, "batch_bench: a CSV could not be written: %s\n", reason.c_str());
          std::exit(1);
        }
    }
  });
}

// An empty folder for the CSVs, with the disk done freeing what it held: removing a file here
// waits for the disk to discard its blocks, work that belongs to no run being timed.
void EmptyFolder(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::sync();
}

void JobsSpeedUp(const std::filesystem::path& folder, double ceiling) {
  const std::string tenSeconds = WriteSpeechLikeFile(folder / "ten-seconds.wav", 10);
  std::vector<std::string> files;
  for (int i = 1; i <= 200; ++i) {
    const auto copy = folder / ("copy" + std::to_string(i) + ".wav");
    std::filesystem::copy_file(tenSeconds, copy);
    files.push_back(copy.string());
  }
  // One job on one thread, as the program ran before a file could take threads, against as
  // many jobs as cores (one thread a file then). Both start every run from the same folder:
  // empty, or holding the CSVs of the run before, which the run replaces.
  const auto run = [&](int jobs, const std::filesystem::path& csvFolder, bool replacing) {
    std::vector<std::string> args{"--jobs", std::to_string(jobs), "--threads", "1"};
    args.insert(args.end(), {"--csv", csvFolder.string() + "/"});
    args.insert(args.end(), files.begin(), files.end());
    return ProgramSeconds(5, args, [&] {
      if (replacing)
        std::filesystem::create_directories(csvFolder);
      else
        EmptyFolder(csvFolder);
    });
  };
  const auto perFile = folder / "per-file";
  const double oneJob = run(1, perFile, false);
  const double allJobs = run(Cores(), perFile, false);
  bench::Report("batch_jobs_speedup", oneJob / allJobs, "x");
  bench::Report("parallel_ceiling", ceiling, "x");
  bench::Report("batch_jobs_vs_ceiling", oneJob / allJobs / ceiling, "x");
  bench::Report("batch_jobs_cores", Cores(), "cores");
  bench::Report("batch_jobs_all_seconds", allJobs, "s");
  // The same runs over the CSVs of the run before, and the disk's part of that.
  const double replacingSpeedUp = run(1, perFile, true) / run(Cores(), perFile, true);
  bench::Report("batch_jobs_replacing_speedup", replacingSpeedUp, "x");
  bench::Report("batch_jobs_replacing_vs_ceiling", replacingSpeedUp / ceiling, "x");
  bench::Report("batch_jobs_disk_seconds", DiskSeconds(perFile, 2 * Cores()), "s");
  // And with the CSVs in memory.
  const std::filesystem::path memory = "/dev/shm";
  if (std::filesystem::is_directory(memory) && ::access(memory.c_str(), W_OK) == 0) {
    const auto inMemory = memory / folder.filename();
    const double memorySpeedUp = run(1, inMemory, false) / run(Cores(), inMemory, false);
    std::filesystem::remove_all(inMemory);
    bench::Report("batch_jobs_memory_speedup", memorySpeedUp, "x");
    bench::Report("batch_jobs_memory_vs_ceiling", memorySpeedUp / ceiling, "x");
  }
}

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kestrava-batch-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const double floorRate = FloorRate(folder);
  const double oneThread = ProcessRate(folder, floorRate);
  const double ceiling = ParallelCeiling(folder);
  OneFileThreads(folder, oneThread, ceiling);
  JobsSpeedUp(folder, ceiling);
  std::filesystem::remove_all(folder);
}
