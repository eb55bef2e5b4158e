#include "player/ui/view.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "player/input/key_codes.h"
#include "player/ui/button.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

using Log = std::vector<std::string>;

// A view that writes down what reaches it and can turn the event into a command.
class Probe : public View {
 public:
  Probe(const std::string& probeName, Log* probeLog, Rect probeBounds = {}, uint16_t probeOptions = 0)
      : name(probeName), log(probeLog) {
    bounds = probeBounds;
    options = probeOptions;
  }
  void Draw() override { log->push_back(name + " draw"); }
  void HandleEvent() override {
    log->push_back(name + " event");
    if (turnInto != 0) {
      InputEvent.kind = EventCommand;
      InputEvent.command = turnInto;
    }
    if (onEvent) onEvent();
  }
  void Done(bool free) override {
    log->push_back(name + " done");
    View::Done(free);
  }
  void ShowFocus() override { log->push_back(name + " show"); }
  void HideFocus() override { log->push_back(name + " hide"); }
  void LoadValue(const uint8_t* buffer) override { value = buffer[0]; }
  void StoreValue(uint8_t* buffer) override { buffer[0] = value; }
  uint16_t ValueSize() const override { return 1; }
  void ReceiveBroadcasts() { kindFlags |= KindReceivesBroadcasts; }

  std::string name;
  Log* log;
  uint16_t turnInto = 0;
  uint8_t value = 0;
  std::function<void()> onEvent;
};

class HelpWindow : public Window {
 public:
  HelpWindow(const Rect& r, uint16_t help) : Window(r) { helpContext = help; }
};

// A window at (100, 50) with children a, b, c, d inserted in this order; b
// is not selectable; a is current.
class WindowTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    window = new HelpWindow(Rect{100, 50, 400, 300}, 77);
    for (const char* name : {"a", "b", "c", "d"}) {
      uint16_t selectable = std::string(name) == "b" ? 0 : OptionSelectable;
      probes.push_back(new Probe(name, &log, Rect{0, 0, 10, 10}, selectable));
      window->Insert(probes.back());
    }
    window->MakeCurrent(probes[0]);
  }
  void TearDown() override {
    if (window != nullptr) window->Done(true);
    ToolkitTest::TearDown();
  }

  void Key(int16_t key, uint8_t alt = 0) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    InputEvent.alt = alt;
    log.clear();
    window->HandleEvent();
  }

  Window* window = nullptr;
  std::vector<Probe*> probes;
  Log log;
};

TEST_F(WindowTest, RingKeepsNewestFirstAndDrawsEarliestFirst) {
  EXPECT_EQ(window->FirstChild(), probes[3]);
  EXPECT_EQ(window->LastChild(), probes[0]);
  EXPECT_EQ(probes[0]->Next(), probes[3]);  // the ring closes
  EXPECT_EQ(window->PrevChild(probes[0]), probes[1]);
  EXPECT_EQ(window->PrevChild(probes[3]), probes[0]);
  for (Probe* p : probes) {
    EXPECT_TRUE(window->Contains(p));
    EXPECT_EQ(p->Owner(), window);
  }
  Probe stranger("x", &log);
  EXPECT_FALSE(window->Contains(&stranger));

  window->DrawChildren();
  EXPECT_EQ(log, (Log{"a draw", "b draw", "c draw", "d draw"}));

  // Values follow the ring: newest child first.
  for (size_t i = 0; i < probes.size(); ++i) probes[i]->value = static_cast<uint8_t>('a' + i);
  uint8_t buffer[4] = {};
  window->StoreValue(buffer);
  EXPECT_EQ(std::string(buffer, buffer + 4), "dcba");
  const uint8_t next[4] = {'1', '2', '3', '4'};
  window->LoadValue(next);
  EXPECT_EQ(probes[3]->value, '1');
  EXPECT_EQ(probes[0]->value, '4');
}

TEST_F(WindowTest, DoneDestroysEveryChildOnce) {
  window->Done(true);
  window = nullptr;
  EXPECT_EQ(log, (Log{"d done", "c done", "b done", "a done"}));
}

