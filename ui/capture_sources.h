#pragma once
// The files of a batch that have slices in the average, for the source lines of a capture's
// numbers. A file refused by its checks, missing, cancelled before its first slice, a folder,
// or analysed before a sample-rate switch restarted the average is not among them. An entry
// counts once SliceCount has grown during it.
#include <cstdint>
#include <string>
#include <vector>

class BatchSources {
 public:
  // A batch of these entries, in their order, starts; SliceCount starts it at 1.
  void Start(std::vector<std::string> entries);
  // The next entry begins, with SliceCount at sliceCount.
  void NextEntry(int32_t sliceCount);
  // The average restarted from its empty weight of 1 during the current entry: what came before
  // left it.
  void Restarted();
  // The files in the average when SliceCount is sliceCount.
  std::vector<std::string> Files(int32_t sliceCount) const;

 private:
  std::vector<std::string> m_entries;
  std::vector<std::string> m_counted;  // the entries before the current one that count
  size_t m_next = 0;                   // the current entry is m_next - 1
  int32_t m_entryStart = 0;
};
