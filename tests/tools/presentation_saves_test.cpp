// mrqtool make's writes end to end: what it keeps of a presentation that is
// there (mode, owner, links), a read-only file, a file-size limit, names the
// user gives, and a show made in a folder that moves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// A 2 x 2 uncompressed 24-bit BMP, which the player loads (in greys: make
// would prepare it without --no-prepare).
std::string SmallBmp() {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  std::string info = le(40, 4) + le(2, 4) + le(2, 4) + le(1, 2) + le(24, 2) + std::string(24, '\0');
  return "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) + info + std::string(16, '\x40');
}

class MakeSave : public ::testing::Test {
 protected:
  void SetUp() override { WriteHostFile(folder.File("A.BMP"), SmallBmp()); }

  ProgramRun Make(const std::string& presentation, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"make", presentation, "--no-prepare"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("A.BMP");
    return RunProgram("mrqtool", args, {}, folder.path());
  }
  // What make writes for the one slide A.BMP.
  std::string Made() {
    if (made.empty()) {
      EXPECT_EQ(RunProgram("mrqtool", {"make", "REF.MRQ", "--no-prepare", "A.BMP"}, {}, folder.path()).exitCode, 0);
      made = ReadHostFile(folder.File("REF.MRQ"));
      unlink(folder.File("REF.MRQ").c_str());
    }
    return made;
  }
  ScratchFolder folder;
  std::string made;
  const std::string old = std::string(178, 'o');  // two records of an older show
};

TEST_F(MakeSave, ModeOwnerAndLinksOfTheFileAreKept) {
  const std::string file = folder.File("M.MRQ");
  for (mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    WriteHostFile(file, old);
    chmod(file.c_str(), mode);
    ProgramRun run = Make("M.MRQ");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(file), Made());
    EXPECT_EQ(Status(file).st_mode & 07777, mode);
    EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"A.BMP", "M.MRQ"}));
  }
  // A symbolic link stays a link; its target gets the slides.
  mkdir(folder.File("real").c_str(), 0755);
  WriteHostFile(folder.File("real/S.MRQ"), old);
  ASSERT_EQ(symlink("real/S.MRQ", folder.File("LINK.MRQ").c_str()), 0);
  ProgramRun run = Make("LINK.MRQ");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(S_ISLNK(Status(folder.File("LINK.MRQ"), true).st_mode));
  EXPECT_EQ(ReadHostFile(folder.File("real/S.MRQ")), Made());
  EXPECT_EQ(Entries(folder.File("real")), std::set<std::string>{"S.MRQ"});
  // Every hard link sees them.
  WriteHostFile(file, old);
  ASSERT_EQ(link(file.c_str(), folder.File("HARD.MRQ").c_str()), 0);
  run = Make("M.MRQ");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(folder.File("HARD.MRQ")), Made());
  EXPECT_EQ(Status(file).st_ino, Status(folder.File("HARD.MRQ")).st_ino);
  // Root writes a file of nobody's: it stays nobody's.
  if (geteuid() == 0) {
    WriteHostFile(file, old);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    run = Make("M.MRQ");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Status(file).st_uid, 65534u);
    EXPECT_EQ(Status(file).st_gid, 65534u);
  }
}

TEST_F(MakeSave, ReadOnlyFileNeedsForce) {
  const std::string file = folder.File("M.MRQ");
  WriteHostFile(file, old);
  chmod(file.c_str(), 0444);
  ProgramRun run = Make("M.MRQ");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "mrqtool: cannot write M.MRQ: it is read-only (--force replaces it)\n");
  EXPECT_EQ(ReadHostFile(file), old);
  run = Make("M.MRQ", {"--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(file), Made());
  EXPECT_EQ(Status(file).st_mode & 07777, 0444u);
}

// What is not a regular file is refused before anything is written.
TEST_F(MakeSave, DevicesAndFifosAreRefused) {
  ASSERT_EQ(mkfifo(folder.File("F.MRQ").c_str(), 0644), 0);
  for (const std::string& target : {folder.File("F.MRQ"), std::string("/dev/null")}) {
    ProgramRun run = Make(target);
    EXPECT_EQ(run.exitCode, 2) << target;
    EXPECT_EQ(run.err, "mrqtool: " + target + ": not a regular file\n");
  }
  EXPECT_TRUE(S_ISFIFO(Status(folder.File("F.MRQ")).st_mode));
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"A.BMP", "F.MRQ"}));
}

// Under a file-size limit smaller than the presentation make is not killed:
// it fails with one line and leaves the older file and nothing else.
TEST_F(MakeSave, FileSizeLimitFailsTheWriteAndKeepsTheFile) {
  if (!HostFileExists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit";
  WriteHostFile(folder.File("M.MRQ"), old);
  std::vector<std::string> args{"--fsize=1000", std::string(MRQ_BIN_DIR) + "/mrqtool", "make", "M.MRQ", "--no-prepare"};
  for (int i = 0; i < 30; ++i) args.push_back("A.BMP");
  ProgramRun run = RunProgram("/usr/bin/prlimit", args, {}, folder.path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "mrqtool: cannot write M.MRQ: File too large\n");
  EXPECT_EQ(ReadHostFile(folder.File("M.MRQ")), old);
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"A.BMP", "M.MRQ"}));
}

// The presentation is the file of the name given, whatever its characters.
TEST_F(MakeSave, TheNameGivenIsTheFileWritten) {
  for (const char* name : {"Ελληνικά.mrq", "Přehled.mrq", "a b.mrq"}) {
    ProgramRun run = Make(name);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(folder.File(name)), Made()) << name;
  }
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"A.BMP", "Ελληνικά.mrq", "Přehled.mrq", "a b.mrq"}));
}

// A show whose pictures lie in its folder and below keeps playing when the
// folder moves: the records name the pictures from the show's folder.
TEST_F(MakeSave, ShowMadeInItsFolderPlaysAfterTheFolderMoved) {
  const std::string show = folder.File("drive/show");
  std::filesystem::create_directories(show + "/pics");
  WriteHostFile(show + "/TOP.BMP", SmallBmp());
  WriteHostFile(show + "/pics/IN.BMP", SmallBmp());
  const std::map<std::string, std::string> drive{{"MRQ_DRIVE_C", folder.File("drive")}};
  ProgramRun run = RunProgram("mrqtool", {"make", "SHOW.MRQ", "--no-prepare", "./TOP.BMP:time=0", "pics/IN.BMP:time=0"}, drive, show);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(RunProgram("mrqtool", {"list", "SHOW.MRQ"}, drive, show).out,
            "1\tTOP.BMP\t*\t1 Bez efektu\t0\t1 Bez efektu\t\n"
            "2\tIN.BMP\t*\t1 Bez efektu\t0\t1 Bez efektu\tpics\\\n");
  // Moved to another folder of the drive, and played from there.
  std::filesystem::rename(show, folder.File("drive/moved"));
  const std::string moved = folder.File("drive/moved");
  ProgramRun play = RunProgram("mrq", {"SHOW.MRQ"}, {{"MRQ_DRIVE_C", folder.File("drive")}, {"MRQ_CLOCK", "virtual"}},
                               moved);
  EXPECT_EQ(play.exitCode, 0) << play.err;
  EXPECT_EQ(play.err.find("skipped"), std::string::npos) << play.err;
}

}  // namespace