TEST_F(WindowTest, TabStepsThroughSelectableChildrenInInsertionOrder) {
  struct Case {
    int16_t key;
    const char* current;
  };
  // From a: Tab goes c (b is skipped), d, a; Shift+Tab goes d, c, a.
  const Case cases[] = {{KeyTab, "c"}, {KeyTab, "d"}, {KeyTab, "a"},
                        {KeyShiftTab, "d"}, {KeyShiftTab, "c"}, {KeyShiftTab, "a"}};
  for (const Case& c : cases) {
    std::string before = static_cast<Probe*>(window->CurrentChild())->name;
    Key(c.key);
    EXPECT_EQ(static_cast<Probe*>(window->CurrentChild())->name, c.current);
    EXPECT_EQ(log, (Log{before + " hide", std::string(c.current) + " show"}));
  }
}

TEST_F(WindowTest, TabWithOneSelectableChildKeepsIt) {
  Window single(Rect{0, 0, 100, 100});
  Probe* only = new Probe("only", &log, {}, OptionSelectable);
  single.Insert(new Probe("plain", &log));
  single.Insert(only);
  single.Insert(new Probe("other", &log));
  single.MakeCurrent(only);
  for (int16_t key : {KeyTab, KeyShiftTab}) {
    log.clear();
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    single.HandleEvent();
    EXPECT_EQ(single.CurrentChild(), only);
    EXPECT_EQ(log, (Log{"only hide", "only show"}));
  }
}

TEST_F(WindowTest, KeysGoWhereTheirMeaningSays) {
  uint16_t newest = 7;
  static uint16_t newestTopic;
  newestTopic = newest;
  SetHelpViewer(HelpViewer{nullptr, [] { return newestTopic; }});
  struct Case {
    int16_t key;
    uint16_t helpTopic;  // 0: no help request put back
  };
  for (const Case& c : {Case{KeyF1, 77}, Case{KeyShiftF1, 1}, Case{KeyAltF1, 7}}) {
    Key(c.key);
    EXPECT_EQ(InputEvent.kind, EventNothing) << c.key;  // put back
    GetEvent();
    EXPECT_EQ(InputEvent.kind, EventCommand) << c.key;
    EXPECT_EQ(InputEvent.command, CommandHelp) << c.key;
    EXPECT_EQ(InputEvent.info2, c.helpTopic) << c.key;
    EXPECT_TRUE(log.empty()) << c.key;
  }
  SetHelpViewer(HelpViewer{});
  Key(KeyAltF1);
  GetEvent();
  EXPECT_EQ(InputEvent.info2, HelpContentsTopic);

  Key(KeyEsc);
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandCancel);
  GetEvent();
  EXPECT_EQ(InputEvent.kind, EventNothing);  // not put back

  for (int16_t key : {KeyEnter, KeyBackspace, KeySpace, int16_t{'x'}, int16_t{171}, KeyHome, KeyDel}) {
    Key(key);
    EXPECT_EQ(log, (Log{"a event"})) << key;
  }
  // Other keys reach nobody without Alt and everybody with it, newest first,
  // the current child's mark taken away and given back around each.
  for (int16_t key : {int16_t{-286}, int16_t{172}, int16_t{KeyF1 + 1}}) {
    Key(key);
    EXPECT_TRUE(log.empty()) << key;
  }
  Key(-286, 1);
  EXPECT_EQ(log, (Log{"a hide", "d event", "a show", "a hide", "c event", "a show", "a hide", "b event", "a show",
                      "a hide", "a event", "a show"}));
}

TEST_F(WindowTest, MouseGoesToEveryChildUnderItNewestFirstInWindowCoordinates) {
  probes[0]->SetBounds(Rect{0, 0, 50, 50});
  probes[2]->SetBounds(Rect{20, 20, 80, 80});
  probes[3]->SetBounds(Rect{200, 200, 210, 210});
  Point seen{};
  probes[2]->onEvent = [&] { seen = Point{InputEvent.x, InputEvent.y}; };
  ClearEvent(InputEvent);
  InputEvent.kind = EventMouse;
  InputEvent.mouseAction = MouseLeftDown;
  InputEvent.x = 130;
  InputEvent.y = 80;
  window->HandleEvent();
  // c is newest under the mouse: it becomes current and is handed the event first.
  EXPECT_EQ(log, (Log{"a hide", "c show", "c event", "c hide", "a show", "a event"}));
  EXPECT_EQ(seen, (Point{30, 30}));
  EXPECT_EQ(window->CurrentChild(), probes[0]);
  EXPECT_EQ(InputEvent.x, 130);  // back in the owner's coordinates
  EXPECT_EQ(Graphics.viewportX1, 0);

  // A child that turns the event into a command ends the round.
  probes[2]->turnInto = 300;
  log.clear();
  InputEvent.kind = EventMouse;
  window->HandleEvent();
  EXPECT_EQ(log, (Log{"a hide", "c show", "c event"}));
  EXPECT_EQ(InputEvent.command, 300);

  // The middle button where no child is asks for the window's help.
  ClearEvent(InputEvent);
  InputEvent.kind = EventMouse;
  InputEvent.mouseAction = MouseMiddleDown;
  InputEvent.x = 350;
  InputEvent.y = 60;
  window->HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandHelp);
  EXPECT_EQ(InputEvent.info2, 77);
}

