#pragma once
// Outputs written atomically on threads of their own: a job goes on to its next file while the
// disk makes the last outputs durable, which here takes longer than analysing them. Outputs that
// wait while the disk is behind are written together, with one flush (WriteFilesAtomically); two
// writers, so that one group is flushed while the other is written or renamed. The files they
// replace are let go on other threads, as freeing a file can take as long as writing one. Two
// outputs a job may wait.
#include <functional>
#include <string>

#include "atomic_write.h"
#include "queue_threads.h"

class BackgroundWrites {
 public:
  // Called on a writing thread with the path and the reason when a write fails.
  using Failure = std::function<void(const std::string& path, const std::string& reason)>;

  BackgroundWrites(int jobs, Failure onFailure);

  // Queues bytes for path; waits while the queue is full.
  void Write(std::string path, std::string bytes);
  // Returns once every output queued is written or has failed, and the files it replaced are
  // let go.
  void Finish();

 private:
  struct Output {
    std::string path, bytes;
  };
  void WriteGroup(std::vector<Output>& group);

  const Failure m_onFailure;
  // Declared first, so that it outlives the writer, which hands it the replaced files.
  QueueThreads<ReplacedFile> m_releases;
  QueueThreads<Output> m_writes;
};
