#include "platform/dos/text_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string captured;
void Capture(std::string_view bytes) { captured.append(bytes); }
void ToStderr(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

void StartPlain(std::string_view keys = {}) {
  captured.clear();
  StartTextScreenForTest(false, Capture, keys);
}

void StartAnsi() {
  captured.clear();
  StartTextScreenForTest(true, Capture, {});
}

TEST(TextScreenTest, AttributesBecomeSgrSequences) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x01, "\x1b[0;34;40m"},    // blue: PC bit 0 is ANSI blue
      {0x04, "\x1b[0;31;40m"},    // red
      {0x06, "\x1b[0;33;40m"},    // brown shows as dark yellow
      {0x0B, "\x1b[0;96;40m"},    // light cyan: high intensity as a bright colour
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x70, "\x1b[0;30;47m"},    // black on light grey
      {0x85, "\x1b[0;5;35;40m"},  // blinking magenta
      {0x8C, "\x1b[0;5;91;40m"},  // blinking light red
      {0xFF, "\x1b[0;5;97;47m"},  // the blink bit is not a bright background
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.attribute), c.sgr) << int(c.attribute);
}

TEST(TextScreenTest, TerminalBytesBecomeBiosKeys) {
  struct Case {
    const char* bytes;
    size_t length;
    bool complete;
    size_t used;
    uint16_t key;
  } cases[] = {
      {"a", 1, false, 1, 'a'},
      {"\r", 1, false, 1, 13},
      {"\n", 1, false, 1, 13},          // a line end from a file is Enter
      {"\x7f", 1, false, 1, 8},         // the terminal's Backspace
      {"\x03", 1, false, 1, 3},
      {"\0", 1, false, 1, 0x0300},      // Ctrl-@ is an extended key on the PC
      {"\x1b", 1, false, 0, 0},         // may be the start of a sequence
      {"\x1b", 1, true, 1, 0x1B},       // nothing followed: Esc
      {"\x1bx", 2, false, 1, 0x1B},     // Esc, then x on its own
      {"\x1b\x1b", 2, false, 1, 0x1B},  // Esc, then another
      {"\x1b[A", 3, false, 3, 0x4800},
      {"\x1bOB", 3, false, 3, 0x5000},  // application cursor mode
      {"\x1b[C", 3, false, 3, 0x4D00},
      {"\x1b[1;5D", 6, false, 6, 0x7300},   // Ctrl-Left
      {"\x1b[H", 3, false, 3, 0x4700},
      {"\x1b[4~", 4, false, 4, 0x4F00},
      {"\x1b[5~", 4, false, 4, 0x4900},
      {"\x1b[6;5~", 6, false, 6, 0x7600},   // Ctrl-PgDn
      {"\x1b[2~", 4, false, 4, 0x5200},
      {"\x1b[3;3~", 6, false, 6, 0xA300},   // Alt-Del
      {"\x1bOP", 3, false, 3, 0x3B00},      // F1
      {"\x1b[15~", 5, false, 5, 0x3F00},    // F5
      {"\x1b[18~", 5, false, 5, 0x4100},    // F7: its scan code is the letter A
      {"\x1b[21~", 5, false, 5, 0x4400},    // F10
      {"\x1b[24;2~", 7, false, 7, 0x8800},  // Shift-F12
      {"\x1b[1;5S", 6, false, 6, 0x6100},   // Ctrl-F4: its scan code is the letter a
      {"\x1b[Z", 3, false, 3, 0x0F00},      // Shift-Tab
      {"\x1b[[B", 4, false, 4, 0x3C00},     // the Linux console's F2
      {"\x1b[[", 3, false, 0, 0},
      {"\x1b[28~", 5, false, 5, 0x5800},    // the Linux console's F15: Shift-F5
      {"\x1b[Ax", 4, false, 3, 0x4800},     // one key at a time
      {"\x1b[", 2, false, 0, 0},
      {"\x1b[1;5", 5, false, 0, 0},
      {"\x1b[1;5", 5, true, 1, 0x1B},       // cut short: Esc, the rest as typed
      {"\x1b[99~", 5, false, 5, 0},         // unknown: dropped whole
      {"\x1bO", 2, true, 1, 0x1B},
      {"\xc5\xa1", 2, false, 2, 0xA8},      // UTF-8 s with caron in Kamenicky
      {"\xc3\x81", 2, false, 2, 0x8F},      // capital A with acute
      {"\xc5", 1, false, 0, 0},
      {"\xc5", 1, true, 1, '?'},
      {"\xc5x", 2, false, 1, '?'},          // broken sequence
      {"\xe2\x82\xac", 3, false, 3, '?'},   // the euro sign has no Kamenicky form
      {"\xff", 1, false, 1, '?'},
  };
  for (const Case& c : cases) {
    uint16_t key = 0xFFFF;
    size_t used = DecodeTerminalKey(std::string_view(c.bytes, c.length), c.complete, &key);
    EXPECT_EQ(used, c.used) << testing::PrintToString(std::string(c.bytes, c.length));
    if (used != 0) {
      EXPECT_EQ(key, c.key) << testing::PrintToString(std::string(c.bytes, c.length));
    }
  }
}

