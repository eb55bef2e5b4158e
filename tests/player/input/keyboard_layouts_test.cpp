#include "player/input/keyboard_layouts.h"

#include "tests/player/input/input_test_machine.h"

namespace {

// Kamenicky codes of the letters the cases expect.
constexpr int16_t KamCaronE = 136, KamAcuteE = 130, KamRingU = 150, KamAcuteU = 163;
constexpr int16_t KamCaronL = 140, KamCaronT = 159, KamUmlautA = 132, KamCircumflexO = 147;
constexpr int16_t KamAcuteY = 152, KamSection = 173, KamCaronS = 168, KamCaronC = 135;
constexpr int16_t KamCaronR = 169, KamCaronZ = 145, KamAcuteA = 160, KamAcuteI = 161;

class KeyboardLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartInputMachine(); }

  // ReadLayoutKey over the US keys of text; the code it gives and whether the
  // dead-key beep sounded (the beep takes 20 ms of the clock).
  static int16_t Read(uint8_t layoutNumber, const std::string& text, bool* beeped) {
    KeyboardLayout layout;
    SelectKeyboardLayout(layoutNumber, &layout);
    StoreText(text);
    uint64_t start = EmulatedMs();
    int16_t code = ReadLayoutKey(layout);
    *beeped = EmulatedMs() - start >= 20;
    EXPECT_EQ(BiosKeyCount(), 0) << text << " left keys behind";
    return code;
  }
};

struct LayoutCase {
  uint8_t layout;
  const char* keys;  // US characters typed
  int16_t code;
  bool beep;
};

TEST_F(KeyboardLayoutsTest, LayoutsAndDeadKeys) {
  const LayoutCase cases[] = {
      // Layout 3, Czech standard.
      {3, "2", KamCaronE, false},        {3, "y", 'z', false},            {3, "z", 'y', false},
      {3, "Y", 'Z', false},              {3, "=e", KamAcuteE, false},     {3, "+e", KamCaronE, false},
      {3, "=x", 'x', true},              {3, "==", '=', true},            {3, "=z", KamAcuteY, false},
      {3, "=y", 'z', true},              {3, "+u", KamRingU, false},      {3, "+c", KamCaronC, false},
      {3, "[", KamAcuteU, false},        {3, "]", ')', false},            {3, ";", KamRingU, false},
      {3, "'", KamSection, false},       {3, "/", '-', false},            {3, "-", '=', false},
      {3, "!", '1', false},              {3, "(", '9', false},            {3, "_", '%', false},
      {3, "{", '/', false},              {3, "}", '(', false},            {3, ":", '"', false},
      {3, "\"", '!', false},             {3, "<", '?', false},            {3, ">", ':', false},
      {3, "?", '_', false},              {3, "4", KamCaronC, false},      {3, "5", KamCaronR, false},
      {3, "6", KamCaronZ, false},        {3, "8", KamAcuteA, false},      {3, "9", KamAcuteI, false},
      {3, "a", 'a', false},              {3, "Q", 'Q', false},            {3, "\\", '\\', false},
      // Layout 1, Czech with the letters as printed: no y/z exchange.
      {1, "y", 'y', false},              {1, "+u", KamRingU, false},      {1, "2", KamCaronE, false},
      {1, "1", '+', false},              {1, "-", '-', false},            {1, "!", '!', false},
      {1, "=y", KamAcuteY, false},       {1, "+s", KamCaronS, false},     {1, "[", '[', false},
      // Layout 2 and 4, Slovak.
      {2, "2", KamCaronL, false},        {2, "5", KamCaronT, false},      {2, "y", 'y', false},
      {4, "]", KamUmlautA, false},       {4, ";", KamCircumflexO, false}, {4, "'", ')', false},
      {4, "y", 'z', false},              {4, "+l", KamCaronL, false},     {4, "_", '%', false},
      // No layout: no dead keys, no replacements.
      {0, "=", '=', false},              {0, "2", '2', false},            {0, "y", 'y', false},
  };
  for (const LayoutCase& test : cases) {
    bool beeped;
    EXPECT_EQ(Read(test.layout, test.keys, &beeped), test.code) << int(test.layout) << " " << test.keys;
    EXPECT_EQ(beeped, test.beep) << int(test.layout) << " " << test.keys;
  }
}

