#pragma once
// The System Info command of the about box: the registry entries that name the system's
// information tool, then the tools this platform offers on PATH, else a message.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "message_boxes.h"

enum class RegistryRoot { LocalMachine };

// One registry value as text. This platform has no registry, so NoRegistry reads nothing.
class Registry {
 public:
  virtual ~Registry() = default;
  // True when the value was read into keyVal; false, with keyVal emptied, otherwise.
  virtual bool GetKeyValue(RegistryRoot keyRoot, const std::string& keyName,
                           const std::string& subKeyRef, std::string& keyVal) = 0;
};

class NoRegistry : public Registry {
 public:
  bool GetKeyValue(RegistryRoot keyRoot, const std::string& keyName, const std::string& subKeyRef,
                   std::string& keyVal) override;
};

// Starts another program in its own normal window and does not wait for it.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // False when the program could not be started.
  virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

class QtProgramLauncher : public ProgramLauncher {
 public:
  bool Start(const QString& program, const QStringList& arguments) override;
};

// The system-information programs looked for on PATH, in this order.
inline const QStringList SystemInfoPrograms{"hardinfo", "gnome-system-monitor", "kinfocenter"};

// The first of SystemInfoPrograms found as an executable in the ':'-separated folders of
// pathVariable, as its full path.
std::optional<QString> FindSystemInfoProgram(const QString& pathVariable);

struct SystemInfoServices {
  Registry& registry;
  ProgramLauncher& launcher;
  MessageBoxes& messages;
  QString pathVariable;  // the PATH to search
};

// Starts the system-information tool or shows "System Information Is Unavailable At This Time"
// titled "Kestrava". A tool named by the registry that fails to start ends with that message.
void StartSysInfo(SystemInfoServices& services);
