#include "player/ui/slide_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/host/sdl_window.h"
#include "player/input/key_codes.h"
#include "player/ui/effect_names.h"
#include "tests/player/ui/dialog_fixture.h"

namespace {

// Slide n: "P<n>.PCX", marked, draw effect n mod 12 + 1, n mod 30 seconds,
// erase effect n mod 13 + 1.
std::string Presentation(int slides) {
  std::string bytes;
  for (int n = 1; n <= slides; ++n) {
    SlideRecord record{};
    SetSlideName(record, "P" + std::to_string(n) + ".PCX");
    record.marked = 1;
    record.drawEffect = static_cast<uint16_t>(n % 12 + 1);
    record.time = static_cast<uint8_t>(n % 30);
    record.eraseEffect = static_cast<uint16_t>(n % 13 + 1);
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  return bytes;
}

class SlideListViewTest : public SlideDialogTest {
 protected:
  SlideListView& View() { return *TheSlideListView; }

  void Load(int slides) {
    WriteHostFile(scratch.File("show.mrq"), Presentation(slides));
    ASSERT_EQ(LoadPresentation("C:\\SHOW.MRQ"), 0);
    View().ShowList();
  }

  void Key(int16_t key) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    View().HandleEvent();
    EXPECT_EQ(InputEvent.kind, EventNothing) << "the view clears the keys it gets";
  }

  // The report the scroll bar makes when its value changed by change: the
  // bar already shows the new value.
  void ScrollReport(int16_t change) {
    ScrollBar& bar = *View().scrollBar;
    bar.SetParams(bar.Maximum(), static_cast<int16_t>(bar.Value() + change), bar.PageStep());
    View().DrawChildren();
    MakeCommandEvent(change > 0 ? CommandPageDown : CommandPageUp, &bar, static_cast<uint16_t>(change));
    View().HandleEvent();
    EXPECT_EQ(InputEvent.kind, EventNothing);
  }

  // Feeds the view every event for the next seconds of emulated time (a
  // held button gives an event at every poll).
  void HandleFor(double seconds) {
    const uint64_t end = EmulatedMs() + static_cast<uint64_t>(seconds * 1000);
    while (EmulatedMs() < end) {
      GetEvent();
      if (InputEvent.kind == EventCommand) commands.push_back(InputEvent.command);
      if (InputEvent.kind != EventNothing) View().HandleEvent();
    }
  }
  std::vector<uint16_t> commands;  // the command events the view was given

  // A cell shows highlighted: its background is the shadow colour.
  static bool Highlighted(int16_t row, int16_t column) {
    return Pixel(ColumnSpans[column].x1 + 2, CellTop(row) + 2) == ShadowColour;
  }
};

TEST_F(SlideListViewTest, AfterConstructionTheListHoldsTheBlankSlide) {
  EXPECT_EQ(View().count, 1);
  EXPECT_EQ(View().visibleRows, 1);
  EXPECT_EQ(View().currentIndex, 1);
  EXPECT_EQ(View().topIndex, 1);
  EXPECT_EQ(View().currentColumn, 1);
  EXPECT_EQ(View().currentNode, FirstSlide);
  EXPECT_EQ(View().CurrentChild(), View().scrollBar);
  EXPECT_TRUE(View().HasOption(OptionSelectable));
  EXPECT_EQ(View().scrollBar->Options(), OptionVerticalBar | OptionReportWhileDragging);
  EXPECT_EQ(View().scrollBar->PageStep(), 5);
  // The bar over the one blank slide: value 0 of maximum 0 (see ShowList).
  EXPECT_EQ(View().scrollBar->Maximum(), 0);
  EXPECT_EQ(View().scrollBar->Value(), 0);
  // ListLeft 78 of the dialog layout: the rows area inside the outlines.
  EXPECT_EQ(View().Bounds(), (Rect{80, 21, 639, 458}));
  EXPECT_EQ(View().rowsArea, (Rect{84, 52, 615, 454}));
}

// The view of the blank slide alone, just made or after an empty
// presentation was loaded: its bar stands at the top, and clicks on the
// arrows and the track move neither the thumb nor the current slide.
TEST_F(SlideListViewTest, TheBlankSlideAloneHasAStillBar) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "an empty presentation loaded" : "just made");
    if (loaded) Load(0);
    ASSERT_EQ(View().count, 1);
    EXPECT_EQ(View().scrollBar->Maximum(), 0);
    EXPECT_EQ(View().scrollBar->Value(), 0);
    View().Draw();
    const std::vector<uint8_t> drawn = Screen();
    for (const char* y : {" 450", " 55", " 300", " 70"}) {
      SCOPED_TRACE(y);
      Script(std::string("0.01 down left 626") + y + "\n0.05 up left 626" + y + "\n");
      HandleFor(0.1);
      EXPECT_EQ(View().currentIndex, 1);
      EXPECT_EQ(View().scrollBar->ThumbOffset(), 0);
      EXPECT_EQ(Differences(drawn, Screen()), 0);
    }
  }
}

