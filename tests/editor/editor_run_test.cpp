// mrqedit end to end: scripted runs on the virtual clock, the saved file
// read back with mrqtool list and byte by byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace {

constexpr size_t RecordSize = 89;

// Offsets in a slide record.
constexpr size_t MarkedAt = 13, DrawAt = 14, TimeAt = 16, DirectoryLengthAt = 19;

std::string Record(const std::string& file, size_t index) { return file.substr(index * RecordSize, RecordSize); }

// The unused ends of the name and directory fields filled with bytes that
// are not zero, as files written by other programs have them: a save that
// writes the records anew from their strings would lose them.
std::string WithFilledTails(std::string file) {
  for (size_t at = 0; at + RecordSize <= file.size(); at += RecordSize) {
    for (size_t i = 1 + static_cast<uint8_t>(file[at]); i < 13; ++i) file[at + i] = 'x';
    for (size_t i = DirectoryLengthAt + 1 + static_cast<uint8_t>(file[at + DirectoryLengthAt]); i < RecordSize; ++i) {
      file[at + i] = '\x55';
    }
  }
  return file;
}

TEST_F(EditorRun, EditsThroughTheViewAndTheChooserAndSavesWhatWasEdited) {
  const std::string before = WithFilledTails(original);
  WriteHostFile(Presentation(), before);
  // Slide 2: draw effect 7 through the menu, time 15 through the time
  // dialog (the field's first two digits deleted, then 1 typed before the
  // 5), the mark off; slide 1 deleted; a slide with A.PCX inserted before
  // the one that is now first; F2; Esc.
  ProgramRun run = Edit(
      "0.5 snapshot @list\n"
      "1.0 key Down\n1.3 key Right\n1.6 key Right\n1.9 key Enter\n"
      "2.5 snapshot @menu_draw\n"
      "2.8 key Alt+p\n3.1 key Enter\n"
      "3.5 key Right\n3.8 key Enter\n"
      "4.3 key Alt+a\n4.6 key Del\n4.9 key Del\n5.2 key 1\n"
      "5.7 snapshot @time_dialog\n"
      "6.0 key Enter\n"
      "6.4 key Left\n6.7 key Left\n7.0 key Enter\n"
      "7.3 key Up\n7.6 key Del\n"
      "8.0 key Ins\n8.5 key Enter\n9.0 key a\n"
      "9.5 snapshot @chooser\n"
      "9.8 key Enter\n"
      "10.8 key F2\n"
      "11.5 snapshot @saved\n"
      "12.0 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ProgramRun list = List("PREZ.MRQ");
  EXPECT_EQ(list.out,
            "1\tA.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\pics\\\n"
            "2\tB.GIF\t\t7 Zprava\t15\t1 Bez efektu\tpics\\\n"
            "3\tC.BMP\t*\t1 Bez efektu\t2\t1 Bez efektu\tpics\\\n");
  const std::string saved = ReadHostFile(Presentation());
  ASSERT_EQ(saved.size(), 3 * RecordSize);
  // B.GIF: only the mark, the draw effect and the time changed.
  std::string expected = Record(before, 1);
  expected[MarkedAt] = 0;
  expected[DrawAt] = 7;
  expected[DrawAt + 1] = 0;
  expected[TimeAt] = 15;
  EXPECT_EQ(Record(saved, 1), expected);
  EXPECT_EQ(Record(saved, 2), Record(before, 2));
  EXPECT_FALSE(HostFileExists(Presentation() + ".NEW"));
  for (const char* name : {"list", "menu_draw", "time_dialog", "chooser", "saved"}) ExpectGolden(name);
}

TEST_F(EditorRun, MenusAndHelpPutTheScreenBackAsItWas) {
  // Cancelled menus leave the cell as it was, so the whole screen comes back.
  ProgramRun run = Edit(
      "0.5 key Down\n0.8 key Right\n1.1 key Right\n"
      "1.5 snapshot @on_cell\n"
      "1.8 key Enter\n2.3 key Esc\n"
      "2.8 snapshot @after_menu\n"
      "3.0 key F1\n"
      "3.5 snapshot @help\n"
      "3.8 key Esc\n"
      "4.3 snapshot @after_help\n"
      // OK on the slide's own effect draws the cell anew, and only the cell.
      "4.4 key Enter\n4.8 key Enter\n"
      "5.3 snapshot @after_ok\n"
      "5.6 key Right\n5.9 key Right\n6.2 key Enter\n"
      "6.7 snapshot @menu_erase\n"
      "7.0 key Esc\n7.3 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(DifferencesOutside("on_cell", "after_menu", 0, 0, -1, -1), 0);
  // Slide 2's draw effect cell: columns 298 to 418, rows 20 pixels high from 53.
  EXPECT_EQ(DifferencesOutside("on_cell", "after_ok", 298, 73, 418, 93), 0);
  EXPECT_EQ(DifferencesOutside("after_menu", "after_help", 0, 0, -1, -1), 0);
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  for (const char* name : {"help", "menu_erase"}) ExpectGolden(name);
}

TEST_F(EditorRun, HelpOfTheChooserAndOfTheQuestion) {
  // F1 in the chooser and in the question before the end opens their topics;
  // Alt+F1 in the list opens the topic read last.
  ProgramRun run = Edit(
      "0.5 key Ins\n1.0 key F1\n"
      "1.5 snapshot @help_chooser\n"
      "1.8 key Esc\n2.1 key Esc\n"
      "2.4 key Right\n2.7 key Enter\n3.0 key Esc\n3.3 key F1\n"
      "3.8 snapshot @help_question\n"
      "4.1 key Esc\n4.4 key Esc\n4.7 key Alt+F1\n"
      "5.2 snapshot @help_last\n"
      "5.5 key Esc\n5.8 key Esc\n6.1 key Alt+n\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  for (const char* name : {"help_chooser", "help_question", "help_last"}) ExpectGolden(name);
}

TEST_F(EditorRun, PlayingFromTheCurrentSlideReturnsToTheSameScreen) {
  ProgramRun run = Edit(
      "0.5 key Down\n"
      "1.0 snapshot @before_play\n"
      "1.3 key F5\n"
      "3.0 snapshot @playing\n"
      // Esc in B.GIF's wait of 5 seconds.
      "4.0 key Esc\n"
      "5.0 snapshot @after_play\n"
      // To the end of the play: B.GIF's 5 seconds and C.BMP's 2.
      "5.3 key F5\n"
      "15.0 snapshot @after_whole_play\n"
      "15.5 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(DifferencesOutside("before_play", "after_play", 0, 0, -1, -1), 0);
  EXPECT_EQ(DifferencesOutside("before_play", "after_whole_play", 0, 0, -1, -1), 0);
  // The screen during the play is the picture, not the editor.
  EXPECT_GT(DifferencesOutside("before_play", "playing", 0, 0, -1, -1), 100000);
}

TEST_F(EditorRun, EndQuestionSavesDiscardsOrGoesBack) {
  struct Case {
    const char* answer;
    bool saved;
  };
  // Esc first goes back to the list; the second question is answered.
  const Case cases[] = {{"Alt+n", false}, {"Alt+u", true}, {"Enter", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteHostFile(Presentation(), original);
    ProgramRun run = Edit(std::string("0.5 key Right\n0.8 key Enter\n1.1 key Esc\n"
                                      "1.6 snapshot @question\n"
                                      "1.9 key Esc\n2.4 key Esc\n2.9 key ") +
                          c.answer + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string expected = original;
    if (c.saved) expected[MarkedAt] = 0;
    EXPECT_EQ(ReadHostFile(Presentation()), expected);
  }
  ExpectGolden("question");
}

TEST_F(EditorRun, NewPresentationIsMadeByTheFirstSave) {
  ProgramRun run = Edit("0.5 key Enter\n1.0 key Enter\n1.5 key b\n2.0 key Enter\n2.5 key F2\n3.0 key Esc\n", {"NEW.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("NEW.MRQ").out, "1\tB.GIF\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\pics\\\n");
  // Without saving a new presentation leaves no file.
  run = Edit("0.5 key Esc\n", {"OTHER.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(HostFileExists(scratch.File("OTHER.MRQ")));
}

TEST_F(EditorRun, MalformedFileIsReportedAndNeverOverwrittenUnasked) {
  const std::string malformed = original + "x";  // not a whole number of records
  WriteHostFile(Presentation(), malformed);
  // The message, then an empty list; F2 asks first, Esc goes back.
  ProgramRun run = Edit("0.5 snapshot @malformed\n0.8 key Enter\n1.3 key F2\n1.8 key Esc\n2.3 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), malformed);
  ExpectGolden("malformed");
  // A folder in place of the file is reported the same way.
  mkdir(scratch.File("FOLDER.MRQ").c_str(), 0755);
  run = Edit("0.5 key Enter\n1.0 key Esc\n", {"FOLDER.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(EditorRun, ChooserShowsWhyAPictureCannotBeShownAndRefusesLongNames) {
  WriteHostFile(scratch.File("pics/LONGPICTURENAME.PCX"), ReadHostFile(scratch.File("pics/A.PCX")));
  // D.BMP is RLE-compressed, which the player does not read. The long name
  // is refused with a message box and the chooser stays; Esc leaves it and
  // the inserted slide goes again.
  ProgramRun run = Edit(
      "0.5 key Ins\n1.0 key Enter\n1.5 key d\n"
      "2.0 snapshot @chooser_refused_picture\n"
      "2.3 key l\n2.6 key Enter\n"
      "3.1 snapshot @long_name\n"
      "3.4 key Enter\n3.7 key Backspace\n"
      "4.2 snapshot @chooser_root\n"
      "4.5 key Esc\n4.8 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  for (const char* name : {"chooser_refused_picture", "long_name", "chooser_root"}) ExpectGolden(name);
}

TEST_F(EditorRun, BlankLastSlideStaysAndCannotBeDeleted) {
  // End on the blank slide and Del there; three Del on the first slide
  // delete all three; the blank one stays.
  ProgramRun run = Edit("0.5 key End\n0.8 key Del\n1.1 key Home\n1.4 key Del\n1.7 key Del\n2.0 key Del\n2.3 key Del\n"
                        "2.6 key F2\n3.0 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), "");
}

TEST_F(EditorRun, InsertAndDeleteKeepTheCurrentSlideInSightOnTheEgaScreen) {
  // Sixteen slides: more than the 13 rows of the 640 x 350 table. A slide
  // inserted before the blank last one becomes current in the last row;
  // after deleting slide 16 above it, the inserted one is current there.
  std::vector<std::string> args = {"make", "LONG.MRQ", "--no-prepare"};
  for (int i = 0; i < 16; ++i) args.push_back(i % 2 == 0 ? "pics/A.PCX" : "pics/C.BMP");
  ASSERT_EQ(RunProgram("mrqtool", args, Drive(), scratch.path()).exitCode, 0);
  ProgramRun run = Edit(
      "0.5 key PgDn\n0.8 key PgDn\n1.1 key Ins\n1.6 key Enter\n2.1 key b\n2.6 key Enter\n"
      "3.1 snapshot @ega_inserted\n"
      "3.4 key Up\n3.7 key Del\n"
      "4.2 snapshot @ega_deleted\n"
      "4.5 key F2\n4.9 key Esc\n",
      {"LONG.MRQ"}, {{"MRQ_ADAPTER", "ega"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string listed = List("LONG.MRQ").out;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 16) << listed;
  EXPECT_NE(listed.find("15\tA.PCX\t"), std::string::npos) << listed;
  EXPECT_NE(listed.find("16\tB.GIF\t"), std::string::npos) << listed;
  for (const char* name : {"ega_inserted", "ega_deleted"}) ExpectGolden(name);
}

TEST_F(EditorRun, RecoveryFileIsOfferedAtTheNextStart) {
  const std::string recovered = Record(original, 2) + Record(original, 0);
  const std::string recovery = Presentation() + ".REC";
  struct Case {
    const char* answer;
    bool kept, taken;
  };
  const Case cases[] = {{"Alt+o", false, true}, {"Alt+z", false, false}, {"Alt+n", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteHostFile(Presentation(), original);
    WriteHostFile(recovery, recovered);
    // Taken, the slides are unsaved changes until F2 (the end asks first:
    // "Neukládat" keeps the file and the recovery file as they were).
    ProgramRun run = Edit(std::string("0.5 snapshot @offer\n0.8 key ") + c.answer + "\n1.2 key Esc\n1.6 key Alt+n\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(Presentation()), original);
    EXPECT_EQ(HostFileExists(recovery), c.kept || c.taken);
  }
  ExpectGolden("offer");
  // Taken and saved: the file holds the recovered slides, the recovery file goes.
  WriteHostFile(recovery, recovered);
  ProgramRun run = Edit("0.5 key Alt+o\n1.0 key F2\n1.5 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), recovered);
  EXPECT_FALSE(HostFileExists(recovery));
}

TEST_F(EditorRun, ClosedWindowKeepsUnsavedChangesInTheRecoveryFile) {
  // Without a window the run counts as closed an hour after the script's
  // last input; the mark of slide 1 is off by then.
  ProgramRun run = Edit("0.5 key Right\n0.8 key Enter\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("they are kept in PREZ.MRQ.REC"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  std::string expected = original;
  expected[MarkedAt] = 0;
  EXPECT_EQ(ReadHostFile(Presentation() + ".REC"), expected);
  // Without changes nothing is kept.
  run = Edit("0.5 key Right\n", {"OTHER.MRQ"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(HostFileExists(scratch.File("OTHER.MRQ.REC")));
}

// A save into a folder the user may not write: the program runs as nobody.
TEST_F(EditorRun, SaveIntoAReadOnlyFolderKeepsTheFileAndSaysWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the editor as another user";
  std::string temp = scratch.File("temp");
  mkdir(temp.c_str(), 0777);
  chmod(temp.c_str(), 01777);
  chmod(scratch.path().c_str(), 0755);  // readable, not writable, for nobody
  chmod(Presentation().c_str(), 0666);   // the file itself nobody may write
  WriteHostFile(scratch.File("edit.script"),
                "0.5 key Right\n0.8 key Enter\n1.1 key F2\n1.6 snapshot " + temp +
                    "/read_only.png\n1.9 key Enter\n2.2 key Esc\n2.7 key Alt+n\n");
  pid_t child = fork();
  if (child == 0) {
    std::string drive = "MRQ_DRIVE_C=" + scratch.path(), script = "MRQ_SCRIPT=" + scratch.File("edit.script");
    const char* env[] = {drive.c_str(), script.c_str(), "MRQ_VIDEO=headless", "MRQ_CLOCK=virtual", "TEMP=C:\\temp",
                         nullptr};
    std::string program = std::string(MRQ_BIN_DIR) + "/mrqedit";
    if (chdir(scratch.path().c_str()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(76);
    execle(program.c_str(), program.c_str(), "PREZ.MRQ", nullptr, const_cast<char**>(env));
    _exit(77);  // the build folder is not open to nobody
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "nobody cannot run " << MRQ_BIN_DIR << "/mrqedit";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  EXPECT_FALSE(HostFileExists(Presentation() + ".NEW"));
  std::filesystem::rename(temp + "/read_only.png", Shot("read_only"));
  ExpectGolden("read_only");
}

TEST(EditorCommandLine, HelpVersionAndWrongArguments) {
  ProgramRun run = RunProgram("mrqedit", {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "mrqedit 1.0\n");
  run = RunProgram("mrqedit", {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Usage: mrqedit [PRESENTATION]"), std::string::npos);
  run = RunProgram("mrqedit", {"A.MRQ", "B.MRQ"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("one presentation at most"), std::string::npos) << run.err;
  run = RunProgram("mrqedit", {std::string(80, 'A')});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("79 characters"), std::string::npos) << run.err;
}

}  // namespace
