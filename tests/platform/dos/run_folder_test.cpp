#include "platform/dos/run_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "tests/test_support.h"

namespace {

class RunFolder : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TEMP");
    unsetenv("TMP");
    MutableMachine().drives = {{'C', "/"}};
    MutableMachine().privateTemp = RealPath(scratch.path());
    chmod(scratch.path().c_str(), 0700);
    StartDosFiles();
  }
  void TearDown() override {
    MutableMachine().privateTemp.clear();
    StartRunFolder();  // removes this run's folder, makes none
    unsetenv("TEMP");
    MutableMachine().drives = {{'C', "/"}};
  }
  static std::string RealPath(const std::string& path) { return std::filesystem::canonical(path).string(); }
  std::vector<std::string> Runs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("run-", 0) == 0) names.push_back(name);
    }
    return names;
  }
  ScratchFolder scratch;
};

// Each start makes a private folder of its own, reached through T: and
// named in TEMP; the folders of ended runs go, those of live ones stay.
TEST_F(RunFolder, EachRunHasAFolderOfItsOwnAndLeftoversOfEndedRunsGo) {
  std::filesystem::create_directory(scratch.File("run-ended"));
  WriteHostFile(scratch.File("run-ended/picture.tmp"), "left by a killed run");
  std::filesystem::create_directory(scratch.File("run-live"));
  int live = open(scratch.File("run-live").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);  // as a run that is still going holds it
  StartRunFolder();
  EXPECT_FALSE(std::filesystem::exists(scratch.File("run-ended")));
  EXPECT_TRUE(std::filesystem::exists(scratch.File("run-live")));
  ASSERT_NE(std::getenv("TEMP"), nullptr);
  EXPECT_STREQ(std::getenv("TEMP"), "T:\\");
  std::string folder = HostPath("T:\\");
  EXPECT_EQ(folder.rfind(RealPath(scratch.path()) + "/run-", 0), 0u) << folder;
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(Runs().size(), 2u);
  DosHandle handle;
  ASSERT_EQ(DosCreate("T:\\picture.tmp", &handle, true), DosOk);
  DosClose(handle);
  close(live);
  // A second start (a new run) clears the one whose lock has gone, and the
  // end of this one removes its own with its files.
  StartRunFolder();
  EXPECT_FALSE(std::filesystem::exists(scratch.File("run-live")));
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the earlier folder of this process";
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(RunFolder, NothingIsMadeWhenTempOrTmpIsSet) {
  for (const char* name : {"TEMP", "TMP"}) {
    setenv(name, "C:\\MINE", 1);
    StartRunFolder();
    EXPECT_TRUE(Runs().empty()) << name;
    EXPECT_EQ(Machine().drives.count('T'), 0u) << name;
    unsetenv(name);
  }
}

TEST_F(RunFolder, AFolderOfAnotherUserEndsTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  ASSERT_EQ(chown(scratch.path().c_str(), 65534, 65534), 0);
  EXPECT_EXIT(StartRunFolder(), testing::ExitedWithCode(2), "belongs to .*uid 65534.*set TEMP");
  ASSERT_EQ(chown(scratch.path().c_str(), 0, 0), 0);
  // One open to others is made private first.
  chmod(scratch.path().c_str(), 0755);
  StartRunFolder();
  struct stat info;
  ASSERT_EQ(stat(scratch.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
