#pragma once
// Calls into the audio library, which block for as long as a frozen sound server holds them,
// run here on a thread of their own, one at a time and in order, so that the caller waits only
// as long as it chooses and the window never hangs on the server.
#include <chrono>
#include <functional>
#include <memory>

class AudioCallThread {
 public:
  AudioCallThread();
  // The thread ends once its queue is empty; a call still under way may outlive this object.
  ~AudioCallThread();
  AudioCallThread(const AudioCallThread&) = delete;
  AudioCallThread& operator=(const AudioCallThread&) = delete;

  // Queues call and returns at once.
  void Post(std::function<void()> call);
  // Queues call and waits at most `limit` for it to have run. False when it did not run in
  // time: a call not yet begun is dropped; one under way is left to finish, and then undo runs
  // after it, on the same thread, to release what it obtained too late. False at once while an
  // earlier call is still overdue, since this one could only queue behind it.
  bool Run(std::function<void()> call, std::chrono::milliseconds limit,
           std::function<void()> undo = {});
  // Waits at most `limit` until every queued call has run; whether they all have.
  bool WaitIdle(std::chrono::milliseconds limit);

 private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
