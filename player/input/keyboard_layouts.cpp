#include "player/input/keyboard_layouts.h"

#include "platform/devices/speaker.h"
#include "platform/dos/codepage.h"
#include "player/input/keyboard.h"

const char ReferenceKeyRow[89] =
    "1234567890-" "qwertyuiop[]" "asdfghjkl;'" "zxcvbnm,./"
    "!@#$%^&*()_" "QWERTYUIOP{}" "ASDFGHJKL:\"" "ZXCVBNM<>?";

uint16_t KeyboardSetting = 5;
uint16_t KeyCodePage = 0;
KeyboardLayout ActiveLayout;

void ResetKeyboardLayouts() {
  KeyboardSetting = 5;
  KeyCodePage = 0;
  ActiveLayout = KeyboardLayout{};
}

namespace {

// Layout rows 1 to 4, position by position with ReferenceKeyRow.
constexpr const char32_t* LayoutRows[4] = {
    // 1 Czech, letters as printed
    U"+ěščřžýáíé-" U"qwertyuiop[]" U"asdfghjkl;'" U"zxcvbnm,./"
    U"!@#$%^&*()_" U"QWERTYUIOP{}" U"ASDFGHJKL:\"" U"ZXCVBNM<>?",
    // 2 Slovak, letters as printed
    U"+ľščťžýáíé-" U"qwertyuiop[]" U"asdfghjkl;'" U"zxcvbnm,./"
    U"!@#$%^&*()_" U"QWERTYUIOP{}" U"ASDFGHJKL:\"" U"ZXCVBNM<>?",
    // 3 Czech standard
    U"+ěščřžýáíé=" U"qwertyuiopú)" U"asdfghjklů§" U"zxcvbnm,.-"
    U"1234567890%" U"QWERTYUIOP/(" U"ASDFGHJKL\"!" U"ZXCVBNM?:_",
    // 4 Slovak standard
    U"+ľščťžýáíé=" U"qwertyuiopúä" U"asdfghjklô)" U"zxcvbnm,.-"
    U"1234567890%" U"QWERTYUIOP/(" U"ASDFGHJKL\"!" U"ZXCVBNM?:_",
};

// The dead keys: the letters they take and the accented letters they give.
struct DeadKey {
  char key;
  const char* letters;
  const char32_t* accented;
};
constexpr DeadKey AcuteKey{'=', "AEILORUYaeiloruy", U"ÁÉÍĹÓŔÚÝáéíĺóŕúý"};
constexpr DeadKey CaronKey{'+', "ACDELNORSTUZacdelnorstuz", U"ÄČĎĚĽŇÔŘŠŤŮŽäčďěľňôřšťůž"};

// The 44 Czech and Slovak letters of Kamenicky 128 to 171 by their Latin-2
// (code page 852) codes.
struct Latin2Letter {
  uint8_t latin2;
  char32_t letter;
};
constexpr Latin2Letter Latin2Letters[44] = {
    {0xAC, U'Č'}, {0x81, U'ü'}, {0x82, U'é'}, {0xD4, U'ď'}, {0x84, U'ä'}, {0xD2, U'Ď'},
    {0x9B, U'Ť'}, {0x9F, U'č'}, {0xD8, U'ě'}, {0xB7, U'Ě'}, {0x91, U'Ĺ'}, {0xD6, U'Í'},
    {0x96, U'ľ'}, {0x92, U'ĺ'}, {0x8E, U'Ä'}, {0xB5, U'Á'}, {0x90, U'É'}, {0xA7, U'ž'},
    {0xA6, U'Ž'}, {0x93, U'ô'}, {0x94, U'ö'}, {0xE0, U'Ó'}, {0x85, U'ů'}, {0xE9, U'Ú'},
    {0xEC, U'ý'}, {0x99, U'Ö'}, {0x9A, U'Ü'}, {0xE6, U'Š'}, {0x95, U'Ľ'}, {0xED, U'Ý'},
    {0xFC, U'Ř'}, {0x9C, U'ť'}, {0xA0, U'á'}, {0xA1, U'í'}, {0xA2, U'ó'}, {0xA3, U'ú'},
    {0xE5, U'ň'}, {0xD5, U'Ň'}, {0xDE, U'Ů'}, {0xE2, U'Ô'}, {0xE7, U'š'}, {0xFD, U'ř'},
    {0xEA, U'ŕ'}, {0xE8, U'Ŕ'},
};

constexpr uint16_t DeadKeyHertz = 2000;
constexpr uint32_t DeadKeyMs = 20;

// Layouts 3 and 4 have z where the US keyboard has y, and so for Ctrl+Y and
// Ctrl+Z (characters 25 and 26).
int16_t ExchangeYZ(int16_t key, const KeyboardLayout& layout) {
  if (layout.number != 3 && layout.number != 4) return key;
  switch (key) {
    case 'y': return 'z';
    case 'z': return 'y';
    case 'Y': return 'Z';
    case 'Z': return 'Y';
    case 25: return 26;
    case 26: return 25;
    default: return key;
  }
}

// The key after a dead key: its accented letter, or the beep and the key
// itself as if there had been no dead key. The letter is looked up by the
// low byte of the code.
int16_t AfterDeadKey(const DeadKey& deadKey, int16_t second, const KeyboardLayout& layout) {
  char letter = static_cast<char>(second & 0xFF);
  for (int i = 0; deadKey.letters[i] != '\0'; ++i)
    if (deadKey.letters[i] == letter) return UnicodeToKamenicky(deadKey.accented[i]);
  DeadKeyBeep();
  return TranslateKey(second, layout);
}

}  // namespace

