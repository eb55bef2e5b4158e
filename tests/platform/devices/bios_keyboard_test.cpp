/*
 * Presses and releases emulated key positions and checks the 16-bit keys that reach the BIOS
 * buffer, along with the shift flags. Text such as "Ctrl+KP7" is split into names, each name is
 * looked up as a key position, and the presses and releases are fed to the keyboard before the
 * tests take the resulting keys out again. Locks, held modifiers, the buffer and the clock are
 * shared state, so the fixture restarts the clock and keyboard before each test, and the big table
 * test does so before each row.
 */
#include "platform/devices/bios_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

// The second field marks keys that send the E0 prefix on a PC keyboard. It separates keys that
// share a scan code: 0x1D with true is the right Ctrl, and 0x1C with true is the keypad's Enter.
constexpr PcKey RightShift{0x36, false}, RightCtrl{0x1D, true}, RightAlt{0x38, true};
constexpr PcKey CapsLock{0x3A, false}, NumLock{0x45, false}, ScrollLock{0x46, false};
constexpr PcKey KeypadEnter{0x1C, true}, KeypadSlash{0x35, true}, KeypadStar{0x37, false};
constexpr PcKey KeypadMinus{0x4A, false};

// A key position by its script name, or one of the modifier names.
PcKey Key(const std::string& name) {
  if (name == "Shift") return PcKeyLeftShift;
  if (name == "RShift") return RightShift;
  if (name == "Ctrl") return PcKeyLeftCtrl;
  if (name == "RCtrl") return RightCtrl;
  if (name == "Alt") return PcKeyLeftAlt;
  if (name == "RAlt") return RightAlt;
  if (name == "KPEnter") return KeypadEnter;
  if (name == "KP/") return KeypadSlash;
  if (name == "KP*") return KeypadStar;
  if (name == "KP-") return KeypadMinus;
  PcKey key;
  // Filled in by the lookup but not used here, because a combo names Shift as a part of its own.
  bool shifted;
  EXPECT_TRUE(PcKeyFromName(name, &key, &shifted)) << name;
  return key;
}

std::vector<std::string> Split(const std::string& combo) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The search starts one past the beginning of a part, so a part may itself be a plus sign:
  // "Shift++" gives "Shift" and then "+", since the second search starts behind the last character
  // and finds nothing.
  for (size_t plus; (plus = combo.find('+', start + 1)) != std::string::npos; start = plus + 1)
    parts.push_back(combo.substr(start, plus - start));
  parts.push_back(combo.substr(start));
  return parts;
}

// Touches no other key, so modifiers that the caller is holding stay down; the Alt digit test
// depends on this.
void Tap(PcKey key) {
  PressPcKey(key);
  ReleasePcKey(key);
}

// Presses the modifiers of "Shift+Ctrl+F1" in order, then the key, and lets
// them go in reverse order.
void Type(const std::string& combo) {
  std::vector<std::string> parts = Split(combo);
  for (const std::string& part : parts) PressPcKey(Key(part));
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) ReleasePcKey(Key(*part));
}

// The key waiting in the buffer, taken; 0 when there is none.
uint16_t Take() {
  uint16_t key = 0;
  // Peeks first because BiosReadKey waits when the buffer is empty. The read below must then
  // return the same key that the peek showed.
  if (!BiosKeyWaiting(&key)) return 0;
  EXPECT_EQ(BiosReadKey(), key);
  return key;
}

class BiosKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the virtual clock time moves through waits and spent work, not by itself, so a test can
    // compare exact microseconds.
    MutableMachine().clock = ClockKind::Virtual;
    StartClock();
    StartBiosKeyboard();
  }
};

struct KeyCase {
  const char* locks;  // lock keys toggled first: "caps", "num" (turns Num Lock off), "caps num"
  const char* combo;
  uint16_t bios;      // scan code << 8 | character, 0 for no key
};

