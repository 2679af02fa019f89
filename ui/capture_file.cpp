#include "capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

bool WriteAll(int descriptor, std::span<const char> bytes, int* error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

ClaimResult ClaimFile(const QString& path, std::string* reason) {
  const int descriptor =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const int error = errno;
    if (error == EEXIST) return ClaimResult::Exists;
    *reason = SystemReason(error);
    return ClaimResult::Failed;
  }
  if (::close(descriptor) != 0) {
    *reason = SystemReason(errno);
    ::unlink(QFile::encodeName(path).constData());
    return ClaimResult::Failed;
  }
  return ClaimResult::Created;
}

StagedFile::StagedFile(QString claimedPath) : m_path(std::move(claimedPath)) {}

StagedFile::~StagedFile() {
  if (!m_temporaryPath.isEmpty()) ::unlink(QFile::encodeName(m_temporaryPath).constData());
  if (!m_committed) ::unlink(QFile::encodeName(m_path).constData());
}

bool StagedFile::Write(std::span<const char> bytes) {
  const QFileInfo final(m_path);
  // Hidden, and unique by mkstemp, so that neither a number search nor another capture sees it.
  QByteArray pattern = QFile::encodeName(final.path() + "/." + final.fileName() + ".XXXXXX");
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return Fail(errno);
  m_temporaryPath = QFile::decodeName(pattern);
  // The temporary file is private; the capture gets the mode the claim got from the umask.
  struct stat claimed {};
  if (::stat(QFile::encodeName(m_path).constData(), &claimed) != 0 ||
      ::fchmod(descriptor, claimed.st_mode & 0777) != 0) {
    const int error = errno;
    ::close(descriptor);
    return Fail(error);
  }
  int error = 0;
  // fsync brings out the errors that a full disk reports only when the data reach it.
  if (!WriteAll(descriptor, bytes, &error) || ::fsync(descriptor) != 0) {
    if (error == 0) error = errno;
    ::close(descriptor);
    return Fail(error);
  }
  if (::close(descriptor) != 0) return Fail(errno);
  return true;
}

bool StagedFile::Commit() {
  if (::rename(QFile::encodeName(m_temporaryPath).constData(),
               QFile::encodeName(m_path).constData()) != 0) {
    return Fail(errno);
  }
  m_temporaryPath.clear();
  m_committed = true;
  return true;
}

void StagedFile::Withdraw() {
  if (m_committed) ::unlink(QFile::encodeName(m_path).constData());
  m_committed = false;
}

bool StagedFile::Fail(int error) {
  m_reason = SystemReason(error);
  return false;
}
