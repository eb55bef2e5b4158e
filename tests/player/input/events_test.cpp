/*
 * Feeds keys and mouse actions to the emulated PC, polls with GetEvent and checks the global
 * InputEvent that each poll fills in. Keys enter either as finished BIOS words (StoreBiosKey,
 * StoreText) or as presses that pass through the BIOS translation (PressPcKey, TapPcKey). The
 * Events helper turns a number of polls into a list of pairs, so an expectation fixes both what
 * arrives and on which poll. Where the polls stand between the presses and releases is therefore
 * part of each case: moving one can change the result.
 */
#include "player/input/events.h"

#include <string>
#include <vector>

#include "player/input/input_event.h"
#include "player/input/key_codes.h"
#include "player/input/keyboard_layouts.h"
#include "player/input/mouse.h"
#include "tests/player/input/input_test_machine.h"

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartInputMachine(); }
};

// Modifier and lock state of a case: Shift, Ctrl, Alt held; Num Lock turned off.
enum : uint8_t { Shift = 1, Ctrl = 2, Alt = 4, NumOff = 8 };

void HoldModifiers(uint8_t state) {
  // Num Lock is a toggle and is on after StartInputMachine, so one tap turns it off.
  // ReleaseModifiers does not turn it back on; the restart at the top of each case does.
  if (state & NumOff) TapPcKey(NumLockKey);
  if (state & Shift) PressPcKey(PcKeyLeftShift);
  if (state & Ctrl) PressPcKey(PcKeyLeftCtrl);
  if (state & Alt) PressPcKey(PcKeyLeftAlt);
}

void ReleaseModifiers(uint8_t state) {
  if (state & Alt) ReleasePcKey(PcKeyLeftAlt);
  if (state & Ctrl) ReleasePcKey(PcKeyLeftCtrl);
  if (state & Shift) ReleasePcKey(PcKeyLeftShift);
}

// character and scanCode are the low and high byte of the BIOS word, state is what is held while
// GetEvent runs, and key is the code expected from it.
struct BiosCase {
  uint8_t character, scanCode;
  uint8_t state;
  int16_t key;
};

TEST_F(EventsTest, KeyCodesOfBiosKeysAndShiftFlags) {
  // Scan code 0x3B (59) with character 0 gives 256 + 59 = 315. Scan code 0x50 (80) gives 1000 + 80
  // = 1080 when the character is 224 or Num Lock is off, but 256 + 80 = 336 with character 0 and
  // Num Lock on. 0x4C stays at 256 + 76 = 332 even with Num Lock off, and 0x30 with Alt gives 48
  // without the 256. Alt or Ctrl alone negates the code. Shift alone does so only for the codes
  // above 1000, and Shift with Ctrl leaves 1075 positive.
  const BiosCase cases[] = {
      {13, 0x1C, 0, 13},           {27, 0x01, 0, 27},             {0, 0x3B, 0, 315},
      {0, 0x54, Shift, 340},       {0, 0x68, Alt, -360},          {0, 0x1E, Alt, -286},
      {1, 0x1E, Ctrl, -1},         {'7', 0x47, 0, 55},            {0, 0x47, NumOff, 1071},
      {0, 0x30, Alt, -48},         {0, 0x50, NumOff, 1080},       {0, 0x50, NumOff | Shift, -1080},
      {224, 0x50, 0, 1080},        {224, 0x50, Shift, -1080},     {224, 0x4B, Shift | Ctrl, 1075},
      {224, 0x47, Shift | NumOff, -1071}, {0, 0x50, 0, 336},      {0, 0x0F, Shift, 271},
      {'A', 0x1E, Shift, 'A'},     {10, 0x1C, Ctrl, -10},         {0, 0x31, Alt, -49},
      {'5', 0x4C, Shift, 53},      {0, 0x4C, NumOff, 332},        {0, 0x85, 0, 389},
      {224, 0x53, Alt, -1083},     {0, 0x53, NumOff | Ctrl, -1083}, {8, 0x0E, 0, 8},
  };
  for (const BiosCase& test : cases) {
    // This loop does not release the modifiers it holds, so the restart also has to let go of
    // those from the case before.
    StartInputMachine();
    HoldModifiers(test.state);
    StoreBiosKey(static_cast<uint16_t>(test.scanCode << 8 | test.character));
    GetEvent();
    EXPECT_EQ(InputEvent.kind, EventKey) << int(test.character) << "/" << int(test.scanCode);
    EXPECT_EQ(InputEvent.key, test.key) << int(test.character) << "/" << int(test.scanCode) << " state "
                                        << int(test.state);
    // The stored word carries no modifier state; these flags come from the keys still held down at
    // the poll.
    EXPECT_EQ(InputEvent.shift, (test.state & Shift) != 0);
    EXPECT_EQ(InputEvent.numLock, (test.state & NumOff) == 0);
  }
}

