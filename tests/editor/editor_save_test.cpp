// mrqedit's saves end to end: what a save keeps of the file (mode, owner,
// links), links planted beside it, read-only files, a file-size limit, a
// file changed by someone else, two editors on one file, names.
#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/editor_fixture.h"

extern char** environ;

namespace {

constexpr size_t MarkedAt = 13;

// Slide 1's mark off, F2, Esc: the saved file is the original with that mark off.
constexpr const char* UnmarkAndSave = "0.5 key Right\n0.8 key Enter\n1.1 key F2\n1.5 key Esc\n";

class EditorSave : public EditorRun {
 protected:
  std::string Unmarked() const {
    std::string expected = original;
    expected[MarkedAt] = 0;
    return expected;
  }
  // The scratch folder's names besides the presentation's fixtures.
  std::set<std::string> Leftovers() const {
    std::set<std::string> names = Entries(scratch.path());
    for (const char* fixture : {"pics", "temp", "edit.script", "PREZ.MRQ"}) names.erase(fixture);
    return names;
  }
};

TEST_F(EditorSave, ModeOwnerAndLinksOfTheFileAreKept) {
  for (mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    WriteHostFile(Presentation(), original);
    chmod(Presentation().c_str(), mode);
    ProgramRun run = Edit(UnmarkAndSave);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(Presentation()), Unmarked());
    EXPECT_EQ(Status(Presentation()).st_mode & 07777, mode);
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
  }

  // A symbolic link stays a link, and its target gets the edits.
  mkdir(scratch.File("real").c_str(), 0755);
  WriteHostFile(scratch.File("real/S.MRQ"), original);
  chmod(scratch.File("real/S.MRQ").c_str(), 0640);
  ASSERT_EQ(symlink("real/S.MRQ", scratch.File("LINK.MRQ").c_str()), 0);
  ProgramRun run = Edit(UnmarkAndSave, {"LINK.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(S_ISLNK(Status(scratch.File("LINK.MRQ"), true).st_mode));
  EXPECT_EQ(ReadHostFile(scratch.File("real/S.MRQ")), Unmarked());
  EXPECT_EQ(Status(scratch.File("real/S.MRQ")).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(scratch.File("real")), std::set<std::string>{"S.MRQ"});

  // Every hard link sees the edits.
  WriteHostFile(Presentation(), original);
  ASSERT_EQ(link(Presentation().c_str(), scratch.File("HARD.MRQ").c_str()), 0);
  run = Edit(UnmarkAndSave);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(scratch.File("HARD.MRQ")), Unmarked());
  EXPECT_EQ(Status(Presentation()).st_ino, Status(scratch.File("HARD.MRQ")).st_ino);
  unlink(scratch.File("HARD.MRQ").c_str());

  // Root saves a file of nobody's: it stays nobody's.
  if (geteuid() == 0) {
    WriteHostFile(Presentation(), original);
    ASSERT_EQ(chown(Presentation().c_str(), 65534, 65534), 0);
    run = Edit(UnmarkAndSave);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(Presentation()), Unmarked());
    EXPECT_EQ(Status(Presentation()).st_uid, 65534u);
    EXPECT_EQ(Status(Presentation()).st_gid, 65534u);
  }
}

// Links planted at the names a save once used (NAME.NEW) and at the recovery
// file's name are never written through.
TEST_F(EditorSave, PlantedLinksAreNotFollowed) {
  WriteHostFile(scratch.File("victim.txt"), "precious");
  ASSERT_EQ(symlink("victim.txt", scratch.File("PREZ.MRQ.NEW").c_str()), 0);
  ProgramRun run = Edit(UnmarkAndSave);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(scratch.File("victim.txt")), "precious");
  EXPECT_EQ(ReadHostFile(Presentation()), Unmarked());
  EXPECT_TRUE(S_ISREG(Status(Presentation(), true).st_mode));

  // The recovery file: a link to a file not there yet is replaced, and the
  // file it names is not made.
  WriteHostFile(Presentation(), original);
  ASSERT_EQ(symlink("planted.txt", scratch.File("PREZ.MRQ.REC").c_str()), 0);
  run = Edit("0.5 key Right\n0.8 key Enter\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(HostFileExists(scratch.File("planted.txt")));
  EXPECT_TRUE(S_ISREG(Status(scratch.File("PREZ.MRQ.REC"), true).st_mode));
  EXPECT_EQ(ReadHostFile(scratch.File("PREZ.MRQ.REC")), Unmarked());
  EXPECT_EQ(ReadHostFile(Presentation()), original);
}