TEST_F(BiosKeyboardTest, KeyPositionsGiveTheUsLayoutsBiosKeys) {
  // Example: "Shift+a" puts scan code 0x1E in the high byte and 'A', 0x41, in the low byte, which
  // gives 0x1E41. With Ctrl the low byte is the control character 0x01, and with Alt it is 0.
  const KeyCase cases[] = {
      {"", "a", 0x1E61},              {"", "Shift+a", 0x1E41},
      {"", "RShift+a", 0x1E41},       {"caps", "a", 0x1E41},
      {"caps", "Shift+a", 0x1E61},    {"caps", "1", 0x0231},
      {"", "Ctrl+a", 0x1E01},         {"", "RCtrl+z", 0x2C1A},
      {"", "Alt+a", 0x1E00},          {"", "RAlt+b", 0x3000},
      {"", "Ctrl+Shift+a", 0x1E01},   {"", "Alt+Ctrl+a", 0x1E00},
      {"", "1", 0x0231},              {"", "Shift+1", 0x0221},
      {"", "Shift+2", 0x0340},        {"", "Ctrl+2", 0x0300},
      {"", "Ctrl+6", 0x071E},         {"", "Ctrl+-", 0x0C1F},
      {"", "Ctrl+1", 0},              {"", "Alt+1", 0x7800},
      {"", "Alt+0", 0x8100},          {"", "Alt+=", 0x8300},
      {"", "Shift+=", 0x0D2B},        {"", "`", 0x2960},
      {"", "Shift+'", 0x2822},        {"", "Ctrl+[", 0x1A1B},
      {"", "Enter", 0x1C0D},          {"", "Ctrl+Enter", 0x1C0A},
      {"", "Esc", 0x011B},            {"", "Alt+Esc", 0x0100},
      {"", "Tab", 0x0F09},            {"", "Shift+Tab", 0x0F00},
      {"", "Ctrl+Tab", 0x9400},       {"", "Backspace", 0x0E08},
      {"", "Ctrl+Backspace", 0x0E7F}, {"", "Space", 0x3920},
      {"", "Ctrl+Space", 0x3920},     {"", "F1", 0x3B00},
      {"", "Shift+F1", 0x5400},       {"", "Ctrl+F1", 0x5E00},
      {"", "Alt+F1", 0x6800},         {"", "F10", 0x4400},
      {"", "Shift+F10", 0x5D00},      {"", "Ctrl+F10", 0x6700},
      {"", "Alt+F10", 0x7100},        {"", "F11", 0x8500},
      {"", "F12", 0x8600},            {"", "Shift+F11", 0x8700},
      {"", "Ctrl+F12", 0x8A00},       {"", "Alt+F12", 0x8C00},
      // Num Lock is on after start-up; "num" turns it off.
      {"", "KP7", 0x4737},            {"num", "KP7", 0x4700},
      {"", "Shift+KP7", 0x4700},      {"num", "Shift+KP7", 0x4737},
      {"", "KP5", 0x4C35},            {"num", "KP5", 0x4C00},
      {"num", "KP2", 0x5000},         {"", "KP0", 0x5230},
      {"num", "KP0", 0x5200},         {"num", "Ctrl+KP7", 0x7700},
      {"", "Ctrl+KP2", 0x9100},       {"caps", "KP3", 0x5133},
      {"", "KP*", 0x372A},            {"", "KP-", 0x4A2D},
      {"", "Alt+KP-", 0x4A00},        {"", "KPEnter", 0xE00D},
      {"", "Ctrl+KPEnter", 0xE00A},   {"", "Alt+KPEnter", 0xA600},
      {"", "KP/", 0xE02F},            {"", "Ctrl+KP/", 0x9500},
      // The enhanced cursor block ignores Num Lock and Shift.
      {"", "Home", 0x47E0},           {"num", "Home", 0x47E0},
      {"", "Shift+Home", 0x47E0},     {"", "Ctrl+Home", 0x77E0},
      {"", "Alt+Home", 0x9700},       {"", "Up", 0x48E0},
      {"", "Down", 0x50E0},           {"", "Shift+Down", 0x50E0},
      {"", "Ctrl+Down", 0x91E0},      {"", "Alt+Down", 0xA000},
      {"", "Left", 0x4BE0},           {"", "Right", 0x4DE0},
      {"", "PgUp", 0x49E0},           {"", "PgDn", 0x51E0},
      {"", "Ctrl+PgDn", 0x76E0},      {"", "End", 0x4FE0},
      {"", "Ins", 0x52E0},            {"", "Del", 0x53E0},
      {"", "Alt+Del", 0xA300},
  };
  for (const KeyCase& test : cases) {
    // Each row needs Num Lock on, Caps Lock off and an empty buffer; otherwise the locks toggled
    // by one row would carry over into the next.
    SetUp();
    std::string locks = test.locks;
    if (locks.find("caps") != std::string::npos) Tap(CapsLock);
    // Not an alternative to the test above: "caps num" matches both and taps both locks.
    if (locks.find("num") != std::string::npos) Tap(NumLock);
    Type(test.combo);
    EXPECT_EQ(Take(), test.bios) << test.locks << " " << test.combo;
    // All keys are up again by now, so this also shows that the releases queued nothing.
    EXPECT_EQ(Take(), 0) << test.combo << " gave a second key";
  }
}