TEST_F(WindowTest, BroadcastsAndCommands) {
  ClearEvent(InputEvent);
  InputEvent.kind = EventBroadcast;
  InputEvent.command = BroadcastMakeCurrent;
  InputEvent.infoPointer = probes[2];
  log.clear();
  window->HandleEvent();
  EXPECT_EQ(window->CurrentChild(), probes[2]);
  EXPECT_EQ(log, (Log{"a hide", "c show"}));

  // Other broadcasts reach the children that take them, until one answers.
  probes[3]->ReceiveBroadcasts();
  probes[1]->ReceiveBroadcasts();
  probes[0]->ReceiveBroadcasts();
  probes[1]->turnInto = 500;
  ClearEvent(InputEvent);
  InputEvent.kind = EventBroadcast;
  InputEvent.command = 400;
  log.clear();
  window->HandleEvent();
  EXPECT_EQ(log, (Log{"d event", "b event"}));
  EXPECT_EQ(InputEvent.command, 500);

  // Command 2 comes back as a broadcast.
  ClearEvent(InputEvent);
  InputEvent.kind = EventCommand;
  InputEvent.command = CommandToBroadcast;
  window->HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventNothing);
  GetEvent();
  EXPECT_EQ(InputEvent.kind, EventBroadcast);
  EXPECT_EQ(InputEvent.command, CommandToBroadcast);
  // Other commands are left alone.
  InputEvent.kind = EventCommand;
  InputEvent.command = 123;
  log.clear();
  window->HandleEvent();
  EXPECT_EQ(InputEvent.command, 123);
  EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, ChildrenWithPreProcessSeeEveryEventFirst) {
  probes[1]->SetOptions(OptionPreProcess);
  Key(KeyEnter);
  EXPECT_EQ(log, (Log{"b event", "a event"}));
}

// A modal run ends only on 16 to 19; help requests on the way go to the
// help viewer and the run goes on; runs nest.
TEST_F(WindowTest, ExecuteModalEndsOnItsEndingCommands) {
  for (uint16_t ending : {CommandOk, CommandEndSecond, CommandEndThird, CommandCancel}) {
    Probe modal("m", &log, Rect{0, 0, 639, 479});
    int keys = 0;
    modal.onEvent = [&] {
      if (InputEvent.kind != EventKey) return;
      ++keys;
      InputEvent.kind = EventCommand;
      InputEvent.command = keys == 1 ? 20 : keys == 2 ? 15 : ending;
    };
    Script("0.1 key a\n0.2 key b\n0.3 key c\n");
    log.clear();
    EXPECT_EQ(window->ExecuteModal(&modal), ending);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(log.front(), "m draw");
  }
}

TEST_F(WindowTest, ExecuteModalShowsHelpAndNests) {
  static std::vector<uint16_t> topics;
  topics.clear();
  SetHelpViewer(HelpViewer{[](uint16_t topic) { topics.push_back(topic); }, nullptr});
  Probe outer("outer", &log, Rect{0, 0, 639, 479});
  Probe inner("inner", &log, Rect{0, 0, 639, 479});
  uint16_t innerResult = 0;
  outer.onEvent = [&] {
    if (InputEvent.kind != EventKey) return;
    if (InputEvent.key == 'a') {
      innerResult = window->ExecuteModal(&inner);
      ClearEvent(InputEvent);
    } else if (InputEvent.key == 'h') {
      MakeCommandEvent(CommandHelp, &outer, 42);
    } else {
      InputEvent.kind = EventCommand;
      InputEvent.command = CommandOk;
    }
  };
  inner.onEvent = [&] {
    if (InputEvent.kind == EventKey) InputEvent.kind = EventCommand, InputEvent.command = CommandEndThird;
  };
  Script("0.1 key h\n0.2 key a\n0.3 key x\n0.4 key y\n");
  EXPECT_EQ(window->ExecuteModal(&outer), CommandOk);
  EXPECT_EQ(innerResult, CommandEndThird);
  EXPECT_EQ(topics, (std::vector<uint16_t>{42}));
}