// The key position and modifiers of each sequence are what a person presses
// for it on the US layout, so that it can be typed on the emulated keyboard
// as from the window.
TEST(TextScreenTest, TerminalBytesBecomeKeyPositionsWithTheirModifiers) {
  constexpr uint8_t S = TerminalShift, C = TerminalCtrl, A = TerminalAlt;
  struct Case {
    const char* bytes;
    size_t used;
    PcKey position;
    uint8_t modifiers;
  } cases[] = {
      {"a", 1, {0x1E, false}, 0},          {"A", 1, {0x1E, false}, S},
      {"7", 1, {0x08, false}, 0},          {"!", 1, {0x02, false}, S},
      {" ", 1, {0x39, false}, 0},          {"\r", 1, {0x1C, false}, 0},
      {"\t", 1, {0x0F, false}, 0},         {"\x7f", 1, {0x0E, false}, 0},
      {"\x01", 1, {0x1E, false}, C},       {"\x1f", 1, {0x0C, false}, C},  // Ctrl-a, Ctrl-_
      {"\x1b", 1, {0x01, false}, 0},
      {"\x1b[B", 3, {0x50, true}, 0},      {"\x1bOB", 3, {0x50, true}, 0},
      {"\x1b[1;2B", 6, {0x50, true}, S},   {"\x1b[1;5B", 6, {0x50, true}, C},
      {"\x1b[1;3B", 6, {0x50, true}, A},   {"\x1b[1;8B", 6, {0x50, true}, S | C | A},
      {"\x1b[H", 3, {0x47, true}, 0},      {"\x1b[1~", 4, {0x47, true}, 0},  // xterm, Linux console
      {"\x1b[F", 3, {0x4F, true}, 0},      {"\x1b[4~", 4, {0x4F, true}, 0},
      {"\x1b[5;5~", 6, {0x49, true}, C},   {"\x1b[6~", 4, {0x51, true}, 0},
      {"\x1b[2~", 4, {0x52, true}, 0},     {"\x1b[3;2~", 6, {0x53, true}, S},
      {"\x1bOP", 3, {0x3B, false}, 0},     {"\x1b[1;2P", 6, {0x3B, false}, S},
      {"\x1b[[A", 4, {0x3B, false}, 0},    {"\x1b[[E", 4, {0x3F, false}, 0},  // Linux console F1, F5
      {"\x1b[21~", 5, {0x44, false}, 0},   {"\x1b[23;5~", 7, {0x57, false}, C},
      {"\x1b[24~", 5, {0x58, false}, 0},
      {"\x1b[25~", 5, {0x3D, false}, S},   {"\x1b[34~", 5, {0x44, false}, S},  // Linux console Shift-F3, F10
      {"\x1b[Z", 3, {0x0F, false}, S},
      {"\x1b" "b", 2, {0x30, false}, A},      {"\x1b" "B", 2, {0x30, false}, S | A},
      {"\x1b\r", 2, {0x1C, false}, A},     {"\x1b\x01", 2, {0x1E, false}, C | A},
      {"\xc5\xa1", 2, {0, false}, 0},      // a character that no US key gives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalKey key;
    EXPECT_EQ(DecodeTerminalInput(c.bytes, true, &key), c.used);
    EXPECT_EQ(key.position.scanCode, c.position.scanCode);
    EXPECT_EQ(key.position.extended, c.position.extended);
    EXPECT_EQ(key.modifiers, c.modifiers);
  }
}

