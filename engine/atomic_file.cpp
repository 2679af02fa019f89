#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// A failing call's reason, taken from errno at once.
bool Fail(std::string* reason) {
  const int error = errno;
  if (reason) *reason = SystemReason(error);
  return false;
}

// Writes every byte; on failure false with the call's errno in *error.
bool WriteAll(int fd, std::span<const char> bytes, int* error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      *error = errno;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

// Gives the file mode & 07777 (unless mode is negative), writes the bytes, flushes them to the
// disk and closes fd, also on failure; false with the first failing call's errno in *error.
// fsync brings out the errors that a full disk reports only when the data reach it.
bool FillAndClose(int fd, int mode, std::span<const char> bytes, int* error) {
  *error = 0;
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0) *error = errno;
  if (*error == 0) WriteAll(fd, bytes, error);
  if (*error == 0 && ::fsync(fd) != 0) *error = errno;
  if (::close(fd) != 0 && *error == 0) *error = errno;
  return *error == 0;
}

// Creates a hidden temporary file beside target, with a name of its own, so that neither a
// search for a free name nor another writer sees it; -1 with errno set on failure.
int CreateTemporary(const std::string& target, std::string& temporary) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "." + name + "." + std::to_string(random()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The file a path names, through any symbolic links; the path itself when it names nothing.
std::string FileNamedBy(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : path;
}

bool WriteInPlace(const std::string& path, std::string_view bytes, std::string* reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Fail(reason);
  int error = 0;
  if (!WriteAll(fd, bytes, &error)) {
    ::close(fd);
    if (reason) *reason = SystemReason(error);
    return false;
  }
  return ::close(fd) == 0 || Fail(reason);
}

std::string EncodedPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason) {
  const std::string target = FileNamedBy(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)))
    return WriteInPlace(target, bytes, reason);
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Fail(reason);
  const int mode = exists && S_ISREG(existing.st_mode) ? static_cast<int>(existing.st_mode) : -1;
  int error = 0;
  if (FillAndClose(fd, mode, bytes, &error) && ::rename(temporary.c_str(), target.c_str()) == 0)
    return true;
  if (error == 0) error = errno;
  ::unlink(temporary.c_str());
  if (reason) *reason = SystemReason(error);
  return false;
}

ClaimResult ClaimFile(const QString& path, std::string* reason) {
  const std::string name = EncodedPath(path);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) return ClaimResult::Exists;
    *reason = SystemReason(error);
    return ClaimResult::Failed;
  }
  if (::close(fd) != 0) {
    *reason = SystemReason(errno);
    ::unlink(name.c_str());
    return ClaimResult::Failed;
  }
  return ClaimResult::Created;
}

StagedFile::StagedFile(QString claimedPath) : m_path(std::move(claimedPath)) {}

StagedFile::~StagedFile() {
  if (!m_temporaryPath.empty()) ::unlink(m_temporaryPath.c_str());
  if (!m_committed) ::unlink(EncodedPath(m_path).c_str());
}

bool StagedFile::Write(std::span<const char> bytes) {
  const std::string claimed = EncodedPath(m_path);
  const int fd = CreateTemporary(claimed, m_temporaryPath);
  if (fd < 0) {
    const int error = errno;
    m_temporaryPath.clear();
    return Fail(error);
  }
  // The file gets the mode the claim got from the umask.
  struct stat claim {};
  if (::stat(claimed.c_str(), &claim) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(error);
  }
  int error = 0;
  return FillAndClose(fd, static_cast<int>(claim.st_mode & 0777), bytes, &error) || Fail(error);
}

bool StagedFile::Commit() {
  if (::rename(m_temporaryPath.c_str(), EncodedPath(m_path).c_str()) != 0) return Fail(errno);
  m_temporaryPath.clear();
  m_committed = true;
  return true;
}

void StagedFile::Withdraw() {
  if (m_committed) ::unlink(EncodedPath(m_path).c_str());
  m_committed = false;
}

bool StagedFile::Fail(int error) {
  m_reason = SystemReason(error);
  return false;
}
