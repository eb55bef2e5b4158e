/*
 * Checks the Czech texts for effects and times: names by number and kind, menu items with a marked
 * hot letter, and times as minutes and seconds. Expected names are written in UTF-8, so results
 * are converted from the Kamenický code page before comparing. Numbers with no text must give an
 * empty string.
 */
#include "player/ui/effect_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/codepage.h"
#include "player/ui/view_drawing.h"

namespace {

TEST(EffectNames, NamesByNumberAndKind) {
  struct Case {
    uint16_t number;
    const char* draw;
    const char* erase;
  };
  const Case cases[] = {
      {0, "", ""},
      {1, "", ""},
      {2, "Rozsvícení", "Zhasnutí"},
      {3, "Shora a zdola", "Shora a zdola"},
      {8, "Šnek dovnitř", "Šnek dovnitř"},
      {12, "Žaluzie", "Žaluzie"},
      {13, "Nesmazávat", "Nesmazávat"},
      {14, "", ""},
      {65535, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(KamenickyToUtf8(EffectName(c.number, DrawKind)), c.draw);
    EXPECT_EQ(KamenickyToUtf8(EffectName(c.number, EraseKind)), c.erase);
  }
  // Size is taken before conversion, at one byte a letter; "Shora a zdola" reaches the limit of
  // 13.
  for (uint16_t n = 0; n <= 14; ++n) {
    EXPECT_LE(EffectName(n, DrawKind).size(), 13u);
    EXPECT_LE(EffectName(n, EraseKind).size(), 13u);
  }
}

// Number 13 has a name for both kinds but a menu item only for erasing.
TEST(EffectNames, MenuItemsMarkTheirHotLetter) {
  EXPECT_EQ(KamenickyToUtf8(EffectMenuItem(2, DrawKind)), "Rozsvíce~n~í");
  EXPECT_EQ(KamenickyToUtf8(EffectMenuItem(2, EraseKind)), "Zhasnu~t~í");
  EXPECT_EQ(KamenickyToUtf8(EffectMenuItem(10, DrawKind)), "Šachovnice ~1~");
  // The draw menu ends at 12; only the erase menu has "leave the picture".
  EXPECT_EQ(EffectMenuItem(13, DrawKind), "");
  EXPECT_EQ(KamenickyToUtf8(EffectMenuItem(13, EraseKind)), "Ne~s~mazávat");
  EXPECT_EQ(EffectMenuItem(0, EraseKind), "");
  EXPECT_EQ(EffectMenuItem(14, EraseKind), "");
}

TEST(EffectNames, TimesInMinutesAndSecondsPaddedWithDigitBlanks) {
  const std::string b(1, static_cast<char>(GlyphDigitBlank));
  struct Case {
    uint8_t time;
    std::string text;
  };
  // From 60 on the minutes appear: 65 is 1 * 60 + 5, with one blank before the single digit. 255
  // is no duration but gives the word "nek.".
  const Case cases[] = {
      {0, ""},
      {5, b + b + b + b + b + b + "5 s"},
      {10, b + b + b + b + b + "10 s"},
      {59, b + b + b + b + b + "59 s"},
      {60, "1 min " + b + "0 s"},
      {65, "1 min " + b + "5 s"},
      {250, "4 min 10 s"},
      {254, "4 min 14 s"},
      {255, "     nek."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.time));
    EXPECT_EQ(TimeText(c.time), c.text);
    EXPECT_LE(TimeText(c.time).size(), 13u);
  }
}

}  // namespace
