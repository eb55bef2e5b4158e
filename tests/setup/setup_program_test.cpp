/*
 * Tests the setup program by running it whole on a scratch C: drive with typed keys, and by
 * calling its counter functions directly. The fixture prepares the drive, a virtual clock and the
 * program's folder; a test then writes vyber.cfg and perhaps other files there, hands the keys to
 * Run, and compares the exit code, the error report, the screen output and the files left behind.
 * Screen output collects in a shared list that Run empties first, so the list describes the latest
 * run. Table-driven file tests rebuild the folder for each case, because a run changes the files
 * it works on.
 */
#include "setup/setup_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/text_screen.h"
#include "tests/test_support.h"

namespace {

// Compared byte for byte with vga.cfg after the answer no, so its spelling and its CR LF must
// match what the program writes.
const std::string VgaLine = "Tento soubor obsahuje dulezite inforamce o VGA !!!!!!!!!!!!!!\r\n";
// In counter order: the counter after its step is the index, so 3 selects mid4.cfg.
const char* const Markers[] = {"mid.cfg", "mid2.cfg", "mid3.cfg", "mid4.cfg", "mid5.cfg", "mid6.cfg", "mid7.cfg"};

struct Output {
  uint64_t ms;
  std::string bytes;
};
// Global because Capture is handed over as a plain function and has no object to write into.
std::vector<Output> screenOutput;
void Capture(std::string_view bytes) { screenOutput.push_back({EmulatedMs(), std::string(bytes)}); }

class SetupTest : public testing::Test {
 protected:
  // Drive C: is the scratch folder, so the program's c:\hry\kbx\moth\setup is the host folder made
  // on the last line. The virtual clock lets a test demand exact output times.
  void SetUp() override {
    MutableMachine().drives['C'] = folder.path();
    MutableMachine().clock = ClockKind::Virtual;
    StartClock();
    StartDosFiles();
    StartSpeaker();
    SetDosFault(DosFault::None);
    MakeFolder("hry/kbx/moth/setup");
  }
  void TearDown() override { SetDosFault(DosFault::None); }

  // Removes the whole lower-case hry tree before creating the path, so nothing survives from an
  // earlier case. File and FolderContents follow the new directory from then on.
  void MakeFolder(const std::string& path) {
    std::filesystem::remove_all(folder.File("hry"));
    directory = folder.File(path);
    std::filesystem::create_directories(directory);
  }
  std::string File(const std::string& name) const { return directory + "/" + name; }

  // Runs the program with the keys as typed; its screen output is kept with
  // the emulated time it came at, its error report in err.
  int Run(std::string_view keys) {
    screenOutput.clear();
    StartTextScreenForTest(true, Capture, keys);
    testing::internal::CaptureStderr();
    int code = RunSetup();
    err = testing::internal::GetCapturedStderr();
    return code;
  }

  // Names keep the case they have on the host, and subfolders count too; comparing the whole set
  // also catches a stray file that no single check would look for.
  std::set<std::string> FolderContents() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
    return names;
  }

  ScratchFolder folder;
  std::string directory;
  std::string err;
};

