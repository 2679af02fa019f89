#pragma once
// A disk with a bad sector, without a disk: while a BadSector lives, every read() and pread() of
// this process that takes in the given byte of the given file fails with EIO, the whole
// request, as a read that meets an unreadable sector may. Reads of other files, and reads of
// this file that stop before the byte or start after it, go through. Up to four live at once.
#include <cstdint>
#include <string>

class BadSector {
 public:
  BadSector(const std::string& path, uint64_t badByte);
  ~BadSector();
  BadSector(const BadSector&) = delete;
  BadSector& operator=(const BadSector&) = delete;

 private:
  int m_slot = 0;
};