TEST_F(EditorSave, ReadOnlyFileIsReplacedOnlyWhenAsked) {
  chmod(Presentation().c_str(), 0444);
  // F2 asks; "Zpět" keeps the file; the end's "Neukládat" too.
  ProgramRun run = Edit("0.5 key Right\n0.8 key Enter\n1.1 key F2\n1.6 snapshot @read_only_file\n"
                        "1.9 key Alt+z\n2.2 key Esc\n2.6 key Alt+n\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  ExpectGolden("read_only_file");
  // "Přepsat" replaces it; it stays read-only.
  run = Edit("0.5 key Right\n0.8 key Enter\n1.1 key F2\n1.6 key Alt+p\n2.0 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), Unmarked());
  EXPECT_EQ(Status(Presentation()).st_mode & 07777, 0444u);
}

// Under a file-size limit smaller than the presentation the editor is not
// killed: the save is refused with the file as it was, and at a closed
// window the recovery file that cannot be written is reported.
TEST_F(EditorSave, FileSizeLimitRefusesTheSaveAndKeepsTheFile) {
  if (!HostFileExists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit";
  // 30 slides, 2670 bytes, over a limit of 1000 bytes (which stderr's file
  // has too, so the lines must fit in it).
  std::string large;
  for (int i = 0; i < 10; ++i) large += original;
  WriteHostFile(Presentation(), large);
  wrapper = {"/usr/bin/prlimit", "--fsize=1000"};
  // The failed save's message, then the end's question: "Neukládat".
  ProgramRun run = Edit("0.5 key Right\n0.8 key Enter\n1.1 key F2\n1.6 key Enter\n2.0 key Esc\n2.4 key Alt+n\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), large);
  EXPECT_EQ(Leftovers(), std::set<std::string>{});
  // The window closed on the edits: one line says they are not kept.
  run = Edit("0.5 key Right\n0.8 key Enter\n");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("cannot be kept in PREZ.MRQ.REC"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("zápis nového souboru"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), large);
  EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

TEST_F(EditorSave, NamesTheCodePageCannotHoldAreRefusedBeforeAnythingIsWritten) {
  ProgramRun run = Edit(UnmarkAndSave, {"Ελληνικά.mrq"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("mrqedit: the presentation's name has characters that DOS names (the Kamenicky code page) "
                         "cannot hold; rename the file or give another name\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Leftovers(), std::set<std::string>{});
  // Czech letters the code page has: the file of that very name.
  WriteHostFile(scratch.File("Přehled.mrq"), original);
  run = Edit(UnmarkAndSave, {"Přehled.mrq"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(scratch.File("Přehled.mrq")), Unmarked());
  EXPECT_EQ(Leftovers(), std::set<std::string>{"Přehled.mrq"});
}

// A slide whose folder is the path from the presentation's folder (as
// mrqtool make writes it) opens the chooser there, wherever the editor runs.
TEST_F(EditorSave, ChooserOpensAPathFromThePresentationsFolder) {
  std::filesystem::create_directories(scratch.File("show/pics"));
  WriteHostFile(scratch.File("show/pics/E.BMP"), ReadHostFile(scratch.File("pics/C.BMP")));
  ASSERT_EQ(RunProgram("mrqtool", {"make", "show/S.MRQ", "--no-prepare", "show/pics/E.BMP"}, Drive(), scratch.path()).exitCode, 0);
  ASSERT_EQ(List("show/S.MRQ").out, "1\tE.BMP\t*\t1 Bez efektu\t5\t1 Bez efektu\tpics\\\n");
  ProgramRun run = Edit("0.5 key Enter\n1.0 key e\n1.5 key Enter\n2.0 key F2\n2.5 key Esc\n", {"show\\S.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("show/S.MRQ").out, "1\tE.BMP\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\show\\pics\\\n");
}

// Two editors at once: the editor runs on the real clock in the background
// while the test acts beside it.
class TwoEditors : public EditorSave {
 protected:
  pid_t StartEdit(const std::string& script) {
    WriteHostFile(scratch.File("first.script"), script);
    std::vector<std::string> envText;
    for (char** entry = environ; *entry != nullptr; ++entry) envText.push_back(*entry);
    for (const std::string& variable : {"MRQ_DRIVE_C=" + scratch.path(), std::string("MRQ_VIDEO=headless"),
                                        std::string("MRQ_CLOCK=real"), std::string("TEMP=C:\\temp1"),
                                        "MRQ_SCRIPT=" + scratch.File("first.script")}) {
      envText.push_back(variable);
    }
    mkdir(scratch.File("temp1").c_str(), 0755);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = std::string(MRQ_BIN_DIR) + "/mrqedit", name = "PREZ.MRQ";
    char* argv[] = {program.data(), name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.path().c_str());
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool WaitForLock() const {
    for (int i = 0; i < 200 && !HostFileExists(scratch.File(".PREZ.MRQ.lock")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return HostFileExists(scratch.File(".PREZ.MRQ.lock"));
  }
};

TEST_F(TwoEditors, SecondEditorIsReadOnlyAndAChangedFileIsNotOverwrittenUnasked) {
  // The first editor unmarks slide 1 at once and saves late: the first F2
  // finds the file changed and goes back; the second overwrites.
  pid_t first = StartEdit("0.3 key Right\n0.6 key Enter\n6.0 key F2\n6.6 snapshot " + Shot("changed_on_disk") +
                          "\n7.0 key Alt+z\n7.4 key F2\n7.8 key Alt+p\n8.2 key Esc\n");
  ASSERT_TRUE(WaitForLock());
  // The second: the lock's question, then read-only; slide 3 deleted, F2
  // refused, the end without saving.
  ProgramRun second = Edit("0.5 snapshot @locked\n0.8 key Enter\n1.1 key Down\n1.4 key Down\n1.7 key Del\n"
                           "2.0 key F2\n2.5 key Enter\n2.8 key Esc\n3.2 key Enter\n");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  // Someone else changes the file while the first editor has it open.
  const std::string other = original.substr(0, 89);
  WriteHostFile(Presentation(), other);
  // Ending at the lock's question opens nothing.
  ProgramRun ended = Edit("0.5 key Alt+k\n");
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_NE(ended.err.find("being edited by another mrqedit"), std::string::npos) << ended.err;
  EXPECT_EQ(ReadHostFile(Presentation()), other);

  EXPECT_EQ(Wait(first), 0);
  EXPECT_EQ(ReadHostFile(Presentation()), Unmarked());
  EXPECT_FALSE(HostFileExists(scratch.File(".PREZ.MRQ.lock")));  // gone with the first editor
  ExpectGolden("locked");
  ExpectGolden("changed_on_disk");
}

}  // namespace
