#pragma once
// Output files that are never seen half written: the bytes go to a temporary file in the same
// folder, which takes the final name only once every byte is written, flushed to the disk and
// closed without error. A failure removes the temporary file and gives the system's reason for
// the failing call (errno taken there, not later).
#include <QString>
#include <span>
#include <string>
#include <string_view>

// Writes bytes to the file at path, leaving whatever stood under the name untouched on failure.
// A symbolic link is followed, and the file it names is replaced with the mode it had. A path
// that names an existing device or pipe (/dev/null, /dev/stdout) is written in place, as there
// is no file to replace. On failure returns false and sets *reason.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason);

// Names that are claimed before they are written, for outputs that take the first free name
// (numbered captures): a name is claimed by creating it exclusively, empty, and a crash before
// its bytes arrive leaves it empty, never part of the data.

// The result of a claim: created, the name existed already, or another failure.
enum class ClaimResult { Created, Exists, Failed };

// Creates path empty, and only when nothing of that name exists.
ClaimResult ClaimFile(const QString& path, std::string* reason);

// The bytes of a name this program claimed, on their way to it, so that several files can be
// written first and renamed together. What is not committed, the temporary file and the claimed
// name, is removed by the destructor; nothing else is touched.
class StagedFile {
 public:
  explicit StagedFile(QString claimedPath);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes bytes to a new temporary file beside the claimed name, with the claimed name's mode,
  // and closes it.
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
  std::string m_temporaryPath;
  std::string m_reason;
  bool m_committed = false;
};
