// mrqedit end to end over pictures made here: undo and redo, runs of slides
// moved, copied and pasted, an effect tried in place, the picture facts of
// the bottom line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/png_writer.h"
#include "tests/editor/editor_fixture.h"
#include "tests/player/pictures/format_fixtures.h"

namespace {

// The editor over pics\A.GIF to D.GIF (160 x 120, 16 colours in stripes
// that differ from picture to picture) and pics\E.GIF (cut short), and a
// presentation of A to D made by mrqtool make.
class EditorEdits : public EditorRun {
 protected:
  void SetUp() override {
    mkdir(scratch.File("pics").c_str(), 0755);
    for (int picture = 0; picture < 4; ++picture) {
      std::vector<uint8_t> pixels(160 * 120);
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) pixels[y * 160 + x] = static_cast<uint8_t>((x / 10 + y / 30 + picture * 4) % 16);
      }
      const std::string name = std::string("pics/") + static_cast<char>('A' + picture) + ".GIF";
      // The sixteen colours of the PC's standard palette, each picture's its own way round.
      std::string table;
      for (int i = 0; i < 16; ++i) {
        int c = (i + picture * 5) % 16;
        int level = c < 8 ? 170 : 255;
        table += static_cast<char>(c & 4 ? level : c == 8 ? 85 : 0);
        table += static_cast<char>(c & 2 ? level : c == 8 ? 85 : 0);
        table += static_cast<char>(c & 1 ? level : c == 8 ? 85 : 0);
      }
      WriteHostFile(scratch.File(name), fixtures::Screen(160, 120, 0x83) + table +
                                            fixtures::EncodedImage(160, 120, pixels, 4) + ";");
    }
    WriteHostFile(scratch.File("pics/E.GIF"), ReadHostFile(scratch.File("pics/A.GIF")).substr(0, 120));
    ProgramRun made = RunProgram(
        "mrqtool", {"make", "PREZ.MRQ", "pics/A.GIF", "pics/B.GIF:draw=3", "pics/C.GIF:time=2", "pics/D.GIF:erase=4"},
        Drive(), scratch.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    original = ReadHostFile(Presentation());
    ASSERT_EQ(original.size(), 4u * 89u);
  }

  // A script of steps ("key X", "snapshot @name", "" for a pause) 0.3 s
  // apart from 0.5 s on.
  static std::string Steps(const std::vector<std::string>& steps) {
    std::string script;
    int tenths = 5;
    for (const std::string& step : steps) {
      if (!step.empty()) script += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + step + "\n";
      tenths += 3;
    }
    return script;
  }

  static void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
  }
};

// Twelve edits of every kind, from the first slide's picture cell.
std::vector<std::string> TwelveEdits() {
  return {
      // 1: A's mark off; 2: A's draw effect 7 through the menu.
      "key Right", "key Enter", "key Right", "key Enter", "key Alt+p", "key Enter",
      // 3: A moved down: B A C D.
      "key Ctrl+Down",
      // 4: the run B A gets the time 15 (the time dialog's 5 made 15).
      "key Shift+Up", "key Right", "key Enter", "key Alt+a", "key Del", "key Del", "key 1", "key Enter",
      // 5: B A copied and pasted before C: B A B A C D.
      "key Ctrl+c", "key Down", "key Down", "key Ctrl+v",
      // 6: the pasted B deleted: B A A C D.
      "key Del",
      // 7: the run B A A moved down: C B A A D.
      "key Shift+Up", "key Shift+Up", "key Ctrl+Down",
      // 8: that run cut: C D, D current.
      "key Ctrl+x",
      // 9: D's erase effect 7 through the menu.
      "key Right", "key Enter", "key Alt+p", "key Enter",
      // 10: the cut run pasted before D: C B A A D, B current.
      "key Ctrl+v",
      // 11: B's picture changed to D.GIF in the chooser.
      "key Right", "key Enter", "key d", "key Enter",
      // 12: B.GIF inserted before it from the presentation's folder.
      "key Ins", "key p", "key Enter", "key b", "key Enter"};
}

