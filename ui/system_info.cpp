/*
 * Starts a system information tool, or shows a message when that fails. StartFromRegistry has
 * three outcomes: started, failed, or no entry found. Only the last lets StartFromPath search the
 * given folders, so a failing registry entry is not replaced by another tool.
 */
#include "system_info.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr char UnavailableText[] = "System Information Is Unavailable At This Time";

bool StartCommandLine(ProgramLauncher& launcher, const QString& commandLine) {
  // Splits at spaces outside double quotes: "/opt/my tools/info" -a, quoted like this, gives one
  // program and the argument -a.
  QStringList words = QProcess::splitCommand(commandLine);
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  return launcher.Start(program, words);
}

// The registry's own entries; none when neither names a tool (always so on this platform).
std::optional<bool> StartFromRegistry(SystemInfoServices& services) {
  std::string value;
  if (services.registry.GetKeyValue(RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", value)) {
    return StartCommandLine(services.launcher, QString::fromStdString(value));
  }
  if (services.registry.GetKeyValue(RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                                    value)) {
    // This entry holds a folder rather than a command line, so the program name is appended. A
    // missing file counts as a failure, not as an absent entry.
    const QString program = QString::fromStdString(value) + "/MSINFO32.EXE";
    return QFileInfo::exists(program) && services.launcher.Start(program, {});
  }
  return std::nullopt;
}

bool StartFromPath(SystemInfoServices& services) {
  const std::optional<QString> program = FindSystemInfoProgram(services.pathVariable);
  return program && services.launcher.Start(*program, {});
}

}  // namespace

bool NoRegistry::GetKeyValue(RegistryRoot, const std::string&, const std::string&,
                             std::string& keyVal) {
  keyVal.clear();
  return false;
}

bool QtProgramLauncher::Start(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

std::optional<QString> FindSystemInfoProgram(const QString& pathVariable) {
  const QStringList folders = pathVariable.split(':', Qt::SkipEmptyParts);
  // Given an empty list, findExecutable would search the process's own PATH instead of nothing.
  if (folders.isEmpty()) return std::nullopt;
  // Names form the outer loop, so an earlier name in the last folder wins over a later name in the
  // first.
  for (const QString& name : SystemInfoPrograms) {
    const QString found = QStandardPaths::findExecutable(name, folders);
    if (!found.isEmpty()) return found;
  }
  return std::nullopt;
}

void StartSysInfo(SystemInfoServices& services) {
  const std::optional<bool> fromRegistry = StartFromRegistry(services);
  // Tests whether there is an answer, not whether it is true; a held false goes straight to the
  // message.
  const bool started = fromRegistry ? *fromRegistry : StartFromPath(services);
  if (!started) services.messages.Show(UnavailableText, "Kestrava", MessageIcon::Information);
}
