#include "analyze_jobs.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

std::vector<std::string> PerFileCsvPaths(const std::string& folder,
                                         std::span<const std::string> files) {
  std::set<std::string> taken;
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const auto& file : files) {
    const std::string stem = std::filesystem::path(file).stem().string();
    std::string name = stem;
    for (int suffix = 2; !taken.insert(name).second; ++suffix)
      name = stem + "_" + std::to_string(suffix);
    paths.push_back(folder + name + ".csv");
  }
  return paths;
}

void RunParallel(int count, int jobs, const std::function<void(int, int)>& work) {
  std::atomic<int> next{0};
  const auto worker = [&](int thread) {
    for (int i = next++; i < count; i = next++) work(i, thread);
  };
  std::vector<std::jthread> threads;
  const int threadCount = std::max(1, std::min(jobs, count));
  for (int t = 1; t < threadCount; ++t) threads.emplace_back(worker, t);
  worker(0);
}
