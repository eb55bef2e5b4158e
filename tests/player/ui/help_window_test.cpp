#include "player/ui/help_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos/codepage.h"
#include "platform/host/sdl_window.h"
#include "player/input/key_codes.h"
#include "player/ui/button.h"
#include "player/ui/message_box.h"
#include "tests/player/ui/help_fixtures.h"

namespace {

const std::string GoldenFolder = std::string(MRQ_TEST_SOURCE_DIR) + "/golden";

// A dialog whose F1 asks for a topic of its own.
class TopicDialog : public Dialog {
 public:
  TopicDialog(const Rect& r, uint16_t topic) : Dialog(r, OptionCentred, "Dialog") { helpContext = topic; }
};

class HelpWindowTest : public HelpViewerTest {
 protected:
  void TearDown() override {
    if (window != nullptr) window->Done(true);
    window = nullptr;
    HelpViewerTest::TearDown();
  }

  void Open(int16_t topic, int16_t line = 0) {
    window = new HelpWindow(topic, line);
    ASSERT_TRUE(window->TopicShown());
    window->Draw();
  }
  void Command(uint16_t command) {
    ClearEvent(InputEvent);
    MakeCommandEvent(command, nullptr, 0);
    window->HandleEvent();
  }
  void Key(int16_t key) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    window->HandleEvent();
  }
  void ExpectShown(int16_t topic, int16_t line) const {
    EXPECT_EQ(window->Topic(), topic);
    EXPECT_EQ(window->TextView()->TopLine(), line);
  }
  static void ExpectHistory(const std::vector<HelpHistoryEntry>& entries) {
    ASSERT_EQ(HelpHistoryCount(), entries.size());
    for (size_t n = 0; n < entries.size(); ++n) {
      EXPECT_EQ(HelpHistoryEntryAt(static_cast<uint8_t>(n + 1)).topic, entries[n].topic) << "entry " << n + 1;
      EXPECT_EQ(HelpHistoryEntryAt(static_cast<uint8_t>(n + 1)).line, entries[n].line) << "entry " << n + 1;
    }
  }

  // The screen while a message box with the text is open.
  std::string MessageShot(const std::string& utf8) {
    std::string shot = scratch.File("expected_box.png");
    Script("0.1 snapshot " + shot + "\n0.2 key Enter\n");
    MessageBox(Utf8ToKamenicky(utf8));
    return shot;
  }
  static bool SameImage(const std::string& a, const std::string& b) {
    RgbImage first, second;
    if (!ReadPng(a, &first) || !ReadPng(b, &second)) return false;
    return CompareImages(first, second).empty();
  }

  HelpWindow* window = nullptr;
};

TEST_F(HelpWindowTest, TheWindowsLayout) {
  Open(3);
  EXPECT_EQ(window->Bounds().x1, WindowX);
  EXPECT_EQ(window->Bounds().x2, WindowX + 334);
  EXPECT_EQ(window->Bounds().y2, WindowY + 479);
  EXPECT_EQ(window->Title(), Utf8ToKamenicky("Nápověda"));
  EXPECT_EQ(window->CurrentChild(), window->TextView());
  EXPECT_EQ(window->Bar()->Options() & (OptionVerticalBar | OptionReportWhileDragging),
            OptionVerticalBar | OptionReportWhileDragging);
  EXPECT_EQ(window->Bar()->Bounds().y1, 41);
  EXPECT_EQ(window->Bar()->Bounds().x2, 332);
  EXPECT_EQ(window->Bar()->PageStep(), 22);
  // The text ends where the bar begins.
  EXPECT_EQ(window->TextView()->Bounds().x2, std::min(315, window->Bar()->Bounds().x1 - 1));
  // The buttons in the order of the row, none selectable.
  struct Expected {
    const char* title;
    uint16_t command;
    int16_t x1, x2;
  };
  const Expected buttons[] = {{"Obsah", 114, 2, 69}, {"Použití", 115, 69, 140}, {"<<", 113, 140, 207}};
  for (const Expected& e : buttons) {
    const Button* found = nullptr;
    View* child = window->FirstChild();
    do {
      auto* button = dynamic_cast<const Button*>(child);
      if (button != nullptr && button->Command() == e.command) found = button;
      child = child->Next();
    } while (child != window->FirstChild());
    ASSERT_NE(found, nullptr) << e.title;
    EXPECT_EQ(found->Title(), Utf8ToKamenicky(e.title));
    EXPECT_EQ(found->Bounds().x1, e.x1);
    EXPECT_EQ(found->Bounds().x2, e.x2);
    EXPECT_EQ(found->Bounds().y1, 20);
    EXPECT_FALSE(found->HasOption(OptionSelectable));
  }
}