TEST_F(BiosKeyboardTest, AltWithKeypadDigitsTypesACharacterByNumber) {
  PressPcKey(PcKeyLeftAlt);
  // The digits build a decimal number while Alt is down: 6 * 10 + 5 = 65. It reaches the buffer
  // when Alt is released, which is why the buffer is still empty after the second digit.
  Tap(Key("KP6"));
  Tap(Key("KP5"));
  EXPECT_EQ(Take(), 0);
  ReleasePcKey(PcKeyLeftAlt);
  EXPECT_EQ(Take(), 65);  // 'A' with scan code 0

  // Kept in a byte: 300 is 44.
  PressPcKey(PcKeyLeftAlt);
  for (const char* digit : {"KP3", "KP0", "KP0"}) Tap(Key(digit));
  ReleasePcKey(PcKeyLeftAlt);
  EXPECT_EQ(Take(), 44);

  // Another key in between starts the number again; Alt alone types nothing.
  PressPcKey(PcKeyLeftAlt);
  Tap(Key("KP1"));
  Tap(Key("x"));
  // Alt+X queues its own key, scan code 0x2D with character 0, and discards the 1 typed before it.
  // The release of Alt below therefore has no number to deliver.
  EXPECT_EQ(Take(), 0x2D00);
  ReleasePcKey(PcKeyLeftAlt);
  EXPECT_EQ(Take(), 0);
}

TEST_F(BiosKeyboardTest, ShiftFlagsFollowTheModifiersAndLocks) {
  EXPECT_EQ(BiosShiftFlags(), ShiftNumLock);
  struct FlagCase {
    PcKey key;
    uint8_t flag;
  };
  const FlagCase held[] = {{RightShift, ShiftRight}, {PcKeyLeftShift, ShiftLeft}, {PcKeyLeftCtrl, ShiftCtrl},
                           {RightCtrl, ShiftCtrl},   {PcKeyLeftAlt, ShiftAlt},    {RightAlt, ShiftAlt}};
  for (const FlagCase& test : held) {
    PressPcKey(test.key);
    // The Num Lock bit is part of each expected value because that lock is on from the start.
    EXPECT_EQ(BiosShiftFlags(), ShiftNumLock | test.flag);
    ReleasePcKey(test.key);
    EXPECT_EQ(BiosShiftFlags(), ShiftNumLock);
  }
  // Left and right Ctrl both count: the flag stays until both are up.
  PressPcKey(PcKeyLeftCtrl);
  PressPcKey(RightCtrl);
  ReleasePcKey(PcKeyLeftCtrl);
  EXPECT_EQ(BiosShiftFlags() & ShiftCtrl, ShiftCtrl);
  ReleasePcKey(RightCtrl);
  EXPECT_EQ(BiosShiftFlags() & ShiftCtrl, 0);

  const FlagCase toggles[] = {{ScrollLock, ShiftScrollLock}, {NumLock, ShiftNumLock}, {CapsLock, ShiftCapsLock}};
  for (const FlagCase& test : toggles) {
    uint8_t before = BiosShiftFlags();
    // A held lock key repeating toggles once.
    PressPcKey(test.key);
    PressPcKey(test.key);
    ReleasePcKey(test.key);
    // The exclusive or covers both directions: Num Lock starts on, so its first toggle clears the
    // bit, while the other two locks set theirs.
    EXPECT_EQ(BiosShiftFlags(), before ^ test.flag);
    // A second toggle brings the lock back, so each case starts from the same flags.
    Tap(test.key);
    EXPECT_EQ(BiosShiftFlags(), before);
  }
  EXPECT_EQ(Take(), 0);  // lock keys put nothing in the buffer
}