// The same codes from keys typed on the emulated keyboard, through the BIOS
// translation of the US layout.
TEST_F(EventsTest, KeyCodesOfTypedKeys) {
  struct Case {
    uint8_t state;
    const char* key;
    int16_t code;
  };
  // The BIOS gives Ctrl+Home the scan code 0x77 (119) and character 224, so the code is -(1000 +
  // 119) = -1119. Alt+Del arrives as scan code 0xA3 (163) with character 0 and becomes -(256 +
  // 163) = -419.
  const Case cases[] = {
      {0, "Enter", 13},        {0, "Esc", 27},          {0, "F1", 315},         {Shift, "F1", 340},
      {Alt, "F1", -360},       {Alt, "a", -286},        {Ctrl, "a", -1},        {0, "KP7", 55},
      {NumOff, "KP7", 1071},   {Alt, "b", -48},         {NumOff, "KP2", 1080},  {Shift, "Down", -1080},
      // Ctrl changes the BIOS key of the cursor block: Ctrl+Left is 0x73E0.
      {0, "Home", 1071},       {Shift | Ctrl, "Left", -1115},                   {Shift, "Tab", 271},
      {Shift, "a", 'A'},       {0, "F12", 390},         {Ctrl, "Home", -1119},  {Alt, "Del", -419},
      // Shift on the keypad with Num Lock off gives the BIOS digit, so no cursor code.
      {NumOff | Shift, "KP2", 50},
      // With Num Lock on, Shift on the keypad gives the key without a digit.
      {Shift, "KP8", 328},
  };
  for (const Case& test : cases) {
    StartInputMachine();
    HoldModifiers(test.state);
    // The modifiers stay down until after the poll, as GetEvent needs them for the sign of the
    // code as well as the BIOS for its translation.
    TapPcKey(NamedKey(test.key));
    GetEvent();
    EXPECT_EQ(InputEvent.kind, EventKey) << test.key;
    EXPECT_EQ(InputEvent.key, test.code) << int(test.state) << " " << test.key;
    ReleaseModifiers(test.state);
  }
}

// Runs GetEvent n times and gives the (kind, key or mouse action) of each.
std::vector<std::pair<int, int>> Events(int n) {
  std::vector<std::pair<int, int>> events;
  for (int i = 0; i < n; ++i) {
    GetEvent();
    // Both kinds of value share the second slot, so a number there means something only together
    // with its kind.
    events.emplace_back(InputEvent.kind, InputEvent.kind == EventMouse ? InputEvent.mouseAction : InputEvent.key);
  }
  return events;
}

using EventList = std::vector<std::pair<int, int>>;
// An empty poll has to report key 0 too, since Events copies InputEvent.key for anything but a
// mouse event. A key left over from the poll before would not equal None.
const std::pair<int, int> None{0, 0};

TEST_F(EventsTest, ModifierTaps) {
  PressPcKey(PcKeyLeftShift);
  // Holding a modifier gives no event, however many polls pass; the tap is reported once, on the
  // first poll after the release.
  EXPECT_EQ(Events(3), (EventList{None, None, None}));
  ReleasePcKey(PcKeyLeftShift);
  EXPECT_EQ(Events(2), (EventList{{EventKey, KeyShiftTap}, None}));

  PressPcKey(PcKeyLeftAlt);
  EXPECT_EQ(Events(1), (EventList{None}));
  ReleasePcKey(PcKeyLeftAlt);
  EXPECT_EQ(Events(2), (EventList{{EventKey, KeyAltTap}, None}));

  // The record is taken when the first modifier is seen.
  PressPcKey(PcKeyLeftCtrl);
  EXPECT_EQ(Events(1), (EventList{None}));
  PressPcKey(PcKeyLeftShift);
  EXPECT_EQ(Events(1), (EventList{None}));
  ReleasePcKey(PcKeyLeftShift);
  EXPECT_EQ(Events(1), (EventList{None}));
  ReleasePcKey(PcKeyLeftCtrl);
  // Shift came and went while Ctrl was down, yet the tap is Ctrl, the only modifier held at the
  // first poll.
  EXPECT_EQ(Events(2), (EventList{{EventKey, KeyCtrlTap}, None}));

  // Seen together, the last one of Ctrl, Alt, Shift wins.
  PressPcKey(PcKeyLeftCtrl);
  PressPcKey(PcKeyLeftShift);
  PressPcKey(PcKeyLeftAlt);
  // The three presses fall between two polls, so this one sees them together. With a poll after
  // the first press the tap would be Ctrl, as in the block above.
  EXPECT_EQ(Events(1), (EventList{None}));
  ReleasePcKey(PcKeyLeftAlt);
  ReleasePcKey(PcKeyLeftShift);
  ReleasePcKey(PcKeyLeftCtrl);
  EXPECT_EQ(Events(1), (EventList{{EventKey, KeyShiftTap}}));
}

