#pragma once
// Outputs written atomically on a thread of their own: a job goes on to its next file while the
// disk makes the last outputs durable, which here takes longer than analysing them. Outputs that
// wait while the disk is behind are written together, with one flush (WriteFilesAtomically).
// Two outputs a job may wait.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BackgroundWrites {
 public:
  // Called on the writing thread with the path and the reason when a write fails.
  using Failure = std::function<void(const std::string& path, const std::string& reason)>;

  BackgroundWrites(int jobs, Failure onFailure);
  // Writes what is still waiting, then ends the thread.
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
  void WriteGroup(const std::deque<Output>& group);

  static constexpr size_t MaxGroup = 64;
  const Failure m_onFailure;
  const size_t m_limit;
  std::mutex m_mutex;
  std::condition_variable m_queued;  // for the writers: an output, or the end
  std::condition_variable m_taken;   // for Write: room in the queue
  std::condition_variable m_done;    // for Finish: nothing waiting or being written
  std::deque<Output> m_waiting;
  int m_writing = 0;
  bool m_ending = false;
  std::jthread m_thread;
};
