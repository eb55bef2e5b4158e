/*
 * Checks the lookup from a key name to a scan code, an extended flag and whether Shift is needed.
 * One table pairs names that must resolve with their exact result, and a second list holds names
 * that must be turned down. Printable characters are named by themselves, so the case of a letter
 * decides Shift, while the words for other keys match in any case tried here ("Esc" and "esc").
 */
#include "platform/dos/pc_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(PcKeys, NamesGiveScanCodesOfTheUsLayout) {
  const struct {
    const char* name;
    uint8_t scanCode;
    // Tells apart keys that share a scan code: Home and KP7 are both 0x47, and only Home is
    // extended.
    bool extended;
    bool shifted;
  } cases[] = {
      {"a", 0x1E, false, false},  {"A", 0x1E, false, true},   {"z", 0x2C, false, false},
      {"Q", 0x10, false, true},   {"7", 0x08, false, false},  {"0", 0x0B, false, false},
      {"&", 0x08, false, true},   {"!", 0x02, false, true},   {"-", 0x0C, false, false},
      {"_", 0x0C, false, true},   {"+", 0x0D, false, true},   {"/", 0x35, false, false},
      {"?", 0x35, false, true},   {"\\", 0x2B, false, false}, {"|", 0x2B, false, true},
      {"`", 0x29, false, false},  {"~", 0x29, false, true},   {"'", 0x28, false, false},
      {"\"", 0x28, false, true},  {"[", 0x1A, false, false},  {"}", 0x1B, false, true},
      {"Enter", 0x1C, false, false}, {"Esc", 0x01, false, false}, {"Space", 0x39, false, false},
      {"Tab", 0x0F, false, false},   {"Backspace", 0x0E, false, false}, {"F1", 0x3B, false, false},
      {"F10", 0x44, false, false},   {"F11", 0x57, false, false},   {"F12", 0x58, false, false},
      {"Up", 0x48, true, false},     {"Down", 0x50, true, false},   {"Left", 0x4B, true, false},
      {"Right", 0x4D, true, false},  {"Home", 0x47, true, false},   {"End", 0x4F, true, false},
      {"PgUp", 0x49, true, false},   {"PgDn", 0x51, true, false},   {"Ins", 0x52, true, false},
      {"Del", 0x53, true, false},    {"KP0", 0x52, false, false},   {"KP5", 0x4C, false, false},
      {"KP7", 0x47, false, false},   {"KP9", 0x49, false, false},   {"esc", 0x01, false, false},
      {"PGDN", 0x51, true, false},
  };
  for (const auto& c : cases) {
    PcKey key;
    // Starts as the opposite of the expected value, so a lookup that never writes it fails below.
    bool shifted = !c.shifted;
    ASSERT_TRUE(PcKeyFromName(c.name, &key, &shifted)) << c.name;
    EXPECT_EQ(key, (PcKey{c.scanCode, c.extended})) << c.name;
    EXPECT_EQ(shifted, c.shifted) << c.name;
  }
}

TEST(PcKeys, UnknownNamesAreRefused) {
  // Near misses among these: F0 and F13 lie just outside F1 to F12, and Enter2 would pass if a
  // matching prefix were enough.
  for (const char* name : {"", " ", "F13", "F0", "KP10", "Escape", "Enter2", "é", "\t", "Shift", "ab"}) {
    PcKey key;
    bool shifted;
    EXPECT_FALSE(PcKeyFromName(name, &key, &shifted)) << "'" << name << "'";
  }
}

}  // namespace
