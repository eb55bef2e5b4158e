/*
 * Feeds SDL events and script lines to the host input code and checks what comes out in the BIOS
 * key buffer, the shift flags and the mouse driver. The window tests hand hand-made events
 * straight to HandleHostEvent. The script tests load a script, then step emulated time and call
 * ServiceHostInput so that due entries take effect. All of this state is global to the emulated
 * machine, so the fixture starts the clock, script, keyboard, mouse and input anew before each
 * test.
 */
#include "platform/host/host_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/bios_keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "tests/test_support.h"

namespace {

// Everything else in the event stays zero, the modifier field included, so a shifted key needs its
// own modifier press before it.
SDL_Event KeyEvent(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  // The host layout's key symbol must not matter: give a wrong one.
  event.key.keysym.sym = SDLK_z;
  return event;
}

void HostTap(SDL_Scancode scancode) {
  HandleHostEvent(KeyEvent(scancode, true));
  HandleHostEvent(KeyEvent(scancode, false));
}

// Peeks before reading, so an empty buffer gives 0; the key tables use that 0 to mean that no key
// arrives.
uint16_t Take() {
  uint16_t key = 0;
  if (!BiosKeyWaiting(&key)) return 0;
  BiosReadKey();
  return key;
}

class HostInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the virtual clock the script tests can expect exact milliseconds.
    MutableMachine().clock = ClockKind::Virtual;
    MutableMachine().mousePresent = true;
    MutableMachine().scriptPath.clear();
    StartClock();
    StartScript();
    StartBiosKeyboard();
    StartMouseDriver();
    StartHostInput();
    MouseReset();
  }
  // The path is global and would otherwise still name this test's script afterwards.
  void TearDown() override { MutableMachine().scriptPath.clear(); }
};

TEST_F(HostInputTest, WindowKeysArePhysicalPositions) {
  struct Case {
    SDL_Scancode scancode;
    uint16_t bios;
  };
  // High byte is the scan code, low byte the character: Q gives 0x10 and 0x71, 'q'. Keypad 7 gives
  // the digit '7' because Num Lock starts on, while the separate Home key shares scan code 0x47
  // but has 0xE0 as its low byte.
  const Case cases[] = {
      {SDL_SCANCODE_Q, 0x1071},         {SDL_SCANCODE_Y, 0x1579},        {SDL_SCANCODE_Z, 0x2C7A},
      {SDL_SCANCODE_2, 0x0332},         {SDL_SCANCODE_MINUS, 0x0C2D},    {SDL_SCANCODE_EQUALS, 0x0D3D},
      {SDL_SCANCODE_SEMICOLON, 0x273B}, {SDL_SCANCODE_GRAVE, 0x2960},    {SDL_SCANCODE_RETURN, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, 0x011B},    {SDL_SCANCODE_F1, 0x3B00},       {SDL_SCANCODE_F12, 0x8600},
      {SDL_SCANCODE_KP_7, 0x4737},      {SDL_SCANCODE_KP_ENTER, 0xE00D}, {SDL_SCANCODE_KP_DIVIDE, 0xE02F},
      {SDL_SCANCODE_HOME, 0x47E0},      {SDL_SCANCODE_DOWN, 0x50E0},     {SDL_SCANCODE_DELETE, 0x53E0},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x565C}, {SDL_SCANCODE_LGUI, 0},     {SDL_SCANCODE_PRINTSCREEN, 0},
  };
  for (const Case& test : cases) {
    HostTap(test.scancode);
    EXPECT_EQ(Take(), test.bios) << SDL_GetScancodeName(test.scancode);
  }
}

TEST_F(HostInputTest, WindowModifiersAndLocks) {
  HandleHostEvent(KeyEvent(SDL_SCANCODE_RSHIFT, true));
  EXPECT_EQ(BiosShiftFlags(), ShiftNumLock | ShiftRight);
  HostTap(SDL_SCANCODE_A);
  HandleHostEvent(KeyEvent(SDL_SCANCODE_RSHIFT, false));
  // Read after Shift is up, yet still 'A' (0x41): the character is settled when the key goes down.
  EXPECT_EQ(Take(), 0x1E41);
  HandleHostEvent(KeyEvent(SDL_SCANCODE_RALT, true));
  HostTap(SDL_SCANCODE_F1);
  HandleHostEvent(KeyEvent(SDL_SCANCODE_RALT, false));
  EXPECT_EQ(Take(), 0x6800);
  // This tap turns Num Lock off, so keypad 2 gives 0x5000, with no character, and the flags end at
  // 0.
  HostTap(SDL_SCANCODE_NUMLOCKCLEAR);
  HostTap(SDL_SCANCODE_KP_2);
  EXPECT_EQ(Take(), 0x5000);
  EXPECT_EQ(BiosShiftFlags(), 0);
}

