/*
 * Checks what a program sees of its process: parameters, its own path in drive form, the
 * environment strings and the steps run at exit. Parameters and path are process-wide state set by
 * StartDosProcess, so a test first changes the drive table or argv and then calls it again. The
 * exit tests run in child processes because DosExit ends the caller.
 */
#include "platform/dos/dos_process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

std::string ExePath() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length; a failure
  // gives -1 and ends as an empty string.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

class DosProcess : public testing::Test {
 protected:
  void SetUp() override { savedDrives = Machine().drives; }
  void TearDown() override {
    // The drives go back first, because StartDosProcess works out the program path from the drive
    // table in force.
    MutableMachine().drives = savedDrives;
    char name[] = "platform_tests";
    char* argv[] = {name};
    StartDosProcess(1, argv);
  }
  std::map<char, std::string> savedDrives;
};

TEST_F(DosProcess, ParametersAreKeptInKamenicky) {
  char a0[] = "mrq", a1[] = "prez1.mrq", a2[] = "c", a3[] = "Obrázky";
  char* argv[] = {a0, a1, a2, a3};
  StartDosProcess(4, argv);
  EXPECT_EQ(ParamCount(), 3);
  EXPECT_EQ(ParamStr(1), "prez1.mrq");
  EXPECT_EQ(ParamStr(2), "c");
  EXPECT_EQ(ParamStr(3), "Obr\xA0zky");
  EXPECT_EQ(ParamStr(4), "");
  EXPECT_EQ(ParamStr(-1), "");
  EXPECT_EQ(ParamStr(0), ProgramPath());
  // The count decides, not the array: the three old parameters are still in argv but must no
  // longer be seen.
  StartDosProcess(1, argv);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(1), "");
}

TEST_F(DosProcess, ProgramPathIsTheRunningProgramInDosForm) {
  MutableMachine().drives = {{'C', "/"}};
  char a0[] = "whatever-argv0-says";
  char* argv[] = {a0};
  StartDosProcess(1, argv);
  std::string expected = "C:" + ExePath();
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(ProgramPath(), expected);
  EXPECT_EQ(HostPath(ProgramPath()), ExePath());
}

TEST_F(DosProcess, ProgramOutsideEveryDriveGetsADriveOfItsOwn) {
  ScratchFolder scratch;
  // Neither folder holds the test program and Z is taken, so the search down from Z ends at Y. The
  // program's own folder becomes the root of Y, which leaves no second backslash in the path.
  MutableMachine().drives = {{'C', scratch.path()}, {'Z', scratch.path()}};
  char a0[] = "mrq";
  char* argv[] = {a0};
  StartDosProcess(1, argv);
  std::string path = ProgramPath();
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.substr(0, 3), "Y:\\");  // the last free letter
  EXPECT_EQ(path.find('\\', 3), std::string::npos);
  EXPECT_EQ(HostPath(path), ExePath());
}

TEST_F(DosProcess, EnvironmentStringsInHostOrder) {
  setenv("MRQ_TEST_ENTRY", "C:\\Příliš", 1);
  std::vector<std::string> strings = EnvironmentStrings();
  // Counted after setenv, which may move the environ array.
  size_t count = 0;
  while (environ[count] != nullptr) ++count;
  ASSERT_EQ(strings.size(), count);
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    std::string host = environ[i];
    if (host.rfind("MRQ_TEST_ENTRY=", 0) == 0) {
      EXPECT_EQ(strings[i], "MRQ_TEST_ENTRY=C:\\P\xA9\xA1li\xA8");
      found = true;
    } else if (host.find_first_of("\x80\xFF") == std::string::npos) {
      EXPECT_EQ(strings[i], host);
    }
  }
  EXPECT_TRUE(found);
  unsetenv("MRQ_TEST_ENTRY");
}

void FirstStep() { std::fputs("first\n", stderr); }
void SecondStep() { std::fputs("second\n", stderr); }
void StepThatExitsAgain() {
  std::fputs("again\n", stderr);
  // Called from inside the exit that began with code 3; the remaining steps still run and 9
  // becomes the exit code.
  DosExit(9);
}

TEST(DosProcessDeathTest, ExitRunsTheStepsInReverseOrder) {
  EXPECT_EXIT(
      {
        AtDosExit(FirstStep);
        AtDosExit(SecondStep);
        DosExit(3);
      },
      testing::ExitedWithCode(3), "second\nfirst\n");
  // A step that ends the program itself does not run twice; the rest still run.
  EXPECT_EXIT(
      {
        AtDosExit(FirstStep);
        AtDosExit(StepThatExitsAgain);
        DosExit(3);
      },
      testing::ExitedWithCode(9), "again\nfirst\n");
}

}  // namespace
