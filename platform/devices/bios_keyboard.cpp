#include "platform/devices/bios_keyboard.h"

#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"

namespace {

// The BIOS keys of one key position: plain, with Shift, with Ctrl, with Alt
// (scan code << 8 | character; 0 where the combination gives no key).
struct KeyCodes {
  uint16_t plain, shift, ctrl, alt;
};

// Key positions 00h..58h of the US layout, as the enhanced BIOS translates them.
// Modifier and lock keys have no codes; they change the shift flags.
constexpr KeyCodes UsKeys[0x59] = {
    {0, 0, 0, 0},                              // 00
    {0x011B, 0x011B, 0x011B, 0x0100},          // 01 Esc
    {0x0231, 0x0221, 0x0000, 0x7800},          // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},          // 03 2 @
    {0x0433, 0x0423, 0x0000, 0x7A00},          // 04 3 #
    {0x0534, 0x0524, 0x0000, 0x7B00},          // 05 4 $
    {0x0635, 0x0625, 0x0000, 0x7C00},          // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},          // 07 6 ^
    {0x0837, 0x0826, 0x0000, 0x7E00},          // 08 7 &
    {0x0938, 0x092A, 0x0000, 0x7F00},          // 09 8 *
    {0x0A39, 0x0A28, 0x0000, 0x8000},          // 0A 9 (
    {0x0B30, 0x0B29, 0x0000, 0x8100},          // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},          // 0C - _
    {0x0D3D, 0x0D2B, 0x0000, 0x8300},          // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},          // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},          // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},          // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},          // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},          // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},          // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},          // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},          // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},          // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},          // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},          // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},          // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},          // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},          // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},          // 1C Enter
    {0, 0, 0, 0},                              // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},          // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},          // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},          // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},          // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},          // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},          // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},          // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},          // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},          // 26 l
    {0x273B, 0x273A, 0x0000, 0x2700},          // 27 ; :
    {0x2827, 0x2822, 0x0000, 0x2800},          // 28 ' "
    {0x2960, 0x297E, 0x0000, 0x2900},          // 29 ` ~
    {0, 0, 0, 0},                              // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},          // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},          // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},          // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},          // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},          // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},          // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},          // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},          // 32 m
    {0x332C, 0x333C, 0x0000, 0x3300},          // 33 , <
    {0x342E, 0x343E, 0x0000, 0x3400},          // 34 . >
    {0x352F, 0x353F, 0x0000, 0x3500},          // 35 / ?
    {0, 0, 0, 0},                              // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},          // 37 keypad *
    {0, 0, 0, 0},                              // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},          // 39 Space
    {0, 0, 0, 0},                              // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},          // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},          // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},          // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},          // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},          // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},          // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},          // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},          // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},          // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},          // 44 F10
    {0, 0, 0, 0},                              // 45 Num Lock
    {0, 0, 0, 0},                              // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0x0000},          // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, 0x0000},          // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, 0x0000},          // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},          // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0x0000},          // 4B keypad 4 Left
    {0x4C00, 0x4C35, 0x8F00, 0x0000},          // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0x0000},          // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},          // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0x0000},          // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, 0x0000},          // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, 0x0000},          // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, 0x0000},          // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, 0x0000},          // 53 keypad . Del
    {0, 0, 0, 0},                              // 54
    {0, 0, 0, 0},                              // 55
    {0x565C, 0x567C, 0x0000, 0x0000},          // 56 the 102nd key (\ | on the US layout)
    {0x8500, 0x8700, 0x8900, 0x8B00},          // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},          // 58 F12
};

// The enhanced (E0) keys that give characters: the cursor block with
// character E0h, keypad Enter and '/'.
struct ExtendedKeyCodes {
  uint8_t scanCode;
  KeyCodes codes;
};
constexpr ExtendedKeyCodes UsExtendedKeys[] = {
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Ins
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Del
};

constexpr uint8_t ScanCtrl = 0x1D, ScanLeftShift = 0x2A, ScanRightShift = 0x36, ScanAlt = 0x38;
constexpr uint8_t ScanCapsLock = 0x3A, ScanNumLock = 0x45, ScanScrollLock = 0x46;
constexpr uint8_t ScanKeypadIns = 0x52;

constexpr int BufferSlots = 16;  // a circular buffer of 16 words holds 15 keys

struct Keyboard {
  uint16_t buffer[BufferSlots] = {};
  int head = 0, tail = 0;          // keys are taken at head and stored at tail
  uint8_t lockFlags = ShiftNumLock;  // toggles; Num Lock is on after start-up
  bool leftShift = false, rightShift = false;
  bool leftCtrl = false, rightCtrl = false;
  bool leftAlt = false, rightAlt = false;
  bool capsHeld = false, numHeld = false, scrollHeld = false, insertHeld = false;
  uint8_t altNumber = 0;  // the character typed with Alt and the keypad digits, 0 none
  bool beeping = false;
};

Keyboard keyboard;

constexpr uint16_t BeepHertz = 440;
constexpr uint32_t BeepMs = 50;

uint8_t Flags() {
  uint8_t flags = keyboard.lockFlags;
  if (keyboard.rightShift) flags |= ShiftRight;
  if (keyboard.leftShift) flags |= ShiftLeft;
  if (keyboard.leftCtrl || keyboard.rightCtrl) flags |= ShiftCtrl;
  if (keyboard.leftAlt || keyboard.rightAlt) flags |= ShiftAlt;
  return flags;
}

bool IsLetter(uint16_t key) {
  uint8_t c = key & 0xFF;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The digit keys of the numeric keypad (7 8 9 / 4 5 6 / 1 2 3 / 0 .).
bool IsKeypadDigit(uint8_t scanCode) {
  return scanCode >= 0x47 && scanCode <= 0x53 && scanCode != 0x4A && scanCode != 0x4E;
}

int KeypadDigit(uint8_t scanCode) {
  static constexpr int8_t Digits[13] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
  return Digits[scanCode - 0x47];
}

const KeyCodes* CodesOf(PcKey key) {
  if (!key.extended) return key.scanCode < 0x59 ? &UsKeys[key.scanCode] : nullptr;
  for (const ExtendedKeyCodes& entry : UsExtendedKeys)
    if (entry.scanCode == key.scanCode) return &entry.codes;
  return nullptr;
}

// The BIOS key of a key position with the current shift flags; 0 for none.
uint16_t Translate(PcKey key, const KeyCodes& codes) {
  uint8_t flags = Flags();
  if (flags & ShiftAlt) return codes.alt;
  if (flags & ShiftCtrl) return codes.ctrl;
  bool shifted = (flags & (ShiftLeft | ShiftRight)) != 0;
  if (!key.extended && IsLetter(codes.plain) && (flags & ShiftCapsLock)) shifted = !shifted;
  if (!key.extended && IsKeypadDigit(key.scanCode) && (flags & ShiftNumLock)) shifted = !shifted;
  return shifted ? codes.shift : codes.plain;
}

// A lock key toggles its flag once per press, not on the typematic repeats.
void PressLock(bool* held, uint8_t flag) {
  if (!*held) keyboard.lockFlags ^= flag;
  *held = true;
}

}  // namespace

void StartBiosKeyboard() { keyboard = Keyboard{}; }

bool StoreBiosKey(uint16_t key) {
  int next = (keyboard.tail + 1) % BufferSlots;
  if (next == keyboard.head) {
    // The beep pauses, and a pause serves the machine, which may bring more
    // keys; those are dropped without a beep of their own.
    if (!keyboard.beeping) {
      keyboard.beeping = true;
      Tone(BeepHertz, BeepMs);
      keyboard.beeping = false;
    }
    return false;
  }
  keyboard.buffer[keyboard.tail] = key;
  keyboard.tail = next;
  return true;
}

uint16_t BiosReadKey() {
  while (keyboard.head == keyboard.tail) NotePoll();
  uint16_t key = keyboard.buffer[keyboard.head];
  keyboard.head = (keyboard.head + 1) % BufferSlots;
  return key;
}

bool BiosKeyWaiting(uint16_t* key) {
  NotePoll();
  if (keyboard.head == keyboard.tail) return false;
  *key = keyboard.buffer[keyboard.head];
  return true;
}

uint8_t BiosShiftFlags() {
  NotePoll();
  return Flags();
}

void PressPcKey(PcKey key) {
  if (key.scanCode == ScanLeftShift && !key.extended) keyboard.leftShift = true;
  if (key.scanCode == ScanRightShift && !key.extended) keyboard.rightShift = true;
  if (key.scanCode == ScanCtrl) (key.extended ? keyboard.rightCtrl : keyboard.leftCtrl) = true;
  if (key.scanCode == ScanAlt) (key.extended ? keyboard.rightAlt : keyboard.leftAlt) = true;
  if (key.extended) {
    if (key.scanCode == ScanKeypadIns) PressLock(&keyboard.insertHeld, ShiftInsert);
  } else {
    if (key.scanCode == ScanCapsLock) PressLock(&keyboard.capsHeld, ShiftCapsLock);
    if (key.scanCode == ScanNumLock) PressLock(&keyboard.numHeld, ShiftNumLock);
    if (key.scanCode == ScanScrollLock) PressLock(&keyboard.scrollHeld, ShiftScrollLock);
  }

  uint8_t flags = Flags();
  // Alt with the keypad digits types a character by its decimal number; it
  // is stored when Alt is let go.
  if (!key.extended && IsKeypadDigit(key.scanCode) && KeypadDigit(key.scanCode) >= 0 &&
      (flags & ShiftAlt) && !(flags & ShiftCtrl)) {
    // The number is kept in a byte, as the BIOS keeps it.
    keyboard.altNumber = static_cast<uint8_t>(keyboard.altNumber * 10 + KeypadDigit(key.scanCode));
    return;
  }
  if ((flags & ShiftAlt) && key.scanCode != ScanAlt) keyboard.altNumber = 0;

  const KeyCodes* codes = CodesOf(key);
  if (codes == nullptr) return;
  uint16_t bios = Translate(key, *codes);
  if (bios == 0) return;
  // The keypad Ins toggles insert when it is Ins, not the digit 0.
  if (!key.extended && key.scanCode == ScanKeypadIns && (bios & 0xFF) == 0 && !(flags & ShiftAlt))
    PressLock(&keyboard.insertHeld, ShiftInsert);
  StoreBiosKey(bios);
}

void ReleasePcKey(PcKey key) {
  bool altWasHeld = (Flags() & ShiftAlt) != 0;
  if (key.scanCode == ScanLeftShift && !key.extended) keyboard.leftShift = false;
  if (key.scanCode == ScanRightShift && !key.extended) keyboard.rightShift = false;
  if (key.scanCode == ScanCtrl) (key.extended ? keyboard.rightCtrl : keyboard.leftCtrl) = false;
  if (key.scanCode == ScanAlt) (key.extended ? keyboard.rightAlt : keyboard.leftAlt) = false;
  if (key.scanCode == ScanCapsLock && !key.extended) keyboard.capsHeld = false;
  if (key.scanCode == ScanNumLock && !key.extended) keyboard.numHeld = false;
  if (key.scanCode == ScanScrollLock && !key.extended) keyboard.scrollHeld = false;
  if (key.scanCode == ScanKeypadIns) keyboard.insertHeld = false;
  // Letting go of Alt stores the character typed on the keypad, with scan code 0.
  if (altWasHeld && !(Flags() & ShiftAlt) && keyboard.altNumber != 0) {
    StoreBiosKey(keyboard.altNumber);
    keyboard.altNumber = 0;
  }
}

int BiosKeyCount() { return (keyboard.tail - keyboard.head + BufferSlots) % BufferSlots; }

void ClearBiosKeyboard() { keyboard.head = keyboard.tail; }
