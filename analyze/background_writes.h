#pragma once
// Outputs written on threads of their own, each atomically as WriteFileAtomically writes it: a
// job goes on to its next file while the disk makes the last one's output durable, which here
// takes longer than analysing it. At most a bounded number of outputs wait to be written.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BackgroundWrites {
 public:
  // Called on a writing thread with the path and the reason when a write fails.
  using Failure = std::function<void(const std::string& path, const std::string& reason)>;

  BackgroundWrites(int threads, Failure onFailure);
  // Writes what is still waiting, then ends the threads.
  ~BackgroundWrites();
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // Queues bytes for path; waits while the queue is full.
  void Write(std::string path, std::string bytes);
  // Returns once every output queued is written or has failed.
  void Finish();

 private:
  struct Output {
    std::string path, bytes;
  };
  void Work();

  const Failure m_onFailure;
  const size_t m_limit;
  std::mutex m_mutex;
  std::condition_variable m_queued;  // for the writers: an output, or the end
  std::condition_variable m_taken;   // for Write: room in the queue
  std::condition_variable m_done;    // for Finish: nothing waiting or being written
  std::deque<Output> m_waiting;
  int m_writing = 0;
  bool m_ending = false;
  std::vector<std::jthread> m_threads;
};