uint8_t LayoutOfSetting(uint16_t setting) {
  switch (setting) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    case 4: return 2;
    default: return 0;
  }
}

void SelectKeyboardLayout(uint8_t number, KeyboardLayout* layout) {
  *layout = KeyboardLayout{};
  if (number < 1 || number > 4) return;
  layout->number = number;
  const char32_t* row = LayoutRows[number - 1];
  while (row[layout->rowLength] != U'\0') {
    layout->row[layout->rowLength] = UnicodeToKamenicky(row[layout->rowLength]);
    ++layout->rowLength;
  }
}

int16_t TranslateKey(int16_t key, const KeyboardLayout& layout) {
  if (key >= 256) return key;
  if (layout.number != 0) {
    for (int i = 0; i < layout.rowLength; ++i)
      if (static_cast<unsigned char>(ReferenceKeyRow[i]) == key) return layout.row[i];
    return key;
  }
  if (KeyCodePage == 2)
    for (const Latin2Letter& entry : Latin2Letters)
      if (entry.latin2 == key) return UnicodeToKamenicky(entry.letter);
  return key;
}

int16_t ReadLayoutKey(const KeyboardLayout& layout) {
  int16_t key = ReadKeyCode();
  int16_t last = key;
  int16_t result;
  if (layout.number == 0) {
    result = TranslateKey(key, layout);
  } else if (key == AcuteKey.key || key == CaronKey.key) {
    const DeadKey& deadKey = key == AcuteKey.key ? AcuteKey : CaronKey;
    int16_t second = ReadKeyCode();
    last = second;
    if (second < 256) second = ExchangeYZ(second, layout);
    result = AfterDeadKey(deadKey, second, layout);
  } else {
    result = TranslateKey(ExchangeYZ(key, layout), layout);
  }
  // The keypad digits (and Alt+B, N, M, ..., which have the same codes) are
  // the digit characters.
  if (last >= 304 && last <= 313) result = static_cast<int16_t>(last - 256);
  return result;
}

int16_t PollKey(const KeyboardLayout& layout) { return KeyWaiting() ? ReadLayoutKey(layout) : 0; }

void DeadKeyBeep() { Tone(DeadKeyHertz, DeadKeyMs); }