TEST_F(HostInputTest, WindowMouseInScreenPixels) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 123;
  motion.motion.y = 45;
  HandleHostEvent(motion);
  int x, y, buttons;
  MouseGetPosition(&x, &y, &buttons);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 200;
  click.button.y = 100;
  HandleHostEvent(click);
  MouseGetPosition(&x, &y, &buttons);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(x, 200);
  click.type = SDL_MOUSEBUTTONUP;
  click.button.x = 201;
  HandleHostEvent(click);
  // Button 1 is the right one, which shows as bit value 2 in the button state. The position is
  // that of the release: x 201, with y still 100 from the press.
  EXPECT_EQ(MouseReleaseData(1, &x, &y), 1);
  EXPECT_EQ(x, 201);
  EXPECT_EQ(y, 100);
}

TEST_F(HostInputTest, ClosingTheWindowKeepsEscInTheBuffer) {
  HostTap(SDL_SCANCODE_A);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  HandleHostEvent(close);
  EXPECT_EQ(Take(), 0x1E61);  // keys typed before stay first
  ServiceHostInput();
  EXPECT_EQ(BiosKeyCount(), 1);
  ServiceHostInput();
  EXPECT_EQ(BiosKeyCount(), 1);  // one Esc at a time, never a full buffer
  EXPECT_EQ(Take(), 0x011B);
  // Even after the buffer is emptied, the next service call supplies Esc again, so the close
  // request outlasts the key.
  ClearBiosKeyboard();
  ServiceHostInput();
  EXPECT_EQ(Take(), 0x011B);

  StartHostInput();
  StartBiosKeyboard();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  HandleHostEvent(quit);
  // No ServiceHostInput call comes before this, so handling the quit event must itself queue the
  // Esc.
  EXPECT_EQ(Take(), 0x011B);
}

// Loads a script as MRQ_SCRIPT and starts the input on it.
void LoadScript(const ScratchFolder& folder, const std::string& text) {
  WriteHostFile(folder.File("input.script"), text);
  MutableMachine().scriptPath = folder.File("input.script");
  StartScript();
  StartHostInput();
}

// Serves the input once a millisecond up to ms, as a polling program does.
void ServeUntil(uint64_t ms) {
  while (EmulatedMs() < ms) {
    ServiceHostInput();
    PauseMs(1);
  }
  // The loop stops once the clock reaches ms, so this call serves what is due at that very moment.
  ServiceHostInput();
}

// Serves the input a millisecond at a time until a key is in the buffer; the
// time it came.
uint64_t ServeUntilKey() {
  // There is no time limit, so call this only when a key is sure to come. The key stays in the
  // buffer for Take.
  for (;;) {
    ServiceHostInput();
    if (BiosKeyCount() > 0) return EmulatedMs();
    PauseMs(1);
  }
}

TEST_F(HostInputTest, ScriptedKeysAreTypedWithTheirModifiersHeldAround) {
  ScratchFolder folder;
  // Both lines are due at 100 ms, so the second has to queue behind the first. The checks at 105
  // ms need ModifierLeadMs to be above 5.
  LoadScript(folder, "0.1 key Alt+F1\n0.1 key x\n");
  ServeUntil(98);  // the flag read is a poll: 1 ms more
  EXPECT_EQ(BiosShiftFlags() & ShiftAlt, 0);
  ServeUntil(105);
  EXPECT_EQ(BiosShiftFlags() & ShiftAlt, ShiftAlt);  // the modifier first
  EXPECT_EQ(BiosKeyCount(), 0);
  EXPECT_EQ(ServeUntilKey(), 100 + ModifierLeadMs);
  EXPECT_EQ(Take(), 0x6800);
  EXPECT_EQ(BiosShiftFlags() & ShiftAlt, ShiftAlt);  // still held after the key
  // The next key waits until the first is up.
  EXPECT_EQ(ServeUntilKey(), 100 + ModifierLeadMs + KeyHoldMs);
  EXPECT_EQ(BiosShiftFlags() & ShiftAlt, 0);
  // Alt is already up when x is typed, so it arrives as a plain 'x' (0x78).
  EXPECT_EQ(Take(), 0x2D78);
}

TEST_F(HostInputTest, ScriptedHoldsAndMouse) {
  ScratchFolder folder;
  LoadScript(folder,
             "0.01 hold Shift\n0.02 key a\n0.03 release Shift\n"
             "0.04 move 300 200\n0.05 down left 310 210\n0.06 up left 320 220\n");
  ServeUntil(20);
  EXPECT_EQ(BiosShiftFlags() & ShiftLeft, ShiftLeft);
  // The separate hold line has Shift down since 10 ms, so the key comes at 20 ms sharp, as 'A'.
  EXPECT_EQ(Take(), 0x1E41);
  ServeUntil(30);
  EXPECT_EQ(BiosShiftFlags() & ShiftLeft, 0);
  ServeUntil(40);
  int x, y, buttons;
  MouseGetPosition(&x, &y, &buttons);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 199);  // the text screen's range
  ServeUntil(50);
  MouseGetPosition(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1);
  ServeUntil(60);
  EXPECT_EQ(MouseReleaseData(0, &x, &y), 1);
  EXPECT_EQ(x, 320);
}

}  // namespace
