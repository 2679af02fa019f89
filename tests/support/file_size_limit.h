#pragma once
// A full disk for the tests, without a disk: RLIMIT_FSIZE for the whole process.
#include <signal.h>
#include <sys/resource.h>

// Files of this process cannot grow beyond `bytes` while it lives: a write past it fails with
// EFBIG, as on a full disk, at the call that crosses it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_savedSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::signal(SIGXFSZ, m_savedSignal);
  }

 private:
  rlimit m_saved{};
  sighandler_t m_savedSignal;
};