TEST(TextScreenTest, WritingWrapsFromColumn80ToTheNextRow) {
  StartPlain();
  TextWrite(std::string(79, 'a') + "bc");
  EXPECT_EQ(TextScreenRow(1), std::string(79, 'a') + "b");
  EXPECT_EQ(TextScreenRow(2), "c");
  EXPECT_EQ(TextWhereX(), 2);
  EXPECT_EQ(TextWhereY(), 2);
  TextWrite(std::string(79, ' '));  // the cursor leaves row 2 at its end
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 3);
}

TEST(TextScreenTest, ControlCharactersMoveTheCursor) {
  StartPlain();
  TextWrite("abc\bX");
  EXPECT_EQ(TextScreenRow(1), "abX");
  TextWrite("\rZ\n");  // line feed keeps the column
  EXPECT_EQ(TextScreenRow(1), "ZbX");
  EXPECT_EQ(TextWhereX(), 2);
  EXPECT_EQ(TextWhereY(), 2);
  TextWrite("\b\b\by\a");  // backspace stops at column 1; the bell prints nothing
  EXPECT_EQ(TextScreenRow(2), "y");
  TextWrite(std::string("\x01\x1b", 2));  // other control bytes are characters
  EXPECT_EQ(TextScreenCell(2, 2) & 0xFF, 0x01);
  EXPECT_EQ(TextScreenCell(3, 2) & 0xFF, 0x1B);
}

TEST(TextScreenTest, CellsKeepTheAttributeTheyWereWrittenIn) {
  StartPlain();
  TextSetAttribute(0x1E);
  TextClearScreen();
  EXPECT_EQ(TextScreenCell(80, 25), 0x1E20);
  TextGotoXY(5, 3);
  TextSetAttribute(0x85);
  TextWrite("~");
  EXPECT_EQ(TextScreenCell(5, 3), 0x857E);
  EXPECT_EQ(TextScreenCell(6, 3), 0x1E20);
  TextGotoXY(81, 1);  // outside the screen: ignored
  TextGotoXY(1, 0);
  EXPECT_EQ(TextWhereX(), 6);
  EXPECT_EQ(TextWhereY(), 3);
}

TEST(TextScreenTest, TheBottomRowScrollsTheScreenUp) {
  StartPlain();
  TextSetAttribute(0x17);
  for (int line = 1; line <= 26; ++line) TextWriteLine("L" + std::to_string(line));
  EXPECT_EQ(TextScreenRow(1), "L3");
  EXPECT_EQ(TextScreenRow(24), "L26");
  EXPECT_EQ(TextScreenRow(25), "");
  EXPECT_EQ(TextScreenCell(1, 25), 0x1720);  // the new row in the current attribute
  EXPECT_EQ(TextWhereY(), 25);
  EXPECT_EQ(captured, "L1\nL2\n");  // plain output: the rows that left the screen

  // The last cell of the screen scrolls at once, like any wrap.
  StartPlain();
  TextGotoXY(80, 25);
  TextWrite("z");
  EXPECT_EQ(TextScreenRow(24), std::string(79, ' ') + "z");
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 25);
}

