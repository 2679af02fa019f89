#pragma once
// A fresh directory under the system's temporary folder, removed with its files at the end.
#include <filesystem>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  // Every name in it, sorted, so that a left-over temporary file shows.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path m_path;
};
