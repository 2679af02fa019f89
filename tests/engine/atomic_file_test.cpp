#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "file_size_limit.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const std::string Good = "the good file that was there\n";
const std::string Long(100000, 'x');

struct FailureCase {
  std::string name;
  std::function<std::string(const TempDir&)> target;  // the path to write
  std::string reason;
  bool diskFull = false;  // files cannot grow beyond 4096 bytes during the write
};

class FailedWrite : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedWrite, LeavesTheOldFileAndNoTemporaryAndSaysWhy) {
  TempDir folder;
  Put(folder.File("out.csv"), Good);
  const std::string target = GetParam().target(folder);
  std::string reason;
  {
    const FileSizeLimit limit(GetParam().diskFull ? 4096 : RLIM_INFINITY);
    EXPECT_FALSE(WriteFileAtomically(target, Long, &reason));
  }
  EXPECT_EQ(reason, GetParam().reason);
  EXPECT_EQ(Contents(folder.File("out.csv")), Good);
  for (const auto& name : folder.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailedWrite,
    ::testing::Values(
        FailureCase{"DiskFullWhileWriting", [](const TempDir& f) { return f.File("out.csv"); },
                    "File too large", true},
        FailureCase{"MissingFolder", [](const TempDir& f) { return f.File("missing/out.csv"); },
                    "No such file or directory"},
        FailureCase{"FolderUnderTheName",
                    [](const TempDir& f) {
                      fs::create_directory(f.File("sub"));
                      Put(f.File("sub/x"), "x");
                      return f.File("sub");
                    },
                    "Is a directory"},
        FailureCase{"DeviceThatIsFull", [](const TempDir&) { return std::string("/dev/full"); },
                    "No space left on device"}),
    [](const auto& info) { return info.param.name; });

TEST(WriteFileAtomically, ReplacesTheFileKeepingItsModeAndWritesThroughALink) {
  TempDir folder;
  const std::string file = folder.File("out.csv");
  Put(file, Good);
  ::chmod(file.c_str(), 0640);
  fs::create_symlink(file, folder.File("link.csv"));
  std::string reason;
  ASSERT_TRUE(WriteFileAtomically(folder.File("link.csv"), Long, &reason)) << reason;
  EXPECT_EQ(Contents(file), Long);
  EXPECT_TRUE(fs::is_symlink(folder.File("link.csv")));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.csv", "out.csv"}));

  ASSERT_TRUE(WriteFileAtomically(folder.File("new.csv"), "new", &reason)) << reason;
  EXPECT_EQ(Contents(folder.File("new.csv")), "new");
  EXPECT_TRUE(WriteFileAtomically("/dev/null", Long, &reason)) << reason;
}

}  // namespace