TEST_F(WindowTest, ExecuteModalRefusesClicksOutsideTheView) {
  Probe modal("m", &log, Rect{100, 100, 200, 200});
  int mouseEvents = 0;
  modal.onEvent = [&] {
    if (InputEvent.kind == EventMouse) ++mouseEvents;
    if (InputEvent.kind == EventKey) InputEvent.kind = EventCommand, InputEvent.command = CommandOk;
  };
  // The click outside, held over several polls, and its release never reach
  // the view; the key after them does.
  Script("0.1 down left 300 300\n0.2 up left 300 300\n0.3 key a\n");
  EXPECT_EQ(window->ExecuteModal(&modal), CommandOk);
  EXPECT_EQ(mouseEvents, 0);
}

}  // namespace

namespace {

std::string At(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// Windows that save the screen under themselves put it back when they are
// done, also after being dragged, nested, and with the saves in restore.tmp.
class WindowScreenTest : public ToolkitTest {
 protected:
  void SetUp() override {}  // each test starts the machine it needs

  // The host size of restore.tmp in the scratch folder, 0 when absent.
  uintmax_t RestoreFileBytes() const {
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      std::string name = entry.path().filename().string();
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (name == "restore.tmp") return entry.file_size();
    }
    return 0;
  }

  // Drags a dialog by its title bar by (dx, dy) and then closes it with its
  // close box (with Esc when it may not have gone that far); returns the
  // command that ended its modal run.
  uint16_t DragAndClose(Dialog* dialog, int dx, int dy, bool closeBox = true) {
    const Rect b = dialog->Bounds();
    int x = b.x1 + 100, y = b.y1 + 8;
    int nx = x + dx, ny = y + dy;
    int closeX = b.x1 + dx + 10, closeY = b.y1 + dy + 10;
    Script("0.1 down left" + At(x, y) + "0.15 move" + At(x + dx / 2, y + dy / 2) + "0.2 move" + At(nx, ny) +
           "0.25 up left" + At(nx, ny) +
           (closeBox ? "0.4 down left" + At(closeX, closeY) + "0.45 up left" + At(closeX, closeY) : "0.4 key Esc\n"));
    return dialog->ExecuteModal(dialog);
  }
};

TEST_F(WindowScreenTest, ACentredWindowPutsBackTheScreenUnderIt) {
  StartToolkit(ToolkitMachine{});
  PaintBackground();
  std::vector<uint8_t> before = Screen();
  Window* window = new Window(Rect{0, 0, 440, 100}, OptionCentred);
  EXPECT_EQ(window->Bounds(), (Rect{99, 189, 539, 289}));
  EXPECT_EQ(window->BackgroundColour(), FaceColour);
  EXPECT_EQ(window->KindFlags() & KindReceivesBroadcasts, KindReceivesBroadcasts);
  window->Draw();
  EXPECT_EQ(Pixel(300, 240), FaceColour);
  EXPECT_GT(Differences(before, Screen()), 40000);
  window->Done(true);
  EXPECT_EQ(Differences(before, Screen()), 0);
  EXPECT_EQ(RestoreStore.count, 0);
}

TEST_F(WindowScreenTest, DraggedAndNestedDialogsLeaveTheScreenAsItWas) {
  struct Case {
    const char* what;
    ToolkitMachine machine;
    bool inFile;  // the saves go to restore.tmp
  };
  const Case cases[] = {
      {"VGA", {EmulatedAdapter::Vga, 500000, 200000}, false},
      {"EGA", {EmulatedAdapter::Ega, 500000, 200000}, false},
      {"VGA, saves in the file", {EmulatedAdapter::Vga, 500000, 2000}, true},
      {"EGA, saves in the file", {EmulatedAdapter::Ega, 500000, 2000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartToolkit(c.machine);
    PaintBackground();
    std::vector<uint8_t> before = Screen();

    Dialog* outer = new Dialog(Rect{100, 60, 400, 260}, 0, Utf8ToKamenicky("Vnější okno"));
    EXPECT_TRUE(outer->HasOption(OptionMovable));
    outer->Draw();
    std::vector<uint8_t> withOuter = Screen();
    EXPECT_EQ(RestoreFileBytes() > 0, c.inFile);

    // The inner dialog, centred over the outer one, dragged across its edge.
    Dialog* inner = new Dialog(Rect{0, 0, 200, 120}, OptionCentred, Utf8ToKamenicky("Vnitřní"));
    EXPECT_EQ(DragAndClose(inner, -90, -60), CommandCancel);
    Rect moved = inner->Bounds();
    EXPECT_EQ(moved.x1, (Graphics.largestX - 200) / 2 - 90);
    EXPECT_EQ(moved.y1, (Graphics.largestY - 120) / 2 - 60);
    EXPECT_EQ(Pixel(moved.x1 + 100, moved.y1 + 8), ShadowColour);  // its title bar at the new place
    inner->Done(true);
    EXPECT_EQ(Differences(withOuter, Screen()), 0);

    EXPECT_EQ(DragAndClose(outer, 50, 40), CommandCancel);
    EXPECT_EQ(outer->Bounds(), (Rect{150, 100, 450, 300}));
    outer->Done(true);
    EXPECT_EQ(Differences(before, Screen()), 0);
    EXPECT_EQ(RestoreStore.count, 0);
    StopToolkit();
  }
  StartToolkit(ToolkitMachine{});  // for the fixture's TearDown
}

// A dialog dragged against the screen's edge stops there: the mouse is
// confined so that the whole dialog stays on the screen.
TEST_F(WindowScreenTest, DraggingKeepsTheDialogOnTheScreen) {
  StartToolkit(ToolkitMachine{});
  Dialog* dialog = new Dialog(Rect{100, 60, 400, 260}, 0, "Okno");
  EXPECT_EQ(DragAndClose(dialog, -150, 411, false), CommandCancel);
  EXPECT_EQ(dialog->Bounds(), (Rect{0, 279, 300, 479}));
  dialog->Done(true);
}

TEST_F(WindowScreenTest, DialogTitleBarAndCloseBox) {
  StartToolkit(ToolkitMachine{});
  Dialog* dialog = new Dialog(Rect{100, 60, 400, 260}, 0, "Okno");
  EXPECT_EQ(dialog->DragBar(), (Rect{static_cast<int16_t>(ArrowWidth + 4), 2, 298,
                                     static_cast<int16_t>(ArrowHeight + BevelWidth + 1)}));
  Button* close = static_cast<Button*>(dialog->FirstChild());
  EXPECT_EQ(close->Command(), CommandCancel);
  EXPECT_EQ(close->AlternativeCommand(), 0);
  EXPECT_EQ(close->HelpContext(), HelpCloseBox);
  EXPECT_EQ(close->Title(), CloseBoxTitle);
  // Esc closes it as the close box does.
  Script("0.1 key Esc\n");
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandCancel);
  dialog->Done(true);
}

// A dialog draws its frame, title bar, title and close box inside its bounds
// at every metric, the player's zeros included; Done puts back every pixel.
TEST_F(WindowScreenTest, ADialogStaysInsideItsBoundsAtEveryMetric) {
  struct Case {
    const char* what;
    uint8_t bevel, arrowWidth, arrowHeight;
  };
  const Case cases[] = {
      {"all 0, as in the player", 0, 0, 0}, {"the dialog layout", 2, 20, 18}, {"large", 8, 60, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartToolkit(ToolkitMachine{});
    BevelWidth = c.bevel;
    ArrowWidth = c.arrowWidth;
    ArrowHeight = c.arrowHeight;
    PaintBackground();
    const std::vector<uint8_t> before = Screen();
    Dialog* dialog = new Dialog(Rect{200, 150, 380, 230}, 0, Utf8ToKamenicky("Nabídka efektů vykreslení"));
    dialog->Draw();
    const std::vector<uint8_t> shown = Screen();
    int outside = 0;
    for (int y = 0; y <= Graphics.largestY; ++y) {
      for (int x = 0; x <= Graphics.largestX; ++x) {
        const size_t at = static_cast<size_t>(y) * (Graphics.largestX + 1) + x;
        outside += (x < 200 || x > 380 || y < 150 || y > 230) && shown[at] != before[at];
      }
    }
    EXPECT_EQ(outside, 0);
    dialog->Done(true);
    EXPECT_EQ(Differences(before, Screen()), 0);
    StopToolkit();
  }
  StartToolkit(ToolkitMachine{});  // for the fixture's TearDown
}

}  // namespace
