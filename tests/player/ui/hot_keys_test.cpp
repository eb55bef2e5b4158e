/*
 * Checks how a caption's tildes yield a hot letter and how that letter yields a key code. Two
 * tests run tables of captions, converted to the Kamenicky code page; the last plays scripted Alt
 * keys and compares the shared InputEvent with the computed code.
 */
#include "player/ui/hot_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/codepage.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

TEST(HotKeys, TheLetterFollowsTheFirstTildeOrIsTheFirstCharacter) {
  struct Case {
    const char* text;  // UTF-8
    uint8_t letter;
  };
  // "a~b~~c~" gives B because the first tilde decides. "~" and "x~" have nothing after it and give
  // 0.
  const Case cases[] = {
      {"Nabíd~k~a:", 'K'}, {"zpět", 'Z'},  {"OK", 'O'},         {"~1~", '1'},
      {"a~b~~c~", 'B'},    {"~", 0},       {"", 0},             {"x~", 0},
      {"~?~", '?'},        {"~z~", 'Z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HotKeyLetter(Utf8ToKamenicky(c.text)), c.letter);
  }
  // Only a to z change case: a Kamenicky letter stays as it is.
  std::string lowerS = Utf8ToKamenicky("~š~");
  // Byte 1 follows the tilde; the cast keeps a byte above 127 from comparing as negative where
  // char is signed.
  EXPECT_EQ(HotKeyLetter(lowerS), static_cast<uint8_t>(lowerS[1]));
}

TEST(HotKeys, CodesAreThoseOfAltWithTheLetter) {
  struct Case {
    const char* text;
    int16_t code;
  };
  // In ASCII '/', ':', '@' and '[' border the ranges 0-9 and A-Z, so they catch an off-by-one
  // range check.
  const Case cases[] = {
      {"Šnek ~d~ovnitř", -288}, {"Šachovnice ~1~", -376}, {"N~e~konečný", -274}, {"~B~ez efektu", -48},
      {"Rozsvíce~n~í", -49},    {"~m~", -50},             {"~0~", -385},         {"~9~", -384},
      {"~Z~dola", -300},        {"~:~", -1},              {"~@~", -1},           {"~/~", -1},
      {"~[~", -1},              {"", -1},                 {"~š~", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HotKeyCode(Utf8ToKamenicky(c.text)), c.code);
  }
}

// Every code is what the keyboard reports for Alt and that key.
class HotKeysOnTheKeyboard : public ToolkitTest {};

TEST_F(HotKeysOnTheKeyboard, EveryLetterAndDigitGivesItsCodeWithAlt) {
  const std::string keys = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string script;
  for (size_t i = 0; i < keys.size(); ++i) {
    // "0" comes at 0.05 s and "z" (i = 35) at 1.8 s, the order in which the loop below expects
    // them.
    script += std::to_string(0.05 * static_cast<double>(i + 1)) + " key Alt+" + keys[i] + "\n";
  }
  Script(script);
  for (char key : keys) {
    SCOPED_TRACE(std::string(1, key));
    NextEvent();
    ASSERT_EQ(InputEvent.kind, EventKey);
    EXPECT_EQ(InputEvent.key, HotKeyCode(std::string("~") + key + "~"));
    EXPECT_NE(InputEvent.alt, 0);
  }
}

}  // namespace
