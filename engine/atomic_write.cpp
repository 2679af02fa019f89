#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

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

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

bool FillAndClose(int fd, int mode, std::span<const char> bytes, int* error) {
  *error = 0;
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0) *error = errno;
  if (*error == 0) WriteAll(fd, bytes, error);
  if (*error == 0 && ::fsync(fd) != 0) *error = errno;
  if (::close(fd) != 0 && *error == 0) *error = errno;
  return *error == 0;
}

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

