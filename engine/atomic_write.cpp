#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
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

// Gives the file mode & 07777 (unless mode is negative) and writes the bytes; false with the
// first failing call's errno in *error.
bool Fill(int fd, int mode, std::span<const char> bytes, int* error) {
  *error = 0;
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0) *error = errno;
  if (*error == 0) WriteAll(fd, bytes, error);
  return *error == 0;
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
  if (Fill(fd, mode, bytes, error) && ::fsync(fd) != 0) *error = errno;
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

namespace {

// A file written under a temporary name, still open, waiting to be made durable and renamed.
struct StagedWrite {
  std::string target, temporary;
  int fd = -1;
  dev_t device = 0;
  int replaced = -1;  // the file under the name, held open when asked for
};

enum class Staging { Staged, WrittenInPlace, Failed };

// The steps before the flush: the temporary file beside the file path names, with that file's
// mode, holding every byte, and with holdReplaced the file under the name held open. A device or
// pipe is written in place instead. On failure nothing is left behind and *reason is set.
Staging Stage(const std::string& path, std::string_view bytes, bool holdReplaced,
              StagedWrite& staged, std::string* reason) {
  staged.target = FileNamedBy(path);
  struct stat existing {};
  const bool exists = ::stat(staged.target.c_str(), &existing) == 0;
  if (exists && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)))
    return WriteInPlace(staged.target, bytes, reason) ? Staging::WrittenInPlace : Staging::Failed;
  staged.fd = CreateTemporary(staged.target, staged.temporary);
  if (staged.fd < 0) {
    Fail(reason);
    return Staging::Failed;
  }
  const int mode = exists && S_ISREG(existing.st_mode) ? static_cast<int>(existing.st_mode) : -1;
  int error = 0;
  struct stat created {};
  if (Fill(staged.fd, mode, bytes, &error) && ::fstat(staged.fd, &created) != 0) error = errno;
  staged.device = created.st_dev;
  if (error == 0) {
    // Not holding it only costs time.
    if (holdReplaced && exists && S_ISREG(existing.st_mode))
      staged.replaced = ::open(staged.target.c_str(), O_RDONLY | O_CLOEXEC);
    return Staging::Staged;
  }
  ::close(staged.fd);
  ::unlink(staged.temporary.c_str());
  if (reason) *reason = SystemReason(error);
  return Staging::Failed;
}

// The steps after the flush, whose errno (0 when it succeeded) is flushError: the temporary
// file is closed and takes the final name, or is removed with the first failure's reason.
bool Finish(const StagedWrite& staged, int flushError, std::string* reason) {
  int error = flushError;
  if (::close(staged.fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(staged.temporary.c_str(), staged.target.c_str()) == 0) return true;
  if (error == 0) error = errno;
  if (staged.replaced >= 0) ::close(staged.replaced);
  ::unlink(staged.temporary.c_str());
  if (reason) *reason = SystemReason(error);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason) {
  StagedWrite staged;
  const Staging staging = Stage(path, bytes, false, staged, reason);
  if (staging != Staging::Staged) return staging == Staging::WrittenInPlace;
  return Finish(staged, ::fsync(staged.fd) == 0 ? 0 : errno, reason);
}

GroupWritten WriteFilesAtomically(std::span<const FileToWrite> files) {
  GroupWritten written;
  written.reasons.resize(files.size());
  std::vector<std::pair<size_t, StagedWrite>> staged;
  for (size_t i = 0; i < files.size(); ++i) {
    StagedWrite file;
    if (Stage(files[i].path, files[i].bytes, true, file, &written.reasons[i]) == Staging::Staged)
      staged.emplace_back(i, std::move(file));
  }
  // One flush a filesystem, through its file opened first, which therefore reports any failure
  // to write back the others since; a file alone flushes only itself.
  std::map<dev_t, int> flushErrors;
  for (const auto& [i, file] : staged) {
    if (flushErrors.contains(file.device)) continue;
    const int flushed = staged.size() == 1 ? ::fsync(file.fd) : ::syncfs(file.fd);
    flushErrors[file.device] = flushed == 0 ? 0 : errno;
  }
  for (const auto& [i, file] : staged)
    if (Finish(file, flushErrors[file.device], &written.reasons[i]) && file.replaced >= 0)
      written.replaced.emplace_back(file.replaced);
  return written;
}

ReplacedFile::~ReplacedFile() {
  if (m_fd >= 0) ::close(m_fd);
}
