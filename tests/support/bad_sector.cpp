#include "bad_sector.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// A few bad sectors at once, in files of their own or the same one.
struct Sector {
  std::atomic<bool> armed{false};
  std::atomic<dev_t> device{0};
  std::atomic<ino_t> inode{0};
  std::atomic<uint64_t> offset{0};
};
Sector sectors[4];
std::atomic<int> armed{0};

bool TakesInTheBadByte(int fd, uint64_t offset, size_t count) {
  if (armed == 0 || count == 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  for (const Sector& sector : sectors) {
    if (sector.armed && info.st_dev == sector.device && info.st_ino == sector.inode &&
        offset <= sector.offset && sector.offset < offset + count)
      return true;
  }
  return false;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

BadSector::BadSector(const std::string& path, uint64_t badByte) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  for (Sector& sector : sectors) {
    if (sector.armed) continue;
    sector.device = info.st_dev;
    sector.inode = info.st_ino;
    sector.offset = badByte;
    sector.armed = true;
    m_slot = static_cast<int>(&sector - sectors);
    ++armed;
    return;
  }
  std::abort();  // more bad sectors than a test needs
}

BadSector::~BadSector() {
  sectors[m_slot].armed = false;
  --armed;
}

// The reads of the whole process, the libraries' among them, come here first.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (armed != 0) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && TakesInTheBadByte(fd, static_cast<uint64_t>(at), count)) {
      errno = EIO;
      return -1;
    }
  }
  return next(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (offset >= 0 && TakesInTheBadByte(fd, static_cast<uint64_t>(offset), count)) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}