const char* const TwelveEditsList =
    "1\tC.GIF\t*\t1 Bez efektu\t2\t1 Bez efektu\tpics\\\n"
    "2\tB.GIF\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\pics\\\n"
    "3\tD.GIF\t*\t3 Shora a zdola\t15\t1 Bez efektu\tC:\\pics\\\n"
    "4\tA.GIF\t\t7 Zprava\t15\t1 Bez efektu\tpics\\\n"
    "5\tA.GIF\t\t7 Zprava\t15\t1 Bez efektu\tpics\\\n"
    "6\tD.GIF\t*\t1 Bez efektu\t5\t7 Zprava\tpics\\\n";

TEST_F(EditorEdits, TwelveMixedEditsAreSavedAsMade) {
  std::vector<std::string> steps = TwelveEdits();
  Append(steps, {"key F2", "key Esc"});
  ProgramRun run = Edit(Steps(steps));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("PREZ.MRQ").out, TwelveEditsList);
}

TEST_F(EditorEdits, UndoWalksBackToTheFileAsLoadedAndRedoForwardAgain) {
  // Undone to the start (one Ctrl+Z more does nothing), the screen and the
  // title are as at the start and the save writes the file as it was.
  std::vector<std::string> steps = {"snapshot @start"};
  Append(steps, TwelveEdits());
  Append(steps, {"snapshot @edited"});
  for (int i = 0; i < 13; ++i) steps.push_back("key Ctrl+z");
  Append(steps, {"snapshot @undone", "key F2", "key Esc"});
  ProgramRun run = Edit(Steps(steps));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  EXPECT_EQ(DifferencesOutside("start", "undone", 0, 0, -1, -1), 0);
  EXPECT_GT(DifferencesOutside("start", "edited", 0, 20, 639, 479), 0);  // the title line's mark
  // Redone with Ctrl+Y and Ctrl+Shift+Z (one more does nothing): the edits
  // as made.
  steps = TwelveEdits();
  for (int i = 0; i < 12; ++i) steps.push_back("key Ctrl+z");
  for (int i = 0; i < 13; ++i) steps.push_back(i % 2 == 0 ? "key Ctrl+y" : "key Ctrl+Shift+z");
  Append(steps, {"key F2", "key Esc"});
  run = Edit(Steps(steps));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("PREZ.MRQ").out, TwelveEditsList);
}

TEST_F(EditorEdits, UndoToTheSavedStateClearsTheUnsavedMark) {
  // A save between edits: undo back to it clears the mark, a new edit after
  // an undo drops the redo steps.
  ProgramRun run = Edit(Steps({"key Right", "key Enter", "key F2", "snapshot @saved", "key Enter",
                               "snapshot @changed", "key Ctrl+z", "snapshot @back", "key Ctrl+z", "key Down",
                               "key Enter", "key Ctrl+y", "key F2", "key Esc"}));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The title lines (the 20 rows above the rest).
  EXPECT_EQ(DifferencesOutside("saved", "back", 0, 20, 639, 479), 0);
  EXPECT_GT(DifferencesOutside("saved", "changed", 0, 20, 639, 479), 0);
  std::string expected = original;
  expected[1 * 89 + 13] = 0;  // B unmarked; A as loaded
  EXPECT_EQ(ReadHostFile(Presentation()), expected);
}