TEST_F(KeyboardLayoutsTest, NonCharacterKeysPassTheLayout) {
  struct Case {
    uint8_t layout;
    uint16_t first, second;  // BIOS keys; second 0 for none
    int16_t code;
    bool beep;
  };
  const Case cases[] = {
      {3, 0x3B00, 0, 315, false},       // F1
      {3, 0x4737, 0, 55, false},        // keypad 7: a digit, although '7' is ý on the layout
      {3, 0x3000, 0, 48, false},        // Alt+B has the code of keypad 0
      {3, 0x48E0, 0, 1072, false},      // cursor-block Up
      {3, 0x1519, 0, 26, false},        // Ctrl+Y is Ctrl+Z on the layout
      {3, 0x2C1A, 0, 25, false},
      {1, 0x1519, 0, 25, false},
      {3, 0x0D3D, 0x4737, 55, true},    // the dead key and then keypad 7
      {3, 0x0D3D, 0x3B00, 315, true},   // the dead key and then F1
      {1, 0x0D2B, 0x1C0D, 13, true},    // the caron and then Enter
  };
  for (const Case& test : cases) {
    KeyboardLayout layout;
    SelectKeyboardLayout(test.layout, &layout);
    StoreBiosKey(test.first);
    if (test.second != 0) StoreBiosKey(test.second);
    uint64_t start = EmulatedMs();
    EXPECT_EQ(ReadLayoutKey(layout), test.code) << std::hex << test.first << " " << test.second;
    EXPECT_EQ(EmulatedMs() - start >= 20, test.beep) << std::hex << test.first << " " << test.second;
  }
}

TEST_F(KeyboardLayoutsTest, Latin2LettersWithoutALayout) {
  KeyboardLayout none, czech;
  SelectKeyboardLayout(0, &none);
  SelectKeyboardLayout(1, &czech);
  struct Case {
    uint16_t codePage;
    const KeyboardLayout* layout;
    int16_t key, code;
  };
  const Case cases[] = {
      {2, &none, 172, 128},   // Č
      {2, &none, 216, 136},   // ě
      {2, &none, 232, 171},   // Ŕ
      {2, &none, 0xA0, 160},  // á has one code in both
      {2, &none, 0xE6, 155},  // Š
      {2, &none, 0x80, 0x80}, // Ç is not one of the letters
      {2, &none, 'a', 'a'},
      {2, &none, 300, 300},
      {0, &none, 172, 172},
      {2, &czech, 172, 172},  // with a layout only the row applies
      {2, &czech, '2', KamCaronE},
  };
  for (const Case& test : cases) {
    KeyCodePage = test.codePage;
    EXPECT_EQ(TranslateKey(test.key, *test.layout), test.code) << test.codePage << " " << test.key;
  }
}

TEST_F(KeyboardLayoutsTest, SettingsSelectTheLayouts) {
  const uint8_t expected[] = {0, 1, 3, 4, 2, 0, 0};
  for (uint16_t setting = 0; setting < 7; ++setting)
    EXPECT_EQ(LayoutOfSetting(setting), expected[setting]) << setting;
  for (uint8_t number = 1; number <= 4; ++number) {
    KeyboardLayout layout;
    SelectKeyboardLayout(number, &layout);
    EXPECT_EQ(layout.number, number);
    ASSERT_EQ(layout.rowLength, 88);
    for (int i = 0; i < 88; ++i) EXPECT_NE(layout.row[i], 0) << int(number) << " position " << i;
  }
  KeyboardLayout layout;
  SelectKeyboardLayout(9, &layout);
  EXPECT_EQ(layout.number, 0);

  KeyboardSetting = 2;
  StartInput();
  EXPECT_EQ(ActiveLayout.number, 3);
}

TEST_F(KeyboardLayoutsTest, PollKeyNeverWaits) {
  EXPECT_EQ(PollKey(ActiveLayout), 0);
  StoreText("q");
  EXPECT_EQ(PollKey(ActiveLayout), 'q');
  EXPECT_EQ(PollKey(ActiveLayout), 0);
}

}  // namespace