TEST(TextScreenTest, PlainOutputPrintsTheScreenAsLines) {
  StartPlain();
  TextWrite("old");
  TextClearScreen();  // what was shown is printed before it goes
  EXPECT_EQ(captured, "old\n");
  captured.clear();
  TextWriteLine();
  TextGotoXY(3, 2);
  TextWrite(std::string("\x82\x01 ", 3));  // Kamenicky e with acute, a control glyph
  TextGotoXY(1, 4);
  TextWriteLine();  // the cursor has passed row 4: it is printed, empty
  EXPECT_EQ(captured, "");
  TextRestoreTerminal();
  EXPECT_EQ(captured, "\n  é☺\n\n\n");
}

TEST(TextScreenTest, TerminalOutputPositionsAndColours) {
  StartAnsi();
  TextClearScreen();
  EXPECT_EQ(captured, "\x1b[0;37;40m\x1b[2J\x1b[H");
  captured.clear();
  TextGotoXY(13, 7);
  TextSetAttribute(0x01);
  TextWrite("AN");
  TextWrite("O");
  TextWrite("\x82");
  EXPECT_EQ(captured, "\x1b[7;13H\x1b[0;34;40mANO\xc3\xa9");  // one SGR while the colour stays
  captured.clear();
  TextWriteLine();
  EXPECT_EQ(captured, "\r\x1b" "D");  // index: no dependence on the terminal's newline mode
  captured.clear();
  TextRestoreTerminal();
  EXPECT_EQ(captured, "\x1b[0m");
}

TEST(TextScreenTest, TerminalOutputWrapsAndScrollsWithinTheScreen) {
  StartAnsi();
  TextClearScreen();
  captured.clear();
  TextWrite(std::string(80, 'x'));
  // The cursor goes on to the next row at once, whatever the terminal's width.
  EXPECT_EQ(captured, std::string(80, 'x') + "\r\x1b" "D");
  captured.clear();
  TextGotoXY(7, 25);
  TextWrite("\n");
  // Only rows 1 to 25 scroll, and the cursor comes back to its column.
  EXPECT_EQ(captured, "\x1b[25;7H\x1b[1;25r\x1b[25;1H\x1b" "D\x1b[r\x1b[25;7H");
}

TEST(TextScreenTest, KeysComeAsCharactersOrZeroThenScanCode) {
  StartPlain("x\x1b[A\x1b[18~\x1b");
  EXPECT_TRUE(TextKeyPressed());
  EXPECT_EQ(TextReadKey(), 'x');
  EXPECT_EQ(TextReadKey(), 0);
  EXPECT_TRUE(TextKeyPressed());  // the scan code is still to come
  EXPECT_EQ(TextReadKey(), 0x48);
  EXPECT_EQ(TextReadKey(), 0);
  EXPECT_EQ(TextReadKey(), 0x41);
  EXPECT_EQ(TextReadKey(), 0x1B);
}

TEST(TextScreenDeathTest, EndedInputEndsTheKeyWait) {
  EXPECT_EXIT(
      {
        StartPlain("a");
        TextReadKey();
        TextReadKey();
      },
      testing::ExitedWithCode(255), "standard input ended while waiting for a key");
}

TEST(TextScreenDeathTest, CtrlBreakIsTakenAfterTheNextWrite) {
  EXPECT_EXIT(
      {
        StartTextScreenForTest(false, ToStderr, "typed ahead");
        TextWrite("ab");
        TextBreak();
        TextGotoXY(1, 3);  // positioning takes no break
        TextWrite("cd");
        TextWrite("never");
      },
      testing::ExitedWithCode(255), "^ab\n\ncd\\^C\n$");
}

TEST(TextScreenDeathTest, CtrlBreakIsTakenByTheKeyRead) {
  EXPECT_EXIT(
      {
        StartTextScreenForTest(false, ToStderr, "a");
        TextBreak();
        TextReadKey();
        TextWrite("never");
      },
      testing::ExitedWithCode(255), "^\\^C\n$");
}

TEST(TextScreenDeathTest, CtrlCFromANonTerminalIsCtrlBreak) {
  EXPECT_EXIT(
      {
        StartTextScreenForTest(false, ToStderr, "\x03x");
        TextReadKey();
      },
      testing::ExitedWithCode(255), "^\\^C\n$");
}

}  // namespace