// The view's bounds and its bar's with ListLeft 0 on both screens.
void ExpectBoundsWithListLeft0(const Rect& view, const Rect& bar) {
  ListLeft = 0;
  CreateSlideListView();
  EXPECT_EQ(TheSlideListView->Bounds(), view);
  EXPECT_EQ(TheSlideListView->scrollBar->Bounds(), bar);
}

TEST_F(SlideListViewTest, BoundsOnVga) { ExpectBoundsWithListLeft0(Rect{2, 21, 639, 458}, Rect{614, 27, 634, 434}); }

class EgaSlideListViewTest : public SlideListViewTest {
 protected:
  EgaSlideListViewTest() { adapter = EmulatedAdapter::Ega; }
};

TEST_F(EgaSlideListViewTest, BoundsOnEga) { ExpectBoundsWithListLeft0(Rect{2, 21, 639, 328}, Rect{614, 27, 634, 304}); }

// On 640 x 350 the table holds the 13 rows that fit inside the view: it
// pages and scrolls by them and draws nothing below the view.
TEST_F(EgaSlideListViewTest, TheTableKeepsToTheRowsThatFitTheScreen) {
  FillRectColour(6, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  const std::vector<uint8_t> desktopBelow = Screen();
  Load(24);
  EXPECT_EQ(View().visibleRows, 20) << "the counter the player keeps";
  EXPECT_EQ(View().PageRows(), 13);
  EXPECT_EQ(View().ShownRows(), 13);
  const int width = Graphics.largestX + 1;
  auto belowTheView = [&](const std::vector<uint8_t>& screen) {
    return std::vector<uint8_t>(screen.begin() + (View().Bounds().y2 + 1) * width, screen.end());
  };
  struct Step {
    int16_t key;
    int16_t current, top;
  };
  View().Draw();
  for (int i = 0; i < 12; ++i) Key(KeyDown);
  for (const Step& step :
       {Step{0, 13, 1}, Step{KeyDown, 14, 2}, Step{KeyPgDn, 25, 13}, Step{KeyPgUp, 12, 1}, Step{KeyPgUp, 1, 1}}) {
    SCOPED_TRACE(step.current);
    if (step.key != 0) Key(step.key);
    EXPECT_EQ(View().currentIndex, step.current);
    EXPECT_EQ(View().topIndex, step.top);
    EXPECT_TRUE(Highlighted(static_cast<int16_t>(step.current - step.top + 1), 1));
    EXPECT_EQ(belowTheView(Screen()), belowTheView(desktopBelow));
  }
  // The bar's report to the end scrolls the last slide into row 13.
  ScrollReport(24);
  EXPECT_EQ(View().currentIndex, 25);
  EXPECT_EQ(View().topIndex, 13);
  EXPECT_EQ(belowTheView(Screen()), belowTheView(desktopBelow));
  // A click under the last row chooses nothing.
  Script("0.1 down left 350 320\n0.2 up left 350 320\n");
  HandleFor(0.5);
  EXPECT_EQ(View().currentIndex, 25);
}

TEST_F(SlideListViewTest, NodeAtFindsEverySlideOfALongList) {
  Load(300);
  EXPECT_EQ(View().count, 301);
  EXPECT_EQ(View().NodeAt(0), nullptr);
  EXPECT_EQ(View().NodeAt(-5), nullptr);
  for (int16_t position : {1, 44, 255, 256, 257, 300}) {
    ASSERT_NE(View().NodeAt(position), nullptr) << position;
    EXPECT_EQ(SlideName(View().NodeAt(position)->record), "P" + std::to_string(position) + ".PCX");
  }
  EXPECT_EQ(View().NodeAt(301), TailSlide);
  EXPECT_EQ(View().NodeAt(302), nullptr);
}

TEST_F(SlideListViewTest, AMarkSetAbovePosition255EditsThatSlide) {
  Load(300);
  View().Draw();
  ScrollReport(300);  // the thumb dragged to the end: the blank slide 301
  Key(KeyUp);
  EXPECT_EQ(View().currentIndex, 300);
  EXPECT_EQ(View().topIndex, 282);
  ASSERT_NE(View().currentNode, nullptr);
  EXPECT_EQ(SlideName(View().currentNode->record), "P300.PCX");
  Key(KeyRight);
  Key(KeyEnter);
  EXPECT_EQ(View().NodeAt(300)->record.marked, 0);
  EXPECT_EQ(View().NodeAt(300 - 256)->record.marked, 1);
}

// The cells' fixed spans cover a few pixels that the view draws otherwise:
// the outlines at x 83, 120 and 265 and the scroll bar's left columns from
// x 616. A fresh drawing has them, a row cleared by a move does not.
bool OverlapsNeighbour(int x) { return x == 83 || x == 120 || x == 265 || (x >= 616 && x <= 619); }

// Moving the current slide: the counters afterwards, the scroll bar's value,
// and the rows that were cleared and drawn again. The screen must equal the
// view drawn anew in the same state, except where a cleared row's cells
// overlap their neighbours: those pixels tell exactly which rows a move drew
// again, and every other pixel that the scroll moved must be right.
TEST_F(SlideListViewTest, MovesScrollTheRowsAndRedrawOnlyTheRowsThatCameIn) {
  struct Case {
    const char* name;
    std::vector<int16_t> keys;  // before the move
    int16_t key;                // the move, or 0 for a scroll report
    int16_t report;
    int16_t current, top;
    std::vector<int16_t> clearedRows;
  };
  const std::vector<int16_t> toRow20(19, KeyDown);
  std::vector<int16_t> toRow1Top2(20, KeyDown);
  toRow1Top2.insert(toRow1Top2.end(), 19, KeyUp);
  std::vector<int16_t> toTop6Row1{KeyPgDn};
  toTop6Row1.insert(toTop6Row1.end(), 15, KeyUp);
  const Case cases[] = {
      {"Down on the last visible row", toRow20, KeyDown, 0, 21, 2, {20}},
      {"Down inside the rows", {}, KeyDown, 0, 2, 1, {}},
      {"Up on the first row below the top", toRow1Top2, KeyUp, 0, 1, 1, {1}},
      {"Up on the first slide", {}, KeyUp, 0, 1, 1, {}},
      {"PgUp at 2 moves by one", {KeyDown}, KeyPgUp, 0, 1, 1, {}},
      {"PgUp further up", {KeyPgDn}, KeyPgUp, 0, 1, 1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"PgDn", {}, KeyPgDn, 0, 21, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"PgDn one before the blank slide moves by one", {KeyPgDn, KeyPgDn, KeyUp}, KeyPgDn, 0, 26, 7, {}},
      {"Down on the blank slide", {KeyPgDn, KeyPgDn}, KeyDown, 0, 26, 7, {}},
      {"the bar's report of 5 at row 18", std::vector<int16_t>(17, KeyDown), 0, 5, 23, 4, {18, 19, 20}},
      {"the bar's report to the end", {}, 0, 25, 26, 7, {15, 16, 17, 18, 19, 20}},
      {"the bar's report of -3 at the top", toTop6Row1, 0, -3, 3, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(25);
    View().currentColumn = 1;
    View().Draw();
    for (int16_t key : c.keys) Key(key);
    View().Draw();
    if (c.key != 0) {
      Key(c.key);
    } else {
      ScrollReport(c.report);
    }
    EXPECT_EQ(View().currentIndex, c.current);
    EXPECT_EQ(View().topIndex, c.top);
    EXPECT_EQ(View().currentNode, View().NodeAt(c.current));
    EXPECT_EQ(View().scrollBar->Value(), c.current - 1);
    EXPECT_TRUE(Highlighted(static_cast<int16_t>(c.current - c.top + 1), 1));
    EXPECT_TRUE(Highlighted(static_cast<int16_t>(c.current - c.top + 1), 0));

    std::vector<uint8_t> moved = Screen();
    View().Draw();
    std::vector<uint8_t> fresh = Screen();
    auto cleared = [&](int y) {
      for (int16_t row : c.clearedRows) {
        if (y >= CellTop(row) && y <= CellBottom(row)) return true;
      }
      return false;
    };
    const int width = Graphics.largestX + 1;
    int unexpected = 0;
    for (size_t i = 0; i < moved.size(); ++i) {
      int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
      if (moved[i] != fresh[i] && !(OverlapsNeighbour(x) && cleared(y))) ++unexpected;
    }
    EXPECT_EQ(unexpected, 0);
    for (int16_t row = 1; row <= TableRows; ++row) {
      size_t at = static_cast<size_t>(CellTop(row) + 2) * width + 120;
      bool wasCleared = std::find(c.clearedRows.begin(), c.clearedRows.end(), row) != c.clearedRows.end();
      EXPECT_EQ(moved[at] != fresh[at], wasCleared) << "row " << row;
    }
  }
}

// Digits typed straight into the time cell and Enter set the slide's time,
// limited to 1 ... 250 as in the time dialog; the cell shows the digits as
// they come and the new time at the end, as a fresh drawing of the table
// would. Any other key drops the digits; the blank slide takes none.
TEST_F(SlideListViewTest, ATimeTypedIntoTheTimeCellIsTakenWithEnter) {
  Load(3);
  View().currentColumn = TimeColumn;
  View().Draw();
  struct Case {
    const char* keys;  // digits, 'e' Enter, 'b' Backspace, 'd' Down, 'u' Up
    uint8_t time;      // the time of slide 1 afterwards
    int beeps;
  };
  const Case cases[] = {
      {"12e", 12, 0}, {"7e", 7, 0}, {"250e", 250, 0}, {"300e", 250, 1}, {"0e", 1, 0},
      {"1234e", 123, 1}, {"19b3e", 13, 0}, {"45du", 13, 0},  // Down drops the digits
      {"4bb", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    uint64_t beepMs = 0;
    for (const char* k = c.keys; *k != '\0'; ++k) {
      const int16_t key = *k == 'e'   ? KeyEnter
                          : *k == 'b' ? KeyBackspace
                          : *k == 'd' ? KeyDown
                          : *k == 'u' ? KeyUp
                                      : *k;
      const uint64_t before = EmulatedMs();
      Key(key);
      if (key != KeyDown && key != KeyUp) beepMs += EmulatedMs() - before;
    }
  EXPECT_EQ(View().currentIndex, 1);
    EXPECT_EQ(View().currentNode->record.time, c.time);
    EXPECT_EQ(beepMs / 5, static_cast<uint64_t>(c.beeps));
    const std::vector<uint8_t> typed = Screen();
    View().Draw();
    EXPECT_EQ(Differences(typed, Screen()), 0);
  }
  // The blank last slide has no time to set: digits and Enter do nothing
  // but open no dialog either (its cells other than the picture do nothing).
  Key(KeyDown);
  Key(KeyDown);
  Key(KeyDown);
  ASSERT_EQ(View().currentIndex, 4);
  const std::vector<uint8_t> blank = Screen();
  Key('5');
  Key(KeyEnter);
  EXPECT_EQ(Differences(blank, Screen()), 0);
}

TEST_F(SlideListViewTest, LeftAndRightWrapBetweenTheColumns) {
  Load(3);
  View().Draw();
  struct Case {
    int16_t from, key, to;
  };
  for (const Case& c : {Case{5, KeyRight, 1}, Case{1, KeyLeft, 5}, Case{3, KeyRight, 4}, Case{3, KeyLeft, 2}}) {
    SCOPED_TRACE(c.from);
    View().currentColumn = c.from;
    View().Draw();
    Key(c.key);
    EXPECT_EQ(View().currentColumn, c.to);
    for (int16_t column = 0; column <= 5; ++column) {
      EXPECT_EQ(Highlighted(1, column), column == 0 || column == c.to) << column;
    }
  }
}

TEST_F(SlideListViewTest, InsAndDelPutBackTheirCommands) {
  Load(3);
  for (const auto& [key, command] : {std::pair{KeyIns, CommandInsertPicture}, std::pair{KeyDel, CommandDeleteSlide}}) {
    Key(key);
    GetEvent();
    EXPECT_EQ(InputEvent.kind, EventCommand);
    EXPECT_EQ(InputEvent.command, command);
  }
}

TEST_F(SlideListViewTest, ASingleClickOnlyMakesTheCellCurrent) {
  Load(5);
  View().Draw();
  // Row 3 of the draw effect column.
  Script("0.1 down left 350 97\n0.2 up left 350 97\n");
  HandleFor(0.5);
  EXPECT_EQ(View().currentIndex, 3);
  EXPECT_EQ(View().currentColumn, 3);
  EXPECT_EQ(View().currentNode, View().NodeAt(3));
  EXPECT_EQ(View().scrollBar->Value(), 2);
  EXPECT_TRUE(Highlighted(3, 3));
  EXPECT_TRUE(Highlighted(3, 0));
  EXPECT_FALSE(Highlighted(1, 1));
  EXPECT_FALSE(Highlighted(1, 0));
  EXPECT_EQ(RestoreStore.count, 0) << "no menu was opened";
  EXPECT_EQ(+View().NodeAt(3)->record.drawEffect, 3 % 12 + 1);
  // The number column and the space under the rows choose nothing.
  Script("0.1 down left 100 97\n0.2 up left 100 97\n0.3 down left 350 200\n0.4 up left 350 200\n");
  HandleFor(0.6);
  EXPECT_EQ(View().currentIndex, 3);
  EXPECT_EQ(View().currentColumn, 3);
}

// A double click on a cell of slide 2 (row 2, y 72 ... 91): the cell becomes
// current and its editor opens; what the script then does in it.
TEST_F(SlideListViewTest, ADoubleClickOpensTheCellsEditor) {
  DoubleClickTime = 50;
  struct Case {
    const char* name;
    int x;
    const char* inEditor;
  };
  const Case cases[] = {
      {"picture", 150, ""},
      {"mark", 280, ""},
      {"draw effect, OK", 350, "0.5 key Alt+d\n0.6 key Enter\n"},
      {"draw effect, Esc", 350, "0.5 key Alt+d\n0.6 key Esc\n"},
      {"draw effect, Zpět", 350, "0.5 key Alt+d\n0.6 key Tab\n0.65 key Tab\n0.7 key Enter\n"},
      {"time", 450, "0.5 key Alt+e\n0.6 key Enter\n"},
      {"time, Esc", 450, "0.5 key Alt+e\n0.6 key Esc\n"},
      {"erase effect", 550, "0.5 key Alt+d\n0.6 key Enter\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(5);
    commands.clear();
    View().Draw();
    std::vector<uint8_t> before = Screen();
    std::string at = " " + std::to_string(c.x) + " 80\n";
    Script("0.1 down left" + at + "0.15 up left" + at + "0.2 down left" + at + "0.25 up left" + at + c.inEditor);
    HandleFor(1.0);
    const SlideRecord& slide = View().NodeAt(2)->record;
    EXPECT_EQ(View().currentIndex, 2);
    EXPECT_EQ(RestoreStore.count, 0) << "the editor closed and put the screen back";
    std::string name = c.name;
    if (name == "picture") {
      EXPECT_EQ(commands, std::vector<uint16_t>{CommandChangePicture});
    } else if (name == "mark") {
      EXPECT_EQ(slide.marked, 0);
    } else if (name == "draw effect, OK") {
      EXPECT_EQ(+slide.drawEffect, 8);
    } else if (name == "draw effect, Esc" || name == "draw effect, Zpět") {
      EXPECT_EQ(+slide.drawEffect, 2 % 12 + 1);
    } else if (name == "time") {
      EXPECT_EQ(slide.time, 255);
    } else if (name == "time, Esc") {
      EXPECT_EQ(slide.time, 2) << "the time the dialog changed is put back";
    } else {
      EXPECT_EQ(+slide.eraseEffect, 8);
    }
    // What the view shows after the edit is what it draws for the slide,
    // but where the edited cell overlaps its neighbours.
    std::vector<uint8_t> edited = Screen();
    View().Draw();
    std::vector<uint8_t> fresh = Screen();
    const int width = Graphics.largestX + 1;
    int unexpected = 0;
    for (size_t i = 0; i < edited.size(); ++i) {
      if (edited[i] != fresh[i] && !OverlapsNeighbour(static_cast<int>(i) % width)) ++unexpected;
    }
    EXPECT_EQ(unexpected, 0);
    EXPECT_GT(Differences(before, Screen()), 0);
  }
}

// Clicks on the scroll bar (screen x 616 ... 636, y 48 ... 455): its report
// moves the current slide by the bar's change. One click is one step (an
// arrow's slide, a page area's five), however long the button is held under
// the repeat delay; held longer, it repeats at a steady rate.
class SlideListClickTest : public SlideListViewTest {
 protected:
  // A press and a release holdMs apart at y on the bar; the change of the
  // current slide, or nothing when the press was never seen (on the real
  // clock a busy machine may poll only after the release).
  std::optional<int> Click(int y, int holdMs) {
    const std::string at = " 626 " + std::to_string(y) + "\n";
    char release[32];
    std::snprintf(release, sizeof release, "%.3f up left", 0.01 + holdMs / 1000.0);
    const uint16_t presses = MouseState.presses;
    const int before = View().currentIndex;
    Script("0.01 down left" + at + release + at);
    HandleFor(0.1 + holdMs / 1000.0);
    EXPECT_EQ(View().scrollBar->Value(), View().currentIndex - 1);
    EXPECT_EQ(View().currentNode, View().NodeAt(View().currentIndex));
    EXPECT_TRUE(Highlighted(static_cast<int16_t>(View().currentIndex - View().topIndex + 1), 1));
    if (MouseState.presses == presses) return std::nullopt;
    return View().currentIndex - before;
  }

  void ExpectClicksStepOnce(double repeatAfter) {
    Load(60);
    View().Draw();
    struct Case {
      const char* what;
      int y;
      int step;
    };
    // The down arrow, the page below the thumb, the up arrow.
    const Case cases[] = {{"down arrow", 450, 1}, {"page below", 400, 5}, {"up arrow", 55, -1}};
    for (int holdMs : {10, 50, 100, 200}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(holdMs) + " ms on the " + c.what);
        std::optional<int> step = Click(c.y, holdMs);
        if (step.has_value()) {
          EXPECT_EQ(*step, c.step);
        }
      }
    }
    std::optional<int> held = Click(450, static_cast<int>(repeatAfter * 1000));
    ASSERT_TRUE(held.has_value() || Machine().clock == ClockKind::Real);
    if (held.has_value()) {
      EXPECT_GT(*held, 1) << "a held arrow repeats";
    }
    // About 20 steps a second after the first 0.4 s, in DOS clock ticks.
    if (Machine().clock == ClockKind::Virtual) {
      EXPECT_NEAR(*held, 1 + (repeatAfter - 0.4) * 18.2, 2);
    }
  }
};

TEST_F(SlideListClickTest, AClickMovesOneStepAndAHeldButtonRepeats) { ExpectClicksStepOnce(1.0); }

class SlideListRealClockTest : public SlideListClickTest {
 protected:
  SlideListRealClockTest() { clock = ClockKind::Real; }
};

TEST_F(SlideListRealClockTest, AClickMovesOneStepAndAHeldButtonRepeats) { ExpectClicksStepOnce(1.0); }

TEST_F(SlideListViewTest, TheBlankSlidesPictureCellAsksForAPictureAndItsOtherCellsDoNothing) {
  Load(2);
  View().Draw();
  Key(KeyDown);
  Key(KeyDown);
  ASSERT_EQ(View().currentNode, TailSlide);
  std::vector<uint8_t> before = Screen();
  for (int16_t column = 2; column <= 5; ++column) {
    View().currentColumn = column;
    View().ActivateCell(column);
    EXPECT_EQ(RestoreStore.count, 0);
  }
  EXPECT_EQ(TailSlide->record.marked, 0);
  EXPECT_EQ(Differences(before, Screen()), 0);
  View().ActivateCell(1);
  GetEvent();
  EXPECT_EQ(InputEvent.command, CommandInsertPicture);
}

// The view with ListLeft 78 over a loaded presentation; slide 2's draw
// effect chosen in its menu and its time set in the time dialog. The
// snapshots are compared with the golden PNGs (MRQ_UPDATE_GOLDEN=1 writes
// them anew: look at them first). With MRQ_UI_WINDOW set the emulated screen
// is in a window.
class SlideListSceneTest : public SlideListViewTest {
 protected:
  void SetUp() override {
    if (std::getenv("MRQ_UI_WINDOW") != nullptr) {
      ToolkitMachine machine;
      machine.video = VideoOutput::Window;
      StartToolkit(machine);
      ASSERT_TRUE(HostWindowOpen()) << "no window: is DISPLAY set?";
      CreateSlideListView();
    } else {
      SlideListViewTest::SetUp();
    }
  }
};

TEST_F(SlideListSceneTest, ACellEditedThroughTheDrawEffectMenuAndTheTimeDialog) {
  FillRectColour(6, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  Load(24);
  ASSERT_EQ(ListLeft, 78);
  View().Draw();
  Script("0.1 snapshot " + Shot("slide_list_1") +
         "\n0.2 key Down\n0.3 key Right\n0.4 key Right\n0.5 key Enter\n0.6 key Alt+d\n0.7 snapshot " +
         Shot("slide_list_2") + "\n0.8 key Enter\n0.9 key Right\n1.0 key Enter\n1.1 key Alt+a\n1.2 key Del\n" +
         "1.25 key Del\n1.3 key 4\n1.4 snapshot " + Shot("slide_list_3") + "\n1.5 key Enter\n1.6 snapshot " +
         Shot("slide_list_4") + "\n1.7 key F10\n");
  for (int events = 0; events < 20; ++events) {
    NextEvent();
    if (InputEvent.kind == EventKey && InputEvent.key == KeyF10) break;
    View().HandleEvent();
  }
  const SlideRecord& slide = View().NodeAt(2)->record;
  EXPECT_EQ(+slide.drawEffect, 8);
  EXPECT_EQ(slide.time, 42);
  for (int n = 1; n <= 4; ++n) ExpectGolden("slide_list_" + std::to_string(n));
}

// The same scene in a window of a virtual X server.
TEST(SlideListSceneWindow, SameSnapshotsInAWindow) {
  if (std::getenv("MRQ_UI_WINDOW") != nullptr) GTEST_SKIP() << "already in the window run";
  ProgramRun run;
  if (!RunSelfInVirtualDisplay("SlideListSceneTest.*", {{"MRQ_UI_WINDOW", "1"}}, &run)) {
    GTEST_SKIP() << "needs xvfb-run";
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
}

}  // namespace
