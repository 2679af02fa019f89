/*
 * Runs StartSysInfo with a recording launcher and recording message boxes, so no real program
 * starts and no box opens. A test puts program files into a temporary folder on the search path,
 * fills or omits the registry, calls Run, and then reads what was started and what was shown.
 * Together the cases fix the order: a registry entry goes before the tools on the path, and the
 * message comes when nothing starts. Recorded messages pile up within a test, so one that runs
 * twice clears them in between.
 */
#include "system_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <utility>

#include "fake_platform.h"

namespace {

using ui_fakes::RecordingLauncher;
using ui_fakes::RecordingMessageBoxes;

// Holds the values it is given, as a machine with the registry would.
class MapRegistry : public Registry {
 public:
  // A miss empties keyVal as well as returning false, so no text from an earlier lookup stays in
  // it.
  bool GetKeyValue(RegistryRoot, const std::string& keyName, const std::string& subKeyRef,
                   std::string& keyVal) override {
    const auto found = values.find({keyName, subKeyRef});
    keyVal = found == values.end() ? "" : found->second;
    return found != values.end();
  }
  std::map<std::pair<std::string, std::string>, std::string> values;
};

const std::pair<std::string, std::string> MsinfoPath{"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                                                     "PATH"};
const std::pair<std::string, std::string> MsinfoFolder{"SOFTWARE\\Microsoft\\Shared Tools Location",
                                                       "MSINFO"};

class SystemInfo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bin.isValid()); }

  // The owner's execute bit makes the file count as a program; its content is never run here. A
  // failed ASSERT leaves only this helper, and the test itself goes on.
  void AddProgram(const QString& name) {
    QFile file(bin.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  void Run(Registry& registry) {
    // The first folder of the path does not exist, so the search has to get past it to reach bin.
    SystemInfoServices services{registry, launcher, messages, "/nonexistent:" + bin.path()};
    StartSysInfo(services);
  }

  void ExpectUnavailable() {
    // Exactly one box is required, and the ASSERT stops before shown[0] is read from an empty
    // list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "System Information Is Unavailable At This Time");
    EXPECT_EQ(messages.shown[0].title, "Kestrava");
  }

  QTemporaryDir bin;
  RecordingLauncher launcher;
  RecordingMessageBoxes messages;
};

TEST_F(SystemInfo, NoRegistryReadsNothing) {
  NoRegistry registry;
  // Starts non-empty, so the check below proves that the failed lookup cleared it.
  std::string value = "left over";
  EXPECT_FALSE(
      registry.GetKeyValue(RegistryRoot::LocalMachine, MsinfoPath.first, MsinfoPath.second, value));
  EXPECT_EQ(value, "");
}

TEST_F(SystemInfo, WithoutRegistryTheFirstToolOnPathStarts) {
  AddProgram("kinfocenter");
  AddProgram("gnome-system-monitor");
  // The name must match whole: this file does not stand for hardinfo. The expected tool was also
  // added after kinfocenter, so the order of creation does not decide.
  AddProgram("hardinfo.txt");
  NoRegistry registry;
  Run(registry);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], QStringList{bin.filePath("gnome-system-monitor")});
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SystemInfo, UnavailableWithoutAToolOrWhenItFailsToStart) {
  NoRegistry registry;
  Run(registry);
  EXPECT_TRUE(launcher.started.empty());
  ExpectUnavailable();

  messages.shown.clear();
  AddProgram("hardinfo");
  launcher.failing = {bin.filePath("hardinfo")};
  Run(registry);
  // The launcher records a failed start too: the one entry is the attempt on hardinfo.
  EXPECT_EQ(launcher.started.size(), 1u);
  ExpectUnavailable();
}

TEST_F(SystemInfo, RegistryCommandLineRunsFirst) {
  AddProgram("hardinfo");
  MapRegistry registry;
  // The value is a whole command line: it is split at the space into the program and one argument,
  // as the expected list shows.
  registry.values[MsinfoPath] = "/opt/info/msinfo32 /report";
  Run(registry);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], (QStringList{"/opt/info/msinfo32", "/report"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SystemInfo, RegistryProgramThatFailsEndsWithTheMessage) {
  AddProgram("hardinfo");
  MapRegistry registry;
  registry.values[MsinfoPath] = "/opt/info/msinfo32";
  launcher.failing = {"/opt/info/msinfo32"};
  Run(registry);
  EXPECT_EQ(launcher.started.size(), 1u) << "no other tool is tried";
  ExpectUnavailable();
}

TEST_F(SystemInfo, RegistryFolderMustHoldTheProgram) {
  MapRegistry registry;
  // This value names only a folder. While bin is empty neither it nor the path yields a program;
  // once MSINFO32.EXE is there, the same value leads to its full path.
  registry.values[MsinfoFolder] = bin.path().toStdString();
  Run(registry);
  EXPECT_TRUE(launcher.started.empty());
  ExpectUnavailable();

  messages.shown.clear();
  AddProgram("MSINFO32.EXE");
  Run(registry);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], QStringList{bin.filePath("MSINFO32.EXE")});
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
