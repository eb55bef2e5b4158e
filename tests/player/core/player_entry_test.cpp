#include "player/core/player_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/test_support.h"

namespace {

const std::string Banner =
    "\n"
    "MRQ 1.0 - samostatny prezentacny modul\n"
    "Prehravac prezentaci na emulovanem PC\n"
    "\n";

const std::string Usage =
    "\n"
    "Priklad: MRQ prez1.mrq c\n"
    "prez1.mrq - datovy soubor prezentace\n"
    "c         - prezentace se ma spoustet cyklicky (nepovinny parametr)\n";

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

ProgramRun RunPlayer(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
  ProgramRun run = RunProgram("mrq", args, env);
  run.out = WithoutCarriageReturns(run.out);
  return run;
}

TEST(PlayerEntry, MemoryReport) {
  struct Case {
    const char* memory;
    const char* report;
  };
  const Case cases[] = {
      {"350000", "32000   68000   150000\n"},
      {"350001", "32000   62001   156000\n"},
      {"101000", "1000   1000   1000\n"},
      {"100000", "1000   1000   1000\n"},
      {"99999", "0   0   0\n"},
      {"500000", "32000   212000   156000\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunPlayer({"/m", "ignored.mrq"}, {{"MRQ_MEMORY", c.memory}});
    EXPECT_EQ(run.exitCode, 0) << c.memory << run.err;
    EXPECT_EQ(run.out, c.report) << c.memory;
  }
}

TEST(PlayerEntry, EndMessages) {
  ScratchFolder folder;
  WriteHostFile(folder.File("empty.mrq"), "");
  WriteHostFile(folder.File("odd.mrq"), std::string(90, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      {{}, {}, 0, Banner + "Nekorektni datovy soubor prezentace !\n" + Usage + "\n"},
      {{folder.File("missing.mrq")}, {}, 0, Banner + "Nekorektni datovy soubor prezentace !\n" + Usage + "\n"},
      {{folder.File("odd.mrq")}, {}, 0, Banner + "Nekorektni datovy soubor prezentace !\n" + Usage + "\n"},
      {{folder.File("empty.mrq")}, {}, 0, Banner + "\n\n"},
      {{folder.File("empty.mrq")}, {{"MRQ_ADAPTER", "ega"}}, 0, Banner + "\n\n"},
      {{"x.mrq"}, {{"MRQ_MEMORY", "99999"}}, 0, Banner + "Ke spusteni programu MRQ neni dostatek pameti !\n\n"},
      {{"x.mrq"}, {{"MRQ_ADAPTER", "cga"}}, 1, "Minimalni pozadovany mod EGA, program ukoncen !\n\n"},
      {{"x.mrq"}, {{"MRQ_ADAPTER", "none"}}, 1, "Minimalni pozadovany mod EGA, program ukoncen !\n\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunPlayer(c.args, c.env);
    std::string what = c.args.empty() ? "no parameters" : c.args[0];
    EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << what;
  }
}

// --help and --version alone answer in English; every other command line
// gets the specified screens, with a line on stderr that says what was
// expected, and a second argument other than c a warning.
TEST(PlayerEntry, HelpVersionAndWhatTheCommandLineShouldBe) {
  ProgramRun help = RunPlayer({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: mrq PRESENTATION.MRQ [c]\n       mrq /m\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  ProgramRun version = RunPlayer({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "mrq 1.0\n");

  ScratchFolder folder;
  WriteHostFile(folder.File("empty.mrq"), "");
  const std::string badScreen = Banner + "Nekorektni datovy soubor prezentace !\n" + Usage + "\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
    const char* err;  // a part of the one line on stderr, "" for none
  } cases[] = {
      {{"--help", "c"}, badScreen, "cannot read the presentation --help: "},
      {{"-h"}, badScreen, "cannot read the presentation -h: "},
      {{}, badScreen, "no presentation given (usage: mrq SHOW.MRQ [c]"},
      {{folder.File("missing.mrq")}, badScreen, "89-byte records (usage: mrq SHOW.MRQ [c]"},
      {{folder.File("empty.mrq"), "cc"}, Banner + "\n\n", "the second argument 'cc' is not c: the presentation plays once"},
      {{folder.File("empty.mrq")}, Banner + "\n\n", ""},
  };
  for (const auto& c : cases) {
    std::string what = c.args.empty() ? "no parameters" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    ProgramRun run = RunPlayer(c.args, {{"MRQ_CLOCK", "virtual"}});
    EXPECT_EQ(run.exitCode, 0) << what;
    EXPECT_EQ(run.out, c.out) << what;
    if (c.err[0] == '\0') {
      EXPECT_EQ(run.err, "") << what;
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
    }
  }
}

TEST(PlayerEntry, BadMachineSettingEndsAtOnce) {
  ProgramRun run = RunPlayer({}, {{"MRQ_ADAPTER", "hercules"}});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("MRQ_ADAPTER"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// A cyclic show that never shows a slide waits for Esc forever; with the
// virtual clock and no window, an hour of emulated time after the script's
// last input the machine gives it the Esc nobody else can.
TEST(PlayerEntry, VirtualClockRunWithoutInputStillEnds) {
  ScratchFolder folder;
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("none.mrq"), "MISSING.PCX"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  WriteHostFile(folder.File("script"), "0.5 move 10 10\n");
  ProgramRun run = RunPlayer({folder.File("none.mrq"), "c"},
                             {{"MRQ_CLOCK", "virtual"}, {"MRQ_SCRIPT", folder.File("script")}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, Banner + "\n\n");
  EXPECT_NE(run.err.find("no input for an hour"), std::string::npos) << run.err;
}

// Esc in the final wait of a pass that showed no slide ends a cyclic show
// the way Esc ends it (the temporary files stay); a single pass ends anyway,
// by the normal end that deletes them.
TEST(PlayerEntry, EscInTheLastWaitOfAPassWithoutSlidesEndsOnlyCyclicPlayByEsc) {
  struct Case {
    std::vector<std::string> extra;
    bool filesStay;
  };
  for (const Case& c : {Case{{"c"}, true}, Case{{}, false}}) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.File("tmp"));
    ProgramRun make = RunProgram("mrqtool", {"make", folder.File("none.mrq"), "MISSING.PCX:time=5"});
    ASSERT_EQ(make.exitCode, 0) << make.err;
    WriteHostFile(folder.File("script"), "1 key Esc\n");
    std::vector<std::string> args = {folder.File("none.mrq")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProgramRun run = RunPlayer(args, {{"MRQ_CLOCK", "virtual"}, {"MRQ_SCRIPT", folder.File("script")},
                                      {"TEMP", folder.File("tmp")}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Banner + "\n\n");
    EXPECT_EQ(std::filesystem::exists(folder.File("tmp/picture.tmp")), c.filesStay) << c.extra.size();
    EXPECT_EQ(std::filesystem::exists(folder.File("tmp/restore.tmp")), c.filesStay) << c.extra.size();
  }
}

// Every slide the player skips is named on stderr with its position and
// why, and so is a presentation it cannot read; MRQ_QUIET=1 silences both.
TEST(PlayerEntry, SkippedSlidesAndUnreadablePresentationsAreNamed) {
  ScratchFolder folder;
  WriteHostFile(folder.File("BROKEN.GIF"), "GIF89a\x10");
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("show.mrq"), "--dir", folder.File(""),
                                           "MISSING.PCX:time=1", "BROKEN.GIF:time=1", "OFF.PCX:unmarked"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  ProgramRun run = RunPlayer({folder.File("show.mrq")}, {{"MRQ_CLOCK", "virtual"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("mrq: slide 1 skipped: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("MISSING.PCX: the file cannot be opened (DOS error 2) (result 11)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("mrq: slide 2 skipped: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("BROKEN.GIF: not a picture the player reads (result 11)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("slide 3"), std::string::npos) << "an unmarked slide is not skipped, only passed: " << run.err;

  WriteHostFile(folder.File("odd.mrq"), std::string(90, 'x'));
  ProgramRun bad = RunPlayer({folder.File("odd.mrq")});
  EXPECT_EQ(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("mrq: cannot read the presentation "), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("89-byte records"), std::string::npos) << bad.err;

  for (const std::string& presentation : {folder.File("show.mrq"), folder.File("odd.mrq")}) {
    ProgramRun quiet = RunPlayer({presentation}, {{"MRQ_CLOCK", "virtual"}, {"MRQ_QUIET", "1"}});
    EXPECT_EQ(quiet.err, "") << presentation;
  }
}

// Snapshots and keys scheduled after the run has ended are named on stderr,
// so that a demo script is not silently cut short.
TEST(PlayerEntry, ScriptEventsAfterTheEndAreReported) {
  ScratchFolder folder;
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("none.mrq"), "MISSING.PCX:time=1"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  WriteHostFile(folder.File("script"), "0.5 move 1 1\n500 snapshot late.png\n600 key Esc\n");
  ProgramRun run = RunPlayer({folder.File("none.mrq")}, {{"MRQ_CLOCK", "virtual"}, {"MRQ_SCRIPT", folder.File("script")}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("MRQ_SCRIPT: 2 events after the end of the run"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(the first at 500.000 s)"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("late.png")));
  ProgramRun quiet = RunPlayer({folder.File("none.mrq")},
                               {{"MRQ_CLOCK", "virtual"}, {"MRQ_SCRIPT", folder.File("script")}, {"MRQ_QUIET", "1"}});
  EXPECT_EQ(quiet.err.find("MRQ_SCRIPT"), std::string::npos) << quiet.err;
}

}  // namespace

namespace {

// A 640 x 480 one-bit PCX picture of vertical stripes, every byte stored as
// itself (values below C0h need no run).
std::string StripesPcx() {
  std::string header(128, '\0');
  header[0] = 10;                  // manufacturer
  header[1] = 5;                   // version
  header[2] = 1;                   // run-length encoded
  header[3] = 1;                   // bits per pixel
  header[8] = static_cast<char>(639 & 0xFF);
  header[9] = static_cast<char>(639 >> 8);
  header[10] = static_cast<char>(479 & 0xFF);
  header[11] = static_cast<char>(479 >> 8);
  header[65] = 1;                  // planes
  header[66] = 80;                 // bytes per line
  header[68] = 1;
  return header + std::string(480 * 80, '\x55');
}

// The temporary files are never written through a symbolic link: the files
// such links point to stay as they were, whatever the run does.
TEST(PlayerEntry, TemporaryFilesThatAreLinksAreNotFollowed) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.File("tmp"));
  WriteHostFile(folder.File("victim-picture"), "keep me");
  WriteHostFile(folder.File("victim-restore"), "keep me too");
  WriteHostFile(folder.File("STRIPES.PCX"), StripesPcx());
  ProgramRun make =
      RunProgram("mrqtool", {"make", folder.File("show.mrq"), "--dir", folder.File(""), "STRIPES.PCX:time=1"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  // With 250000 bytes the picture store keeps 90000 in memory, so the
  // 153600-byte picture needs its overflow file.
  for (const char* memory : {"250000", "500000"}) {
    // The normal end deletes the temporary files, links included; make them again.
    std::filesystem::remove(folder.File("tmp/picture.tmp"));
    std::filesystem::remove(folder.File("tmp/restore.tmp"));
    std::filesystem::create_symlink(folder.File("victim-picture"), folder.File("tmp/picture.tmp"));
    std::filesystem::create_symlink(folder.File("victim-restore"), folder.File("tmp/restore.tmp"));
    ProgramRun run = RunPlayer({folder.File("show.mrq")}, {{"MRQ_CLOCK", "virtual"}, {"MRQ_MEMORY", memory},
                                                           {"TEMP", folder.File("tmp")}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(folder.File("victim-picture")), "keep me") << memory;
    EXPECT_EQ(ReadHostFile(folder.File("victim-restore")), "keep me too") << memory;
  }
}

// A temporary folder where the store's file cannot be made is named once on
// stderr, however many slides then need the file.
TEST(PlayerEntry, ATemporaryFileThatCannotBeMadeIsNamedOnce) {
  ScratchFolder folder;
  WriteHostFile(folder.File("STRIPES.PCX"), StripesPcx());
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("show.mrq"), "--dir", folder.File(""),
                                           "STRIPES.PCX:time=1", "STRIPES.PCX:time=1", "STRIPES.PCX:time=1"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  // A folder in the way of the file.
  std::filesystem::create_directories(folder.File("tmp/picture.tmp"));
  ProgramRun run = RunPlayer({folder.File("show.mrq")}, {{"MRQ_CLOCK", "virtual"}, {"TEMP", folder.File("tmp")}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string line = "cannot create the temporary file ";
  size_t first = run.err.find(line);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("picture.tmp", first), std::string::npos) << run.err;
  size_t secondPicture = run.err.find("picture.tmp", run.err.find(line, first + 1));
  EXPECT_TRUE(run.err.find(line, first + 1) == std::string::npos || secondPicture == std::string::npos) << run.err;
}

// A temporary file locked by another program (another player sharing the
// folder) ends the run before graphics mode, with one line and exit code 1,
// and the file is left as it was.
TEST(PlayerEntry, TemporaryFilesInUseByAnotherPlayerEndTheRunAtOnce) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.File("tmp"));
  WriteHostFile(folder.File("STRIPES.PCX"), StripesPcx());
  ProgramRun make =
      RunProgram("mrqtool", {"make", folder.File("show.mrq"), "--dir", folder.File(""), "STRIPES.PCX:time=1"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  for (const char* name : {"picture.tmp", "restore.tmp"}) {
    WriteHostFile(folder.File(std::string("tmp/") + name), "the other player's");
    int fd = open(folder.File(std::string("tmp/") + name).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ProgramRun run = RunPlayer({folder.File("show.mrq")}, {{"MRQ_CLOCK", "virtual"}, {"TEMP", folder.File("tmp")}});
    close(fd);
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    // Named by its DOS path and the host file it stands for.
    EXPECT_NE(run.err.find(std::string(name) + " (" + folder.File(std::string("tmp/") + name) +
                           ") is in use by another program"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadHostFile(folder.File(std::string("tmp/") + name)), "the other player's");
  }
  ProgramRun free = RunPlayer({folder.File("show.mrq")}, {{"MRQ_CLOCK", "virtual"}, {"TEMP", folder.File("tmp")}});
  EXPECT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.err, "");
}

}  // namespace
