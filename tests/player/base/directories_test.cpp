/*
 * Checks how SetUpDirectories picks the temporary directory and its drive number from TEMP and
 * TMP, and how it falls back to TEMP under the program's own directory. The fixture maps DOS
 * drives onto scratch folders, RunWith swaps the process environment around a single call, and the
 * tests then read the global results. The last test runs the real mrq binary instead and looks for
 * the created folder on the host disk.
 */
#include "player/base/directories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

// Runs SetUpDirectories with exactly the given environment strings, drives C,
// D and E mapped onto folders of a scratch folder, and the current directory
// C:\WORK.
class DirectoriesTest : public ::testing::Test {
 protected:
  // The folders and the drive table come before StartDosFiles, and the directory change comes last
  // because C:\WORK must exist by then.
  void SetUp() override {
    for (const char* folder : {"c", "c/WORK", "d", "d/A", "e", "e/B", "c/TMP"}) {
      std::filesystem::create_directories(scratch.File(folder));
    }
    MutableMachine().drives = {{'C', scratch.File("c")}, {'D', scratch.File("d")}, {'E', scratch.File("e")}};
    StartDosFiles();
    ASSERT_EQ(DosChangeDirectory("C:\\WORK"), DosOk);
  }

  void TearDown() override { MutableMachine().drives = {{'C', "/"}}; StartDosFiles(); }

  // Takes the strings by value because environ needs writable char pointers. The array must end in
  // a null pointer, and the old environ is put back before the strings and pointers die at the end
  // of the method.
  void RunWith(std::vector<std::string> strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    char** saved = environ;
    environ = pointers.data();
    SetUpDirectories();
    environ = saved;
  }

  ScratchFolder scratch;
};

TEST_F(DirectoriesTest, TemporaryDirectoryFromTheEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    std::string temp;
    uint8_t drive;
  };
  // Whichever of TEMP and TMP stands later in the environment wins, not a fixed name. Drives count
  // from A = 1, so E:\B gives 5.
  const Case cases[] = {
      {{"TEMP=C:\\TMP"}, "C:\\TMP\\", 3},
      {{"TEMP=D:\\A", "TMP=E:\\B"}, "E:\\B\\", 5},
      {{"TMP=E:\\B", "TEMP=D:\\A"}, "D:\\A\\", 4},
      {{"PATH=C:\\", "TEMP = C:\\T MP"}, "C:\\TMP\\", 3},  // blanks removed from name and value
      {{"TEMP=d:\\a\\"}, "d:\\a\\", 4},                     // lower-case drive, existing backslash
  };
  for (const Case& c : cases) {
    RunWith(c.environment);
    EXPECT_EQ(TempDirectory, c.temp) << c.environment.back();
    EXPECT_EQ(TempDrive, c.drive) << c.environment.back();
    EXPECT_EQ(DosCurrentDirectory(), "C:\\WORK") << "the start directory is current again";
    EXPECT_EQ(StartDirectory, "C:\\WORK");
  }
}

TEST_F(DirectoriesTest, FallsBackToTempBesideTheProgram) {
  const std::vector<std::vector<std::string>> environments = {
      {},                      // no TEMP or TMP
      {"temp=C:\\TMP"},        // the names are case-sensitive
      {"TEMP=C:\\MISSING"},    // a directory that is not there
      {"TEMP="},               // empty
      {"NOEQUALSSIGN"},
  };
  for (const auto& environment : environments) {
    RunWith(environment);
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(ProgramDirectory.empty());
    EXPECT_EQ(ProgramDirectory.back(), '\\');
    EXPECT_EQ(TempDirectory, ProgramDirectory + "TEMP\\");
    EXPECT_EQ(DosCurrentDirectory(), "C:\\WORK");
  }
}

TEST(EnsureTrailingBackslash, AppendsOnlyWhenMissing) {
  std::string directory = "C:\\A";
  EnsureTrailingBackslash(directory);
  EXPECT_EQ(directory, "C:\\A\\");
  EnsureTrailingBackslash(directory);
  EXPECT_EQ(directory, "C:\\A\\");
  std::string empty;
  EnsureTrailingBackslash(empty);
  EXPECT_EQ(empty, "\\");
}

// The player started as C:\SHOW\MRQ without TEMP or TMP: its temporary
// directory C:\SHOW\TEMP\ is created.
TEST(ProgramDirectory, TempFolderIsCreatedBesideTheProgram) {
  ScratchFolder drive;
  std::filesystem::create_directories(drive.File("SHOW"));
  std::filesystem::copy_file(std::string(MRQ_BIN_DIR) + "/mrq", drive.File("SHOW/MRQ"));
  std::filesystem::permissions(drive.File("SHOW/MRQ"), std::filesystem::perms::owner_all);
  // An empty TEMP leads to the fallback just as a missing one does. The /m run only reports
  // memory, yet the folder must exist after it.
  ProgramRun run = RunProgram(drive.File("SHOW/MRQ"), {"/m"},
                              {{"MRQ_DRIVE_C", drive.path()}, {"TEMP", ""}, {"TMP", ""}}, drive.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(drive.File("SHOW/TEMP")));
}

}  // namespace