TEST_F(BiosKeyboardTest, InsertTogglesOnlyAsIns) {
  Type("Ins");
  EXPECT_EQ(BiosShiftFlags() & ShiftInsert, ShiftInsert);
  EXPECT_EQ(Take(), 0x52E0);
  Type("KP0");  // Num Lock on: the digit 0
  EXPECT_EQ(BiosShiftFlags() & ShiftInsert, ShiftInsert);
  EXPECT_EQ(Take(), 0x5230);
  // With Num Lock off the same key acts as Ins. It toggles the insert flag back off and gives
  // 0x5200, whose low byte is 0 where the separate Ins key has 0xE0.
  Tap(NumLock);
  Type("KP0");
  EXPECT_EQ(BiosShiftFlags() & ShiftInsert, 0);
  EXPECT_EQ(Take(), 0x5200);
}

TEST_F(BiosKeyboardTest, BufferHoldsFifteenKeysInOrder) {
  const char* letters = "abcdefghijklmnopq";
  // Seventeen letters go into fifteen places: 'a' to 'o' are kept, while 'p' and 'q' are dropped
  // without overwriting anything older.
  for (int i = 0; i < 17; ++i) Type(std::string(1, letters[i]));
  EXPECT_EQ(BiosKeyCount(), 15);
  // A direct store into the full buffer is refused as well, and reports it.
  EXPECT_FALSE(StoreBiosKey(0x011B));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Take() & 0xFF, letters[i]);
  EXPECT_EQ(Take(), 0);
  // The buffer is usable again after it was full, across its wrap-around.
  for (int round = 0; round < 40; ++round) {
    // Forty rounds exceed the capacity of fifteen, so the positions must wrap. The value differs
    // in each round, from 0x1E00 to 0x1E27, so that an old entry read again would show.
    EXPECT_TRUE(StoreBiosKey(static_cast<uint16_t>(0x1E00 + round)));
    EXPECT_EQ(Take(), 0x1E00 + round);
  }
}

TEST_F(BiosKeyboardTest, TypematicRepeatsGiveKeysAgain) {
  PressPcKey(Key("x"));
  // A second press without a release stands for the keyboard's own repeat. A letter is queued
  // again by it, whereas a held lock key toggles once; the release adds no key.
  PressPcKey(Key("x"));
  ReleasePcKey(Key("x"));
  EXPECT_EQ(Take(), 0x2D78);
  EXPECT_EQ(Take(), 0x2D78);
  EXPECT_EQ(Take(), 0);
}

TEST_F(BiosKeyboardTest, ClearEmptiesTheBuffer) {
  Type("a");
  Type("b");
  ClearBiosKeyboard();
  EXPECT_EQ(BiosKeyCount(), 0);
  EXPECT_EQ(Take(), 0);
}

uint64_t KeyDueMs() { return 700; }
void TypeWhenDue() {
  // The service can run again while the key is still waiting, so the count check keeps a second
  // copy out of the buffer.
  if (EmulatedMs() >= 700 && BiosKeyCount() == 0) StoreBiosKey(0x1E61);
}

TEST_F(BiosKeyboardTest, ChecksCostNothingAndAWaitForAKeyEndsWhenItComes) {
  uint64_t start = EmulatedUs();
  uint16_t key;
  BiosKeyWaiting(&key);
  BiosShiftFlags();
  EXPECT_EQ(EmulatedUs(), start);
  // The machine's input is due at 700 ms: a wait for a key ends right then.
  SetClockService(TypeWhenDue);
  SetInputHorizon(KeyDueMs);
  EXPECT_EQ(BiosReadKey(), 0x1E61);
  EXPECT_EQ(EmulatedUs(), 700000u);
  // The fixture has no teardown, so the test takes both hooks off itself; a later test could
  // otherwise be given a key it never typed.
  SetClockService(nullptr);
  SetInputHorizon(nullptr);
}

}  // namespace
