#pragma once
// Output files that are never seen half written: the bytes go to a temporary file in the same
// folder, which takes the final name only once every byte is written, flushed to the disk and
// closed without error. A failure removes the temporary file and gives the system's reason for
// the failing call (errno taken there, not later). Needs no Qt.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes bytes to the file at path, leaving whatever stood under the name untouched on failure.
// A symbolic link is followed, and the file it names is replaced with the mode it had. A path
// that names an existing device or pipe (/dev/null, /dev/stdout) is written in place, as there
// is no file to replace. On failure returns false and sets *reason.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason);

struct FileToWrite {
  std::string path;
  std::string_view bytes;
};

// A file that a new one took the name of, still open: closing it frees its blocks, which on some
// disks takes longer than writing the new file, so the closing can be left to another thread.
class ReplacedFile {
 public:
  explicit ReplacedFile(int fd) : m_fd(fd) {}
  ReplacedFile(ReplacedFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  ReplacedFile& operator=(ReplacedFile&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  ~ReplacedFile();

 private:
  int m_fd;
};

struct GroupWritten {
  std::vector<std::string> reasons;  // one a file, empty where the file was written
  std::vector<ReplacedFile> replaced;
};
// Writes each file as WriteFileAtomically does, but flushes each filesystem the files are on once
// for all of them, as a disk takes about as long to flush many files as one, and hands back the
// files replaced. No file takes its name before its bytes are on the disk; a failed flush fails
// every file it was to make durable.
GroupWritten WriteFilesAtomically(std::span<const FileToWrite> files);

// The steps the staged files of atomic_file.h share with it.

// The system's text for an errno value.
std::string SystemReason(int error);
// Gives the file mode & 07777 (unless mode is negative), writes the bytes, flushes them to the
// disk and closes fd, also on failure; false with the first failing call's errno in *error.
// fsync brings out the errors that a full disk reports only when the data reach it.
bool FillAndClose(int fd, int mode, std::span<const char> bytes, int* error);
// Creates a hidden temporary file beside target, with a name of its own, so that neither a
// search for a free name nor another writer sees it; -1 with errno set on failure.
int CreateTemporary(const std::string& target, std::string& temporary);