TEST_F(EventsTest, KeyOrClickWithAModifierIsNoTap) {
  PressPcKey(PcKeyLeftCtrl);
  EXPECT_EQ(Events(2), (EventList{None, None}));
  TapPcKey(NamedKey("c"));
  // Ctrl+C is character 3, negated for Ctrl. The key also cancels the pending tap, so releasing
  // Ctrl gives nothing.
  EXPECT_EQ(Events(2), (EventList{{EventKey, -3}, None}));
  ReleasePcKey(PcKeyLeftCtrl);
  EXPECT_EQ(Events(3), (EventList{None, None, None}));

  PressPcKey(PcKeyLeftShift);
  EXPECT_EQ(Events(1), (EventList{None}));
  // A click quicker than the polls is still seen: pressed, held for a poll,
  // released.
  HostMouseButton(MouseButton::Left, true, 10, 10);
  HostMouseButton(MouseButton::Left, false, 10, 10);
  EXPECT_EQ(Events(3),
            (EventList{{EventMouse, MouseLeftDown}, {EventMouse, MouseLeftDown}, {EventMouse, MouseLeftUp}}));
  HostMouseButton(MouseButton::Left, true, 10, 10);
  // With a poll between press and release there is one down and one up, without the extra held
  // poll of the quick click.
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseLeftDown}}));
  HostMouseButton(MouseButton::Left, false, 10, 10);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseLeftUp}}));
  ReleasePcKey(PcKeyLeftShift);
  // The clicks have used up the Shift tap in the same way as a key does.
  EXPECT_EQ(Events(2), (EventList{None, None}));
}

TEST_F(EventsTest, HeldButtonGivesDownEachPollThenOneRelease) {
  HostMouseButton(MouseButton::Left, true, 300, 200);
  EXPECT_EQ(Events(4), (EventList{{EventMouse, MouseLeftDown},
                                  {EventMouse, MouseLeftDown},
                                  {EventMouse, MouseLeftDown},
                                  {EventMouse, MouseLeftDown}}));
  // InputEvent still holds the last of the four polls here, so this is the position while the
  // button is held.
  EXPECT_EQ(InputEvent.x, 300);
  EXPECT_EQ(InputEvent.y, 200);
  HostMouseButton(MouseButton::Left, false, 305, 207);
  EXPECT_EQ(Events(3), (EventList{{EventMouse, MouseLeftUp}, None, None}));
}

TEST_F(EventsTest, CtrlMakesTheRightButtonTheMiddleOne) {
  PressPcKey(PcKeyLeftCtrl);
  HostMouseButton(MouseButton::Right, true, 10, 10);
  EXPECT_EQ(Events(2), (EventList{{EventMouse, MouseMiddleDown}, {EventMouse, MouseMiddleDown}}));
  HostMouseButton(MouseButton::Right, false, 10, 10);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseMiddleUp}}));
  ReleasePcKey(PcKeyLeftCtrl);
  // Press, release and press again without a poll between them: the next poll reports one plain
  // MouseRightDown, not a double click.
  HostMouseButton(MouseButton::Right, true, 10, 10);
  HostMouseButton(MouseButton::Right, false, 10, 10);
  HostMouseButton(MouseButton::Right, true, 10, 10);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseRightDown}}));
  HostMouseButton(MouseButton::Right, false, 10, 10);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseRightUp}}));
}

TEST_F(EventsTest, DoubleClickThenHoldThenRelease) {
  DoubleClickTime = 40;
  HostMouseButton(MouseButton::Middle, true, 50, 50);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseMiddleDown}}));
  HostMouseButton(MouseButton::Middle, false, 50, 50);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseMiddleUp}}));
  HostMouseButton(MouseButton::Middle, true, 51, 52);
  // The second press is two pixels off and still counts as a double click. The double is reported
  // once, and from the next poll on the held button gives ordinary downs.
  EXPECT_EQ(Events(2), (EventList{{EventMouse, MouseMiddleDouble}, {EventMouse, MouseMiddleDown}}));
  HostMouseButton(MouseButton::Middle, false, 51, 52);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseMiddleUp}}));
}

