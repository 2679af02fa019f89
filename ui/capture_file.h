#pragma once
// Files that appear under their name only when complete. A name is claimed by creating it
// exclusively, empty; the bytes go to a temporary file beside it, which replaces the claimed
// name only when it was written, flushed to the disk and closed without error. A crash in
// between leaves the claimed name empty, never part of the data. Every failure carries the
// system's reason for the call that failed.
#include <QString>
#include <span>
#include <string>

// The result of a claim: created, the name existed already, or another failure.
enum class ClaimResult { Created, Exists, Failed };

// Creates path empty, and only when nothing of that name exists.
ClaimResult ClaimFile(const QString& path, std::string* reason);

// The bytes of a name this program claimed, on their way to it. What is not committed, the
// temporary file and the claimed name, is removed by the destructor; nothing else is touched.
class StagedFile {
 public:
  explicit StagedFile(QString claimedPath);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes bytes to a new temporary file beside the claimed name and closes it.
  bool Write(std::span<const char> bytes);
  // Renames the written temporary file to the claimed name.
  bool Commit();
  // Removes a committed file again, for a capture whose other half failed.
  void Withdraw();

  const QString& Path() const { return m_path; }
  const std::string& Reason() const { return m_reason; }

 private:
  bool Fail(int error);

  QString m_path;
  QString m_temporaryPath;
  std::string m_reason;
  bool m_committed = false;
};