// History entries are written when a topic is left; "<<" goes back to the
// newest without writing one.
TEST_F(HelpWindowTest, TheButtonsAndBackWalkTheHistory) {
  Open(1);
  Command(CommandHelpGoTo);  // info2 0: a topic outside the index shows topic 1
  ExpectShown(1, 0);
  ExpectHistory({{1, 0}});
  ResetHelpHistory();
  ClearEvent(InputEvent);
  MakeCommandEvent(CommandHelpGoTo, nullptr, 3);
  window->HandleEvent();
  ExpectShown(3, 0);
  Key(KeyPgDn);
  ExpectShown(3, 7);
  Command(CommandHelpUsage);
  ExpectShown(2, 0);
  ExpectHistory({{1, 0}, {3, 7}});
  Command(CommandHelpBack);
  ExpectShown(3, 7);
  EXPECT_EQ(window->Bar()->Value(), 7);
  ExpectHistory({{1, 0}});
  Command(CommandHelpBack);
  ExpectShown(1, 0);
  ExpectHistory({{1, 0}});  // the last entry stays
  Command(CommandHelpContents);
  ExpectShown(1, 0);
  ExpectHistory({{1, 0}, {1, 0}});
}

TEST_F(HelpWindowTest, BackWithAnEmptyHistoryShowsTheContents) {
  Open(3, 4);
  ExpectShown(3, 4);
  Command(CommandHelpBack);
  ExpectShown(1, 0);
  EXPECT_EQ(HelpHistoryCount(), 0);
}

TEST_F(HelpWindowTest, AStartLineBeyondTheTopicIsKeptWithinIt) {
  Open(3, 40);
  ExpectShown(3, 7);
  window->Done(true);
  Open(2, 5);  // a topic that fits shows from its first line
  ExpectShown(2, 0);
}

// Alt+F1 in a dialog asks for the newest topic of the history: before any
// help that is topic 0, which shows the contents from their first line.
TEST_F(HelpWindowTest, AltF1BeforeAnyHelpShowsTheContents) {
  UseHelpViewer();
  TopicDialog* dialog = new TopicDialog(Rect{0, 0, 300, 200}, 3);
  Script("0.1 key Alt+F1\n0.3 key Esc\n0.5 key Esc\n");
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandCancel);
  dialog->Done(true);
  ExpectHistory({{1, 0}});
}

TEST_F(HelpWindowTest, HelpClosedAtALineReopensThereWithAltF1) {
  UseHelpViewer();
  Script("0.1 key End\n0.2 key Up\n0.3 key Up\n0.4 key Up\n0.5 key Esc\n");
  ShowHelp(3);
  ExpectHistory({{3, 4}});
  TopicDialog* dialog = new TopicDialog(Rect{0, 0, 300, 200}, 1);
  Script("0.1 key Alt+F1\n0.3 key Down\n0.4 key Esc\n0.6 key Esc\n");
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandCancel);
  dialog->Done(true);
  ExpectHistory({{3, 4}, {3, 5}});  // it opened at line 4
  // F1 for another topic opens it at its first line.
  Script("0.1 key Esc\n");
  ShowHelp(1);
  ExpectHistory({{3, 4}, {3, 5}, {1, 0}});
}

TEST_F(HelpWindowTest, ClosingPutsTheScreenBackAndKeepsNothing) {
  PaintBackground();
  std::vector<uint8_t> before = Screen();
  uint32_t free = FreeMemory();
  const std::string scripts[] = {
      "0.1 key Esc\n",
      "0.1 key Tab\n0.2 key Enter\n0.3 key Esc\n",
      // The close box, and a click outside the window that is refused first.
      "0.1 down left 5 5\n0.15 up left 5 5\n0.2 down left " + std::to_string(ScreenX(10)) + " " +
          std::to_string(ScreenY(10)) + "\n0.25 up left " + std::to_string(ScreenX(10)) + " " +
          std::to_string(ScreenY(10)) + "\n",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    Script(script);
    ShowHelp(1);
    EXPECT_EQ(Differences(before, Screen()), 0);
    EXPECT_EQ(FreeMemory(), free);
    EXPECT_EQ(RestoreStore.count, 0);
    EXPECT_EQ(InputEvent.kind, EventNothing);
    EXPECT_EQ(Graphics.viewportX1, 0);
  }
  EXPECT_EQ(NewestHelpEntry().topic, 1);
}