TEST_F(EventsTest, MouseComesBeforeTheKeyboard) {
  StoreText("k");
  HostMouseButton(MouseButton::Left, true, 10, 10);
  EXPECT_EQ(Events(1), (EventList{{EventMouse, MouseLeftDown}}));
  HostMouseButton(MouseButton::Left, false, 10, 10);
  // The key was stored first, but it stays in the buffer until the mouse has nothing more to
  // report.
  EXPECT_EQ(Events(3), (EventList{{EventMouse, MouseLeftUp}, {EventKey, 'k'}, None}));
}

TEST_F(EventsTest, PositionIsRelativeToTheViewport) {
  Graphics.viewportX1 = 40;
  Graphics.viewportY1 = 30;
  HostMouseMove(100, 100);
  GetEvent();
  EXPECT_EQ(InputEvent.kind, EventNothing);
  // 100 - 40 = 60 across and 100 - 30 = 70 down. The position is filled in even when the poll
  // finds no event.
  EXPECT_EQ(InputEvent.x, 60);
  EXPECT_EQ(InputEvent.y, 70);
}

TEST_F(EventsTest, PutBackEventComesBackOnce) {
  StoreText("p");
  GetEvent();
  // Set by hand so that the checks below show the whole record coming back, not only its kind and
  // key.
  InputEvent.info = 7;
  InputEvent.info2 = 9;
  // A copy, because PutBackEvent clears InputEvent itself.
  InputEventRecord kept = InputEvent;
  PutBackEvent();
  EXPECT_EQ(InputEvent.kind, EventNothing);
  EXPECT_EQ(InputEvent.info2, 0);
  // The new key waits in the buffer: the event put back comes first and 'q' only after it.
  StoreText("q");
  GetEvent();
  EXPECT_EQ(InputEvent.kind, kept.kind);
  EXPECT_EQ(InputEvent.key, 'p');
  EXPECT_EQ(InputEvent.info, 7);
  EXPECT_EQ(InputEvent.info2, 9);
  EXPECT_EQ(Events(2), (EventList{{EventKey, 'q'}, None}));
}

TEST_F(EventsTest, ClearEventKeepsKeyPositionAndModifiers) {
  // The values follow the field order of InputEventRecord, so a change of that order breaks this
  // line. The fields get values that are not zero, which lets the checks tell a cleared field from
  // a kept one.
  InputEvent = InputEventRecord{EventCommand, 12, 3, MouseLeftUp, 5, 6, 99, 4, 8, &InputEvent, 1, 1, 1, 1, 1, 1};
  ClearEvent(InputEvent);
  EXPECT_EQ(InputEvent.kind, 0);
  EXPECT_EQ(InputEvent.command, 0);
  EXPECT_EQ(InputEvent.mouseAction, 0);
  EXPECT_EQ(InputEvent.info2, 0);
  EXPECT_EQ(InputEvent.info3, 0);
  EXPECT_EQ(InputEvent.infoPointer, nullptr);
  EXPECT_EQ(InputEvent.info, 3);
  EXPECT_EQ(InputEvent.x, 5);
  EXPECT_EQ(InputEvent.y, 6);
  EXPECT_EQ(InputEvent.key, 99);
  EXPECT_EQ(InputEvent.alt + InputEvent.ctrl + InputEvent.shift + InputEvent.capsLock + InputEvent.numLock +
                InputEvent.scrollLock,
            6);
}

TEST_F(EventsTest, LayoutAppliesToEvents) {
  KeyboardSetting = 2;  // layout 3
  // The layout is chosen when the input starts, so a changed KeyboardSetting takes effect only
  // after this call.
  StartInput();
  StoreText("y2=e");
  // Four keys give three events: '=' is a dead key, reports nothing by itself and joins the 'e' to
  // give 130.
  EXPECT_EQ(Events(4), (EventList{{EventKey, 'z'}, {EventKey, 136}, {EventKey, 130}, None}));
}

TEST_F(EventsTest, WithoutAMouseTheKeyboardWorks) {
  StartInputMachine(false);
  HostMouseButton(MouseButton::Left, true, 10, 10);
  StoreText("m");
  EXPECT_EQ(Events(2), (EventList{{EventKey, 'm'}, None}));
}

TEST_F(EventsTest, GetEventDoesNotWait) {
  uint64_t start = EmulatedMs();
  GetEvent();
  // A mouse poll, a keyboard check and a shift-flag read cost no time of
  // their own: only a program that does nothing but poll is waiting.
  EXPECT_EQ(EmulatedMs() - start, 0u);
  EXPECT_EQ(InputEvent.kind, EventNothing);
}

}  // namespace