TEST_F(EditorEdits, RunsOfSlidesMoveCopyPasteAndTakeAnEffect) {
  ProgramRun run = Edit(Steps({
      // The run A B C moved down, then up twice (once is all it can).
      "key Shift+Down", "key Shift+Down", "key Ctrl+Down", "snapshot @run", "key Ctrl+Up", "key Ctrl+Up",
      // Copied, and pasted before D: A B C A B C D.
      "key Ctrl+c", "key Down", "key Ctrl+v",
      // The pasted A B deleted: A B C C D.
      "key Shift+Down", "key Del",
      // On the blank last row Ctrl+V pastes at the end: A B C C D A B C.
      "key PgDn", "key Ctrl+v",
      // The run of the last two (from the blank row up) gets draw effect 7.
      "key PgDn", "key Shift+Up", "key Shift+Up", "key Right", "key Right", "key Enter",
      "key Alt+p", "key Enter", "snapshot @effect", "key F2", "key Esc"}));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("PREZ.MRQ").out,
            "1\tA.GIF\t*\t1 Bez efektu\t5\t1 Bez efektu\tpics\\\n"
            "2\tB.GIF\t*\t3 Shora a zdola\t5\t1 Bez efektu\tpics\\\n"
            "3\tC.GIF\t*\t1 Bez efektu\t2\t1 Bez efektu\tpics\\\n"
            "4\tC.GIF\t*\t1 Bez efektu\t2\t1 Bez efektu\tpics\\\n"
            "5\tD.GIF\t*\t1 Bez efektu\t5\t4 Od středu\tpics\\\n"
            "6\tA.GIF\t*\t1 Bez efektu\t5\t1 Bez efektu\tpics\\\n"
            "7\tB.GIF\t*\t7 Zprava\t5\t1 Bez efektu\tpics\\\n"
            "8\tC.GIF\t*\t7 Zprava\t2\t1 Bez efektu\tpics\\\n");
  for (const char* name : {"run", "effect"}) ExpectGolden(name);
}

