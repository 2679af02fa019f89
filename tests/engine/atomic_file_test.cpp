#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "file_size_limit.h"

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "kestrava-atomic-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    m_path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  std::string Path(const std::string& name) const { return (m_path / name).string(); }
  // Every name in the folder, so that a left-over temporary file shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path m_path;
};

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
  std::function<std::string(const Folder&)> target;  // the path to write
  std::string reason;
  bool diskFull = false;  // files cannot grow beyond 4096 bytes during the write
};

class FailedWrite : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedWrite, LeavesTheOldFileAndNoTemporaryAndSaysWhy) {
  Folder folder;
  Put(folder.Path("out.csv"), Good);
  const std::string target = GetParam().target(folder);
  std::string reason;
  {
    const FileSizeLimit limit(GetParam().diskFull ? 4096 : RLIM_INFINITY);
    EXPECT_FALSE(WriteFileAtomically(target, Long, &reason));
  }
  EXPECT_EQ(reason, GetParam().reason);
  EXPECT_EQ(Contents(folder.Path("out.csv")), Good);
  for (const auto& name : folder.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailedWrite,
    ::testing::Values(
        FailureCase{"DiskFullWhileWriting", [](const Folder& f) { return f.Path("out.csv"); },
                    "File too large", true},
        FailureCase{"MissingFolder", [](const Folder& f) { return f.Path("missing/out.csv"); },
                    "No such file or directory"},
        FailureCase{"FolderUnderTheName",
                    [](const Folder& f) {
                      fs::create_directory(f.Path("sub"));
                      Put(f.Path("sub/x"), "x");
                      return f.Path("sub");
                    },
                    "Is a directory"},
        FailureCase{"DeviceThatIsFull", [](const Folder&) { return std::string("/dev/full"); },
                    "No space left on device"}),
    [](const auto& info) { return info.param.name; });

TEST(WriteFileAtomically, ReplacesTheFileKeepingItsModeAndWritesThroughALink) {
  Folder folder;
  const std::string file = folder.Path("out.csv");
  Put(file, Good);
  ::chmod(file.c_str(), 0640);
  fs::create_symlink(file, folder.Path("link.csv"));
  std::string reason;
  ASSERT_TRUE(WriteFileAtomically(folder.Path("link.csv"), Long, &reason)) << reason;
  EXPECT_EQ(Contents(file), Long);
  EXPECT_TRUE(fs::is_symlink(folder.Path("link.csv")));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.csv", "out.csv"}));

  ASSERT_TRUE(WriteFileAtomically(folder.Path("new.csv"), "new", &reason)) << reason;
  EXPECT_EQ(Contents(folder.Path("new.csv")), "new");
  EXPECT_TRUE(WriteFileAtomically("/dev/null", Long, &reason)) << reason;
}

}  // namespace