TEST_F(HelpWindowTest, MissingFilesGiveTheMessageAndNothingElse) {
  const std::string expected = MessageShot("Soubory s nápovědou nenalezeny !!");
  for (const char* missing : {"mrqhelp.ix", "mrqhelp.hlp"}) {
    SCOPED_TRACE(missing);
    WriteHelpFiles(scratch, StandardTopics());
    std::filesystem::remove(scratch.File(missing));
    ResetHelpHistory();
    PaintBackground();
    std::vector<uint8_t> before = Screen();
    uint32_t free = FreeMemory();
    std::string shot = scratch.File("missing.png");
    Script("0.1 snapshot " + shot + "\n0.2 key Enter\n");
    ShowHelp(7);
    EXPECT_EQ(Differences(before, Screen()), 0);
    EXPECT_EQ(FreeMemory(), free);
    EXPECT_EQ(RestoreStore.count, 0);
    ExpectHistory({{7, 0}});
    // Only the message box was drawn, over the clear screen of the test.
    FillRectColour(0, Rect{0, 0, Graphics.largestX, Graphics.largestY});
    std::string plain = scratch.File("missing_plain.png");
    Script("0.1 snapshot " + plain + "\n0.2 key Enter\n");
    ShowHelp(7);
    EXPECT_TRUE(SameImage(expected, plain));
  }
}

// Whatever the index says, the viewer reads nothing outside the block and
// the files: a damaged index or block gives a message box.
TEST_F(HelpWindowTest, ADamagedIndexGivesAMessageBox) {
  std::string block = TopicBlock(StandardTopics()[1]);
  const int size = static_cast<int>(block.size());
  struct Case {
    const char* what;
    std::string index;
  };
  const Case cases[] = {
      {"an empty index", ""},
      {"a part of a record", IndexRecord(size, 3, 0, 2, 1).substr(0, 10)},
      {"a block beyond the file", IndexRecord(size, 4000, 0, 2, 1)},
      {"a block running past the end", IndexRecord(size + 50, 3, 0, 2, 1)},
      {"more lines than the block holds", IndexRecord(size, 3, 0, 200, 1)},
      {"placed texts that are not there", IndexRecord(size, 3, 9, 2, 1)},
      {"more links than the block holds", IndexRecord(size, 3, 0, 2, 40)},
      {"a block offset that wraps round", IndexRecord(size, -1, 0, 2, 1)},
  };
  FillRectColour(0, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  const std::string expected = MessageShot("Soubory s nápovědou jsou poškozeny !!");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(scratch.File("mrqhelp.ix"), c.index);
    WriteHostFile(scratch.File("mrqhelp.hlp"), "MRQ" + block);
    uint32_t free = FreeMemory();
    std::string shot = scratch.File("damaged.png");
    Script("0.1 snapshot " + shot + "\n0.2 key Enter\n");
    ShowHelp(1);
    EXPECT_TRUE(SameImage(expected, shot));
    EXPECT_EQ(FreeMemory(), free);
    EXPECT_EQ(RestoreStore.count, 0);
  }
}