TEST_F(EditorEdits, PastingUntilMemoryRunsOutKeepsTheListWhole) {
  // A small memory: the pastes of the four slides stop with a message box
  // when the slide nodes no longer fit; the list stays as the last paste
  // left it, and undo (of the last paste) and save still work.
  std::string script = "0.5 key Shift+Down\n0.8 key Shift+Down\n1.1 key Shift+Down\n1.4 key Ctrl+c\n";
  for (int i = 0; i < 300; ++i) script += std::to_string(2 + i / 5) + "." + std::to_string(i % 5 * 2) + " key Ctrl+v\n";
  script += "70.0 snapshot @out_of_memory\n70.5 key Enter\n71.0 key Ctrl+z\n71.5 key F2\n72.0 key Esc\n";
  ProgramRun run = Edit(script, {"PREZ.MRQ"}, {{"MRQ_MEMORY", "150000"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string saved = ReadHostFile(Presentation());
  ASSERT_EQ(saved.size() % original.size(), 0u);
  EXPECT_GT(saved.size(), 2 * original.size());
  EXPECT_LT(saved.size(), 300 * original.size());
  // Each paste went before the first slide of the one before it, after C:
  // A B C, then A B C D as often as it was pasted, then D.
  std::string expected = original.substr(0, 3 * 89);
  for (size_t n = 1; n < saved.size() / original.size(); ++n) expected += original;
  expected += original.substr(3 * 89);
  EXPECT_TRUE(saved == expected) << saved.size() / 89 << " slides saved";
  ExpectGolden("out_of_memory");
}

TEST_F(EditorEdits, EffectTriedInPlaceLeavesTheScreenAsBefore) {
  // B: drawn with effect 3, shown 5 seconds, erased with effect 1; then D
  // (erase effect 4), cut short by Esc.
  ProgramRun run = Edit(
      "0.5 key Down\n0.8 key Right\n1.0 snapshot @before\n1.3 key F6\n3.0 snapshot @trying\n"
      "9.0 snapshot @after\n9.3 key Down\n9.6 key Down\n10.0 snapshot @before_d\n10.3 key F6\n"
      "11.0 key Esc\n12.0 snapshot @after_d\n12.5 key Esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(DifferencesOutside("before", "after", 0, 0, -1, -1), 0);
  EXPECT_EQ(DifferencesOutside("before_d", "after_d", 0, 0, -1, -1), 0);
  EXPECT_GT(DifferencesOutside("before", "trying", 0, 0, -1, -1), 100000);
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  ExpectGolden("trying");
}

TEST_F(EditorEdits, BottomLineShowsThePicturesFactsOrWhyItDoesNotShow) {
  // E.GIF, cut short, in place of D: its reason on the bottom line, and F6
  // says it instead of a show.
  ProgramRun run = Edit(Steps({"snapshot @facts", "key Down", "key Down", "key Down", "key Enter", "key e",
                               "key Enter", "", "", "snapshot @facts_broken", "key F6", "snapshot @try_broken",
                               "key Enter", "key Ctrl+z", "key Esc"}));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Presentation()), original);
  for (const char* name : {"facts", "facts_broken", "try_broken"}) ExpectGolden(name);
}

TEST_F(EditorEdits, PhotoChosenInTheChooserIsPreparedForTheAdapterAndPlays) {
  // A 400 x 300 photo in colour gradients, fitted to the screen when prepared.
  RgbFrame photo{400, 300, {}};
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      photo.pixels.push_back(static_cast<uint8_t>(x * 255 / 399));
      photo.pixels.push_back(static_cast<uint8_t>(y * 255 / 299));
      photo.pixels.push_back(static_cast<uint8_t>(255 - x * 255 / 399));
    }
  }
  std::string reason;
  ASSERT_TRUE(WritePngFile(scratch.File("pics/PHOTO.PNG"), photo, &reason)) << reason;
  const struct {
    const char* adapter;
    const char* height;
  } cases[] = {{"vga", "480"}, {"ega", "350"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    WriteHostFile(Presentation(), original);
    std::filesystem::remove(scratch.File("PHOTO.BMP"));
    const std::string adapter = c.adapter;
    // Ins, the folder pics\, B.GIF and then the photo highlighted, chosen.
    ProgramRun run = Edit(Steps({"key Ins", "key p", "key Enter", "key b", "", "snapshot @chooser_preview_" + adapter,
                                 "key p", "", "snapshot @chooser_photo_" + adapter, "key Enter", "", "", "key F2",
                                 "key Esc"}),
                          {"PREZ.MRQ"}, {{"MRQ_ADAPTER", c.adapter}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The prepared picture in the presentation's folder, first in the list.
    const std::string list = List("PREZ.MRQ").out;
    EXPECT_EQ(list.rfind("1\tPHOTO.BMP\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\\n2\tA.GIF\t", 0), 0u) << list;
    ProgramRun info = RunProgram("mrqtool", {"info", "PHOTO.BMP"}, Drive(), scratch.path());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("width=640\nheight=" + std::string(c.height) + "\ndepth=4\n"), std::string::npos)
        << info.out;
    // The player shows it: the screen after the first slide is drawn is
    // the photo, hardly any of it black.
    const std::string playedShot = scratch.File("temp/played.png");
    WriteHostFile(scratch.File("play.script"), "1.5 snapshot " + playedShot + "\n2.0 key Esc\n");
    ProgramRun played = RunProgram("mrq", {"PREZ.MRQ"},
                                   {{"MRQ_DRIVE_C", scratch.path()}, {"MRQ_CLOCK", "virtual"}, {"TEMP", "C:\\temp"},
                                    {"MRQ_SCRIPT", scratch.File("play.script")}, {"MRQ_ADAPTER", c.adapter}},
                                   scratch.path());
    EXPECT_EQ(played.exitCode, 0) << played.err;
    RgbImage screen;
    ASSERT_TRUE(ReadPng(playedShot, &screen));
    size_t black = 0;
    for (size_t at = 0; at + 2 < screen.pixels.size(); at += 3) {
      black += screen.pixels[at] == 0 && screen.pixels[at + 1] == 0 && screen.pixels[at + 2] == 0;
    }
    EXPECT_LT(black, screen.pixels.size() / 3 / 20);
    // The snapshots are PNG files in the presentation's folder too, which
    // the chooser of the next run would list: they go when compared.
    for (const std::string name : {"chooser_preview_", "chooser_photo_"}) {
      ExpectGolden(name + adapter);
      std::filesystem::remove(Shot(name + adapter));
    }
  }
}

}  // namespace