// Traced for " 5 ": the counter becomes 6, mid7.cfg is the marker left and is emptied of its
// "old", mid.cfg and mid3.cfg go, and the answer yes deletes vga.cfg. At 9 the counter runs on to
// 10, which has no marker.
TEST_F(SetupTest, EachRunMovesTheMarkerAndRecordsTheAnswer) {
  struct Case {
    const char* counterBefore;
    std::vector<std::string> filesBefore;  // each holding "old"
    const char* keys;
    const char* counterAfter;
    const char* marker;  // the one marker file left, "" for none
    bool yes;
  } cases[] = {
      {" 2 \r\n", {}, "a", " 3 \r\n", "mid4.cfg", true},
      {" 6 \r\n", {}, "n", " 0 \r\n", "mid.cfg", false},
      {" 9 \r\n", {}, "A", " 10 \r\n", "", true},
      {"-3\r\n", {}, "N", "-2 \r\n", "", false},
      {"-1", {}, "a", " 0 \r\n", "mid.cfg", true},
      {" 5 \r\n", {"mid.cfg", "mid3.cfg", "mid7.cfg", "vga.cfg"}, "a", " 6 \r\n", "mid7.cfg", true},
      {" 0 \r\n", {"vga2.cfg"}, "n", " 1 \r\n", "mid2.cfg", false},
      // Keys that are no answer: x, Enter, Up, F7 (scan code 'A'), Ctrl-F4
      // (scan code 'a'), F1, a with acute, Esc.
      {"\t0\r\n", {"vga.cfg"}, "x\r\x1b[A\x1b[18~\x1b[1;5S\x1bOP\xc3\xa1\x1b", nullptr, nullptr, false},
      {"\r\n  4\x1a", {}, "x\x1b[A\x1b[18~\x1b[1;5S\x1bOP\xc3\xa1\x1bN", " 5 \r\n", "mid6.cfg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.counterBefore)) + " keys " +
                 testing::PrintToString(std::string(c.keys)));
    MakeFolder("hry/kbx/moth/setup");
    WriteHostFile(File("vyber.cfg"), c.counterBefore);
    for (const std::string& name : c.filesBefore) WriteHostFile(File(name), "old");
    // A null counterAfter marks keys without an answer. The program then exits instead of
    // returning, so EXPECT_EXIT runs it in a child process; the checks below need a finished run
    // and are skipped.
    if (c.counterAfter == nullptr) {
      // The keys run out before an answer: the program ends in the key wait.
      EXPECT_EXIT(
          {
            StartTextScreenForTest(true, Capture, c.keys);
            RunSetup();
          },
          testing::ExitedWithCode(255), "standard input ended");
      continue;
    }
    ASSERT_EQ(Run(c.keys), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(ReadHostFile(File("vyber.cfg")), c.counterAfter);
    // vga2.cfg is there after either answer and records it, while vga.cfg exists only after no.
    std::set<std::string> expected{"vyber.cfg", "vga2.cfg"};
    if (*c.marker != '\0') expected.insert(c.marker);
    if (!c.yes) expected.insert("vga.cfg");
    EXPECT_EQ(FolderContents(), expected);
    if (*c.marker != '\0') {
      EXPECT_EQ(ReadHostFile(File(c.marker)), "");
    }
    if (!c.yes) {
      EXPECT_EQ(ReadHostFile(File("vga.cfg")), VgaLine);
    }
    EXPECT_EQ(ReadHostFile(File("vga2.cfg")), c.yes ? "ano\r\n" : "ne\r\n");
  }
}

// The counter goes 1, 2, 3, so the first run leaves mid3.cfg and the second replaces it with
// mid4.cfg. The second run has no vga.cfg to delete and must still succeed without a report.
TEST_F(SetupTest, AnsweringYesTwiceFindsNoVgaFileTheSecondTime) {
  WriteHostFile(File("vyber.cfg"), " 1 \r\n");
  WriteHostFile(File("vga.cfg"), VgaLine);
  ASSERT_EQ(Run("a"), 0) << err;
  ASSERT_EQ(Run("a"), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(FolderContents(), (std::set<std::string>{"vyber.cfg", "mid4.cfg", "vga2.cfg"}));
  EXPECT_EQ(ReadHostFile(File("vyber.cfg")), " 3 \r\n");
  EXPECT_EQ(ReadHostFile(File("vga2.cfg")), "ano\r\n");
}

// Existing upper-case files are rewritten or deleted under the names they have, while newly made
// ones get lower-case names. SetUp's lower-case tree is removed by MakeFolder, so the program can
// find only the upper-case one.
TEST_F(SetupTest, FilesOfADosDiskAreFoundWhateverTheirCase) {
  MakeFolder("HRY/KBX/MOTH/SETUP");
  WriteHostFile(File("VYBER.CFG"), " 3 \r\n");
  WriteHostFile(File("MID4.CFG"), "");
  WriteHostFile(File("VGA.CFG"), VgaLine);
  ASSERT_EQ(Run("a"), 0) << err;
  EXPECT_EQ(ReadHostFile(File("VYBER.CFG")), " 4 \r\n");
  EXPECT_EQ(FolderContents(), (std::set<std::string>{"VYBER.CFG", "mid5.cfg", "vga2.cfg"}));
}

TEST_F(SetupTest, TheQuestionIsShownInItsColoursWithThePauseBeforeTheChoices) {
  WriteHostFile(File("vyber.cfg"), " 2 \r\n");
  ASSERT_EQ(Run("a"), 0) << err;
  EXPECT_EQ(TextScreenRow(5), "");
  EXPECT_EQ(TextScreenRow(6), " Chces spustit hru ve VGA grafice ?");
  EXPECT_EQ(TextScreenRow(7), "           (ANO/NE)");
  EXPECT_EQ(TextScreenRow(8), "            ~   ~");
  EXPECT_EQ(TextScreenRow(9), "");
  // Columns and rows count from 1. The high byte of a cell is the colour attribute and the low
  // byte the character: 0x0141 is A in colour 1, and 0x857E is a tilde whose attribute has the
  // blink bit set.
  struct Cell {
    int column, row;
    uint16_t cell;
  } cells[] = {
      {2, 6, 0x0743},  {12, 7, 0x0728}, {13, 7, 0x0141}, {15, 7, 0x014F}, {16, 7, 0x072F},
      {17, 7, 0x024E}, {18, 7, 0x0245}, {19, 7, 0x0729}, {13, 8, 0x857E}, {17, 8, 0x8C7E},
      {14, 8, 0x0720}, {1, 1, 0x0720},  {80, 25, 0x0720},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(TextScreenCell(c.column, c.row), c.cell) << c.column << "," << c.row;
  }
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 9);

  // The question comes at once, the choices one second later; the three
  // tones (2, 2 and 10 ticks of 1/18.2 s) with their two half-second pauses
  // follow the answer.
  ASSERT_FALSE(screenOutput.empty());
  EXPECT_EQ(screenOutput.front().ms, 0u);
  for (const Output& output : screenOutput) {
    if (output.bytes.find("Chces") != std::string::npos) {
      EXPECT_EQ(output.ms, 0u);
    }
    // In the expected rows the bracket occurs only in the choices, so it identifies their output.
    if (output.bytes.find('(') != std::string::npos) {
      EXPECT_EQ(output.ms, 1000u);
    }
  }
  // In numbers: 1000 ms before the choices, 2 x 109.9 for the short tones, 1000 for the pauses and
  // 549.5 for the long tone, about 2769 ms. The tolerance of 1 ms leaves room for rounding ticks.
  EXPECT_NEAR(static_cast<double>(EmulatedMs()), 1000 + 2 * 2000 / 18.2 + 1000 + 10000 / 18.2, 1.0);
}

// The number must stand alone: "3x" is refused, and so is a number of 19 digits although it would
// fit 64 bits. The run fails with code 1, leaves the counter file as it was and shows nothing.
TEST_F(SetupTest, MissingOrUnreadableCounterStopsBeforeTheScreen) {
  struct Case {
    const char* counter;  // nullptr: no vyber.cfg
    const char* report;
  } cases[] = {
      {nullptr, "setup: cannot read c:\\hry\\kbx\\moth\\setup\\vyber.cfg: file not found\n"},
      {"", "setup: c:\\hry\\kbx\\moth\\setup\\vyber.cfg holds no whole number\n"},
      {" \r\n \r\n", "setup: c:\\hry\\kbx\\moth\\setup\\vyber.cfg holds no whole number\n"},
      {"abc", "setup: c:\\hry\\kbx\\moth\\setup\\vyber.cfg holds no whole number\n"},
      {" 3x \r\n", "setup: c:\\hry\\kbx\\moth\\setup\\vyber.cfg holds no whole number\n"},
      {"1234567890123456789", "setup: c:\\hry\\kbx\\moth\\setup\\vyber.cfg holds no whole number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter == nullptr ? "missing" : c.counter);
    MakeFolder("hry/kbx/moth/setup");
    if (c.counter != nullptr) WriteHostFile(File("vyber.cfg"), c.counter);
    for (const char* marker : {"mid.cfg", "mid4.cfg"}) WriteHostFile(File(marker), "");
    EXPECT_EQ(Run("a"), 1);
    EXPECT_EQ(err, c.report);
    EXPECT_TRUE(screenOutput.empty());
    std::set<std::string> left = FolderContents();
    // The two markers planted above must be gone even though the run fails on the counter.
    for (const char* marker : Markers) EXPECT_EQ(left.count(marker), 0u) << marker;
    if (c.counter != nullptr) {
      EXPECT_EQ(ReadHostFile(File("vyber.cfg")), c.counter);
    }
  }
}

// Each case blocks one step, and the report names the first file that fails. Failures up to the
// counter come before any screen output; those of vga.cfg and vga2.cfg follow the answer, so the
// question has been shown by then.
TEST_F(SetupTest, FilesThatCannotBeWrittenOrDeletedAreReported) {
  struct Case {
    const char* what;
    const char* directoryOf;  // a folder in the way of this file, or nullptr
    bool noFolder;
    DosFault fault;
    const char* keys;
    const char* report;
    bool screenShown;
  } cases[] = {
      {"no folder", nullptr, true, DosFault::None, "a",
       "setup: cannot create c:\\hry\\kbx\\moth\\setup\\mid.cfg: path not found\n", false},
      {"marker is a folder", "mid3.cfg", false, DosFault::None, "a",
       "setup: cannot create c:\\hry\\kbx\\moth\\setup\\mid3.cfg: access denied\n", false},
      {"counter not writable", nullptr, false, DosFault::CreateFails, "a",
       "setup: cannot write c:\\hry\\kbx\\moth\\setup\\vyber.cfg: access denied\n", false},
      {"vga.cfg not deletable", "vga.cfg", false, DosFault::None, "a",
       "setup: cannot delete c:\\hry\\kbx\\moth\\setup\\vga.cfg: access denied\n", true},
      {"vga.cfg not writable", "vga.cfg", false, DosFault::None, "n",
       "setup: cannot write c:\\hry\\kbx\\moth\\setup\\vga.cfg: access denied\n", true},
      {"vga2.cfg not writable", "vga2.cfg", false, DosFault::None, "n",
       "setup: cannot write c:\\hry\\kbx\\moth\\setup\\vga2.cfg: access denied\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFolder("hry/kbx/moth/setup");
    WriteHostFile(File("vyber.cfg"), " 1 \r\n");
    // With every marker present, making them exist creates nothing.
    for (const char* marker : Markers) WriteHostFile(File(marker), "");
    if (c.directoryOf != nullptr) {
      // A marker file of that name may already be there, and a folder cannot be created over it.
      std::filesystem::remove(File(c.directoryOf));
      std::filesystem::create_directory(File(c.directoryOf));
    }
    // Recreates the tree only down to the parent, which takes away everything prepared above, the
    // counter included.
    if (c.noFolder) MakeFolder("hry/kbx/moth");
    SetDosFault(c.fault);
    EXPECT_EQ(Run(c.keys), 1);
    SetDosFault(DosFault::None);
    EXPECT_EQ(err, c.report);
    EXPECT_EQ(screenOutput.empty(), !c.screenShown);
    // vga2.cfg is written last, so an earlier failure must leave it absent. In its own case the
    // folder in the way has that name and would count as existing.
    if (c.directoryOf == nullptr || std::string(c.directoryOf) != "vga2.cfg") {
      EXPECT_FALSE(HostFileExists(File("vga2.cfg")));
    }
  }
}

// Leading blanks and line ends are skipped, a sign must touch its digits, and the number must end
// at a blank, the DOS end-of-file character 0x1A or the end of the text. Eighteen digits are the
// longest number accepted here.
TEST(SetupCounterTest, FirstNumberOfTheCounterFile) {
  struct Case {
    const char* text;
    bool found;
    int64_t number;
  } cases[] = {
      {" 3 \r\n", true, 3},      {"-12 \r\n", true, -12}, {"+4\n", true, 4},
      {"\r\n\t 5", true, 5},     {"7\x1a", true, 7},      {"3 9", true, 3},
      {"-0", true, 0},           {"999999999999999999", true, 999999999999999999},
      {"", false, 0},            {"   ", false, 0},       {"-", false, 0},
      {"- 3", false, 0},         {"x3", false, 0},        {"3x", false, 0},
      {"3.5", false, 0},         {"1000000000000000000", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 77, so a found number that was never stored shows up.
    int64_t number = 77;
    EXPECT_EQ(ReadFirstNumber(c.text, &number), c.found) << testing::PrintToString(std::string(c.text));
    if (c.found) {
      EXPECT_EQ(number, c.number) << testing::PrintToString(std::string(c.text));
    }
  }
}

// Only 6 turns back to 0; other counters here just go up by one, so 9 gives 10 and -5 gives -4.
// The line puts a space where a negative number has its minus.
TEST(SetupCounterTest, RotationMarkerAndLine) {
  struct Case {
    int64_t counter, next;
    const char* marker;
    const char* line;
  } cases[] = {
      {-1, 0, "mid.cfg", " 0 \r\n"},  {0, 1, "mid2.cfg", " 1 \r\n"},   {4, 5, "mid6.cfg", " 5 \r\n"},
      {5, 6, "mid7.cfg", " 6 \r\n"},  {6, 0, "mid.cfg", " 0 \r\n"},    {9, 10, "", " 10 \r\n"},
      {-5, -4, "", "-4 \r\n"},        {-11, -10, "", "-10 \r\n"},
  };
  for (const Case& c : cases) {
    int64_t next = NextCounter(c.counter);
    EXPECT_EQ(next, c.next) << c.counter;
    EXPECT_EQ(MarkerFileName(next), c.marker) << c.counter;
    EXPECT_EQ(CounterLine(next), c.line) << c.counter;
  }
}

}  // namespace