// Placed texts, lines and links of a damaged topic that lie beyond the
// text view are drawn only inside it: nothing outside the view changes while
// the window is open (the scroll bar neither), and closing the window puts
// back every pixel.
TEST_F(HelpWindowTest, ADamagedTopicDrawsOnlyInsideTheTextView) {
  TestTopic damaged;
  const std::string wide(200, 'W');
  damaged.placed = {{300, HelpFirstLineY + HelpLinePitch * 2, wide},
                    {-700, HelpFirstLineY + HelpLinePitch * 3, wide},
                    {30000, HelpFirstLineY + HelpLinePitch * 4, wide},
                    {-20, HelpFirstLineY + HelpLinePitch * 5, "Vlevo"}};
  damaged.lines = NumberedLines(30);
  damaged.lines[0] = std::string(250, 'M');
  damaged.links = {TestLink{-300, HelpFirstLineY + 17, 900, 900, 2, 0},
                   TestLink{200, HelpFirstLineY + 34, 20000, HelpFirstLineY + 50, 1, 0}};
  std::vector<TestTopic> topics = StandardTopics();
  topics[2] = damaged;
  WriteHelpFiles(scratch, topics);

  PaintBackground();
  const std::vector<uint8_t> before = Screen();
  Open(3);
  const std::vector<uint8_t> open = Screen();
  const Rect view = window->TextView()->Bounds();
  const int16_t left = window->Bounds().x1, top = window->Bounds().y1;
  // The same window over the same screen with an empty topic in it.
  window->Done(true);
  window = nullptr;
  topics[2] = TestTopic{};
  topics[2].lines = NumberedLines(30);
  for (std::string& line : topics[2].lines) line.clear();
  WriteHelpFiles(scratch, topics);
  Open(3);
  const std::vector<uint8_t> empty = Screen();
  int outside = 0;
  for (int y = 0; y <= Graphics.largestY; ++y) {
    for (int x = 0; x <= Graphics.largestX; ++x) {
      const size_t at = static_cast<size_t>(y) * (Graphics.largestX + 1) + x;
      const bool inView = x >= left + view.x1 && x <= left + view.x2 && y >= top + view.y1 && y <= top + view.y2;
      outside += !inView && open[at] != empty[at];
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_NE(Differences(open, empty), 0) << "the topic is drawn";
  window->Done(true);
  window = nullptr;
  EXPECT_EQ(Differences(before, Screen()), 0);

  // Scrolled by keys and closed through ShowHelp, as a person does.
  WriteHelpFiles(scratch, std::vector<TestTopic>{StandardTopics()[0], StandardTopics()[1], damaged});
  Script("0.1 key Down\n0.2 key PgDn\n0.3 key Up\n0.4 key Home\n0.5 key Esc\n");
  ShowHelp(3);
  EXPECT_EQ(Differences(before, Screen()), 0);
}

// Dragging the bar's thumb scrolls the text with it, step by step.
TEST_F(HelpWindowTest, DraggingTheThumbScrollsTheText) {
  int16_t thumbX = 0, thumbY = 0;
  {
    HelpWindow probe(3, 0);
    RectCentre(thumbX, thumbY, probe.Bar()->Thumb().Bounds());
    probe.Done(false);
  }
  const std::string x = std::to_string(ScreenX(thumbX));
  auto at = [&](int dy) { return " " + x + " " + std::to_string(ScreenY(thumbY + dy)) + "\n"; };
  // Down to the end of the track, then back up by about two values.
  Script("0.1 down left" + at(0) + "0.2 move" + at(150) + "0.3 move" + at(400) + "0.4 up left" + at(400) +
         "0.5 key Esc\n");
  ShowHelp(3);
  EXPECT_EQ(NewestHelpEntry().line, 7);
  Script("0.1 down left" + at(380) + "0.2 move" + at(270) + "0.3 up left" + at(270) + "0.5 key Esc\n");
  ShowHelp(3);  // opens at line 7, where it was closed
  EXPECT_EQ(NewestHelpEntry().line, 5);
}

// A link to a topic that cannot be read leaves the topic shown as it was.
TEST_F(HelpWindowTest, ALinkToADamagedTopicKeepsTheTopicShown) {
  std::vector<TestTopic> topics = StandardTopics();
  std::string index, text = "MRQ";
  for (size_t n = 0; n < topics.size(); ++n) {
    std::string block = TopicBlock(topics[n]);
    // Topic 4 says it has more lines than its block holds.
    int lines = n == 3 ? 250 : static_cast<int>(topics[n].lines.size());
    index += IndexRecord(static_cast<int>(block.size()), static_cast<int>(text.size()),
                         static_cast<int>(topics[n].placed.size()), lines, static_cast<int>(topics[n].links.size()));
    text += block;
  }
  WriteHostFile(scratch.File("mrqhelp.ix"), index);
  WriteHostFile(scratch.File("mrqhelp.hlp"), text);
  Open(1);
  Key(KeyPgDn);
  std::vector<uint8_t> before = Screen();
  Script("0.1 key Enter\n");  // for the message box
  ClearEvent(InputEvent);
  MakeCommandEvent(CommandHelpGoTo, nullptr, 4);
  window->HandleEvent();
  ExpectShown(1, 0);
  EXPECT_EQ(HelpHistoryCount(), 0);
  EXPECT_EQ(Differences(before, Screen()), 0);
  Key(KeyTab);  // the links of topic 1 still work
  EXPECT_EQ(window->TextView()->SelectedLink(), 1);
}

// The help files the build makes: every topic opens and every line keeps
// clear of the scroll bar, also scrolled to its end.
TEST_F(HelpWindowTest, TheBuiltHelpFilesOpenEveryTopic) {
  const std::string bin = std::filesystem::absolute(MRQ_BIN_DIR).string();
  if (!HostFileExists(bin + "/" + HelpIndexFileName)) GTEST_SKIP() << "no help files in " << bin;
  ProgramDirectory = DosPathOfHost(bin) + "\\";
  const uint32_t records =
      static_cast<uint32_t>(ReadHostFile(bin + "/" + HelpIndexFileName).size() / HelpIndexRecordBytes);
  ASSERT_GT(records, 2u);
  for (int16_t topic = 1; topic <= static_cast<int16_t>(records); ++topic) {
    SCOPED_TRACE(topic);
    HelpTopic read;
    ASSERT_EQ(ReadHelpTopic(topic, &read), HelpOk);  // a failure would wait in its message box
    if (read.topic != topic) continue;               // a number without a topic
    for (const HelpLink& link : read.links) {
      EXPECT_GE(link.target, 1);
      EXPECT_LE(link.target, static_cast<int16_t>(records));
    }
    Open(topic);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<uint8_t> screen = Screen();
      const Rect b = window->TextView()->Bounds();
      int beyond = 0;
      for (int y = b.y1; y <= b.y2; ++y) {
        for (int x = HelpTextRight + 1; x <= b.x2; ++x) {
          beyond += screen[static_cast<size_t>(ScreenY(y)) * 640 + ScreenX(x)] != FaceColour;
        }
      }
      EXPECT_EQ(beyond, 0) << "pass " << pass;
      Key(KeyEnd);
    }
    window->Done(true);
    window = nullptr;
  }
}

// Help opened with F1 over a dialog, a link followed with Tab and Enter,
// and closed again: the screen is as before. The snapshots are compared with
// the golden PNGs; MRQ_UPDATE_GOLDEN=1 writes them anew (look at them first).
// With MRQ_UI_WINDOW set the emulated screen is in a window.
class HelpSceneTest : public HelpWindowTest {
 protected:
  HelpSceneTest() {
    if (std::getenv("MRQ_UI_WINDOW") != nullptr) machine.video = VideoOutput::Window;
  }
  void SetUp() override {
    HelpWindowTest::SetUp();
    if (machine.video == VideoOutput::Window) {
      ASSERT_TRUE(HostWindowOpen()) << "no window: is DISPLAY set?";
    }
  }
};

TEST_F(HelpSceneTest, HelpOverADialogFollowsALinkAndPutsTheScreenBack) {
  UseHelpViewer();
  FillRectColour(6, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  TopicDialog* dialog = new TopicDialog(Rect{0, 0, 360, 200}, 3);
  auto shot = [&](int n) { return scratch.File("help_scene_" + std::to_string(n) + ".png"); };
  Script("0.05 snapshot " + shot(0) + "\n0.1 key F1\n0.3 key Down\n0.4 key Tab\n0.5 snapshot " + shot(1) +
         "\n0.6 key Enter\n0.8 snapshot " + shot(2) + "\n0.9 key Esc\n1.0 snapshot " + shot(3) + "\n1.1 key Esc\n");
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandCancel);
  dialog->Done(true);
  ExpectHistory({{3, 1}, {2, 0}});
  EXPECT_TRUE(SameImage(shot(0), shot(3)));  // closed, help left the dialog as it was
  for (int n = 1; n <= 2; ++n) {
    std::string golden = GoldenFolder + "/help_scene_" + std::to_string(n) + ".png";
    if (std::getenv("MRQ_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::copy_file(shot(n), golden, std::filesystem::copy_options::overwrite_existing);
    }
    RgbImage expected, actual;
    ASSERT_TRUE(ReadPng(golden, &expected)) << golden;
    ASSERT_TRUE(ReadPng(shot(n), &actual));
    EXPECT_EQ(CompareImages(expected, actual), "") << golden;
  }
}

// One click in a strip scrolls two lines and one on the bar's arrow one
// line, however long the button is held under the repeat delay; held
// longer, the strip goes on scrolling. The text is topic 3 (top lines 0 to 7).
class HelpClickTest : public HelpWindowTest {
 protected:
  void ExpectClicksStepOnce(double repeatAfter);
};

void HelpClickTest::ExpectClicksStepOnce(double repeatAfter) {
  const std::string strip = " " + std::to_string(ScreenX(100)) + " " + std::to_string(ScreenY(466)) + "\n";
  const std::string arrow = " " + std::to_string(ScreenX(322)) + " " + std::to_string(ScreenY(470)) + "\n";
  struct Case {
    const std::string& at;
    int16_t lines;
  };
  for (int holdMs : {10, 50, 100, 200}) {
    for (const Case& c : {Case{strip, 2}, Case{arrow, 1}}) {
      SCOPED_TRACE(std::to_string(holdMs) + " ms on the " + (&c.at == &strip ? "strip" : "arrow"));
      ResetHelpHistory();
      char release[32];
      std::snprintf(release, sizeof release, "%.3f up left", 0.1 + holdMs / 1000.0);
      const uint16_t presses = MouseState.presses;
      Script("0.1 down left" + c.at + release + c.at + "0.6 key Esc\n");
      ShowHelp(3);
      // On the real clock a press that came and went between two polls of a
      // busy machine is not seen at all; a press that was seen steps once.
      const int16_t expected = MouseState.presses != presses ? c.lines : 0;
      EXPECT_EQ(NewestHelpEntry().line, expected);
    }
  }
  ResetHelpHistory();
  Script("0.1 down left" + strip + std::to_string(0.1 + repeatAfter) + " up left" + strip +
                      std::to_string(0.2 + repeatAfter) + " key Esc\n");
  ShowHelp(3);
  // A busy machine may poll the held button seldom, but it repeats.
  EXPECT_GT(NewestHelpEntry().line, 2) << "a held strip repeats";
  if (Machine().clock == ClockKind::Virtual) {
    EXPECT_EQ(NewestHelpEntry().line, 7) << "to the end";
  }
}

TEST_F(HelpClickTest, AClickScrollsOnceAndAHeldStripRepeats) { ExpectClicksStepOnce(1.0); }

class HelpOnRealClockTest : public HelpClickTest {
 protected:
  HelpOnRealClockTest() { machine.clock = ClockKind::Real; }
};

TEST_F(HelpOnRealClockTest, AClickScrollsOnceAndAHeldStripRepeats) { ExpectClicksStepOnce(1.5); }

// On the 640 x 350 screen the window is as high as the screen and shows
// fifteen lines; the strips, the bar and the scroll range follow.
class HelpOnEgaTest : public HelpViewerTest {
 protected:
  HelpOnEgaTest() { machine.adapter = EmulatedAdapter::Ega; }
};

TEST_F(HelpOnEgaTest, TheWindowFitsTheScreen) {
  {
    HelpWindow window(3, 40);
    EXPECT_EQ(window.Bounds().y1, 0);
    EXPECT_EQ(window.Bounds().y2, 349);
    EXPECT_EQ(window.TextView()->Bounds().y2, 64 + 17 * 15);
    EXPECT_EQ(window.TextView()->VisibleLines(), 15);
    EXPECT_EQ(window.TextView()->TopLine(), 15);
    EXPECT_EQ(window.Bar()->Maximum(), 15);
    EXPECT_EQ(window.Bar()->PageStep(), 14);
    EXPECT_EQ(window.Bar()->Bounds().y2, 347);
    EXPECT_EQ(window.DownStrip().y1, 64 + 17 * 15 + 1);
    EXPECT_EQ(window.DownStrip().y2, 348);
    window.Done(false);
  }
  PaintBackground();
  std::vector<uint8_t> before = Screen();
  uint32_t free = FreeMemory();
  Script("0.1 key End\n0.2 key PgUp\n0.3 key Down\n0.4 key Tab\n0.5 key Esc\n");
  ShowHelp(3);
  EXPECT_EQ(Differences(before, Screen()), 0);
  EXPECT_EQ(FreeMemory(), free);
  EXPECT_EQ(RestoreStore.count, 0);
  ASSERT_EQ(HelpHistoryCount(), 1);
  EXPECT_EQ(NewestHelpEntry().topic, 3);
  EXPECT_EQ(NewestHelpEntry().line, 2);  // End to 15, PgUp by 14 to 1, Down to 2
}

// The same scene in a window of a virtual X server.
TEST(HelpSceneWindow, SameSnapshotsInAWindow) {
  if (std::getenv("MRQ_UI_WINDOW") != nullptr) GTEST_SKIP() << "already in the window run";
  ProgramRun run;
  if (!RunSelfInVirtualDisplay("HelpSceneTest.*", {{"MRQ_UI_WINDOW", "1"}}, &run)) GTEST_SKIP() << "needs xvfb-run";
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
}

}  // namespace
