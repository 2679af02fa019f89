#include "audio_call_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// One queued call and what its caller decided while it waited.
struct Job {
  std::function<void()> call;
  std::function<void()> undo;
  bool begun = false;
  bool done = false;
  bool dropped = false;    // the caller gave up before it began
  bool abandoned = false;  // the caller gave up while it ran
};

}  // namespace

struct AudioCallThread::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Job>> jobs;
  bool overdue = false;  // an abandoned call is still running
  bool stopping = false;

  void Serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (jobs.empty()) return;
      const std::shared_ptr<Job> job = jobs.front();
      if (job->dropped) {
        jobs.pop_front();
        changed.notify_all();
        continue;
      }
      job->begun = true;
      lock.unlock();
      job->call();
      lock.lock();
      if (job->abandoned && job->undo) {
        lock.unlock();
        job->undo();
        lock.lock();
      }
      if (job->abandoned) overdue = false;
      job->done = true;
      jobs.pop_front();
      changed.notify_all();
    }
  }
};

AudioCallThread::AudioCallThread() : m_shared(std::make_shared<Shared>()) {
  std::thread([shared = m_shared] { shared->Serve(); }).detach();
}

AudioCallThread::~AudioCallThread() {
  std::lock_guard lock(m_shared->mutex);
  // The thread holds the shared state itself, so a call still under way may outlive this.
  m_shared->stopping = true;
  m_shared->changed.notify_all();
}

void AudioCallThread::Post(std::function<void()> call) {
  auto job = std::make_shared<Job>();
  job->call = std::move(call);
  std::lock_guard lock(m_shared->mutex);
  m_shared->jobs.push_back(std::move(job));
  m_shared->changed.notify_all();
}

bool AudioCallThread::Run(std::function<void()> call, std::chrono::milliseconds limit,
                          std::function<void()> undo) {
  auto job = std::make_shared<Job>();
  job->call = std::move(call);
  job->undo = std::move(undo);
  std::unique_lock lock(m_shared->mutex);
  if (m_shared->overdue) return false;
  m_shared->jobs.push_back(job);
  m_shared->changed.notify_all();
  if (m_shared->changed.wait_for(lock, limit, [&job] { return job->done; })) return true;
  if (job->begun) {
    job->abandoned = true;
    m_shared->overdue = true;
  } else {
    job->dropped = true;
  }
  return false;
}

bool AudioCallThread::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_shared->mutex);
  return m_shared->changed.wait_for(lock, limit, [this] { return m_shared->jobs.empty(); });
}
