#include "base_file_entry.h"

#include <filesystem>

#include "sndfile_reader.h"

std::string NotOpenedReason(const std::string& path) {
  std::error_code error;
  // A folder in a drop is skipped by the analysis itself.
  return std::filesystem::is_directory(path, error) ? std::string() : FileKindRefusal(path);
}
