#pragma once
// Many independent files at once: each file is a batch of its own with a fresh start-up state,
// analysed on one of K threads, into a CSV of its own.
#include <functional>
#include <span>
#include <string>
#include <vector>

// folder + stem + ".csv" for each file, in order; a stem met again gets "_2", "_3", ... so
// that no file's CSV overwrites another's. folder is empty or ends in '/'.
std::vector<std::string> PerFileCsvPaths(const std::string& folder,
                                         std::span<const std::string> files);

// Calls work(i, thread) once for every i in 0 .. count - 1, on min(jobs, count) threads
// (thread 0 .. that count - 1, whose calls come one after the other) that each take the next
// index as they become free; returns when every call has returned.
void RunParallel(int count, int jobs, const std::function<void(int, int)>& work);
