/*
 * Turns a key name from a script into a scan code and a Shift flag. One-character names are looked
 * up in two parallel strings whose index is the scan code, longer ones in a table. The outputs are
 * written only on a match.
 */
#include "platform/dos/pc_keys.h"

#include <cstring>

namespace {

struct NamedKey {
  const char* name;
  PcKey key;
};

// Cursor and keypad keys share scan codes and differ only in the extended flag: Home and KP7 are
// both 0x47.
constexpr NamedKey NamedKeys[] = {
    {"Enter", {0x1C, false}},     {"Esc", {0x01, false}},       {"Space", {0x39, false}},
    {"Tab", {0x0F, false}},       {"Backspace", {0x0E, false}}, {"F1", {0x3B, false}},
    {"F2", {0x3C, false}},        {"F3", {0x3D, false}},        {"F4", {0x3E, false}},
    {"F5", {0x3F, false}},        {"F6", {0x40, false}},        {"F7", {0x41, false}},
    {"F8", {0x42, false}},        {"F9", {0x43, false}},        {"F10", {0x44, false}},
    {"F11", {0x57, false}},       {"F12", {0x58, false}},       {"Up", {0x48, true}},
    {"Down", {0x50, true}},       {"Left", {0x4B, true}},       {"Right", {0x4D, true}},
    {"Home", {0x47, true}},       {"End", {0x4F, true}},        {"PgUp", {0x49, true}},
    {"PgDn", {0x51, true}},       {"Ins", {0x52, true}},        {"Del", {0x53, true}},
    {"KP0", {0x52, false}},       {"KP1", {0x4F, false}},       {"KP2", {0x50, false}},
    {"KP3", {0x51, false}},       {"KP4", {0x4B, false}},       {"KP5", {0x4C, false}},
    {"KP6", {0x4D, false}},       {"KP7", {0x47, false}},       {"KP8", {0x48, false}},
    {"KP9", {0x49, false}},
};

// The printable characters of the US layout by key position (scan codes
// 02h to 35h), without and with Shift; ' ' where a position has none.
constexpr char Plain[] = "  1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
// Must stay as long as Plain, because the search stops at the end of Plain while reading both.
constexpr char Shifted[] = "  !@#$%^&*()_+  QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";

bool SameIgnoringCase(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool PcKeyFromName(std::string_view name, PcKey* key, bool* shifted) {
  // ' ' marks unused positions, so a lone space would wrongly match index 0; it goes to the table
  // and finds nothing there.
  if (name.size() == 1 && name[0] != ' ') {
    for (int scan = 0; Plain[scan] != '\0'; ++scan) {
      // "1" and "!" both sit at index 2 and give scan code 2, the second with Shift.
      if (Plain[scan] == name[0] || Shifted[scan] == name[0]) {
        *key = PcKey{static_cast<uint8_t>(scan), false};
        *shifted = Shifted[scan] == name[0];
        return true;
      }
    }
    return false;
  }
  for (const NamedKey& named : NamedKeys) {
    if (SameIgnoringCase(name, named.name)) {
      *key = named.key;
      *shifted = false;
      return true;
    }
  }
  return false;
}
