#include "base_file_entry.h"

#include <filesystem>

std::string NotOpenedReason(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (fs::status(path, error).type()) {
    case fs::file_type::fifo:
      return "This is a named pipe, not a regular file";
    case fs::file_type::socket:
      return "This is a socket, not a regular file";
    case fs::file_type::character:
      return "This is a character device, not a regular file";
    case fs::file_type::unknown:
      return "This is not a regular file";
    default:
      return {};
  }
}
