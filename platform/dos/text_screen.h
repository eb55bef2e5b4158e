// The text screen of the emulated PC on the host terminal: ANSI clearing,
// cursor positioning and attributes when stdout is a terminal, plain lines
// otherwise; keys without echo from the terminal (raw mode) or from stdin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/pc_keys.h"

// Start-up step: notes whether stdout and stdin are terminals, puts a terminal
// stdin into raw mode (no echo, no line editing) and installs the Ctrl-C
// (Ctrl-Break) handling. The terminal is restored by DosExit and on SIGTERM,
// SIGHUP and SIGQUIT. A second call does nothing.
void StartTextScreen();

// The screen is 80 x 25 cells; columns and rows count from 1. Writing wraps
// from column 80 to column 1 of the next row and scrolls up at the bottom.
void TextClearScreen();                   // blanks in the current attribute, cursor at 1, 1
void TextGotoXY(int column, int row);     // ignored outside the screen
void TextSetAttribute(uint8_t attribute); // PC attribute: blink, background, foreground
uint8_t TextAttribute();
int TextWhereX();
int TextWhereY();
// Writes Kamenicky text at the cursor; 7 beeps, 8 moves left, 10 moves down,
// 13 goes to column 1, every other byte is a character. A pending Ctrl-Break
// is taken after the text is out: the keyboard is emptied, "^C" and a line
// break are written and the program ends with exit code 255.
void TextWrite(std::string_view text);
void TextWriteLine(std::string_view text = {});  // the text, then CR LF
// A key without echo: its character, or 0 followed (next call) by the scan
// code. Waits for a key; a pending Ctrl-Break is taken here as in TextWrite.
// When stdin has ended no key can come: one line on stderr, exit code 255.
int TextReadKey();
bool TextKeyPressed();
// Puts the terminal back as it was (plain output: prints the screen's lines).
void TextRestoreTerminal();

// Ctrl-Break was pressed: the next write or key read ends the program. Safe
// to call from a signal handler.
void TextBreak();

// A cell as in the text-mode video memory: attribute << 8 | character.
uint16_t TextScreenCell(int column, int row);
// A row's characters (Kamenicky) without its trailing blanks.
std::string TextScreenRow(int row);

// The SGR escape sequence that shows a PC attribute on an ANSI terminal:
// foreground (bright colours for the high-intensity half), background, blink.
std::string AttributeSgr(uint8_t attribute);

// Decodes the first key of bytes read from a terminal or stdin into a BIOS
// key (scan code << 8 | character; character 0 for the extended keys whose
// escape sequences the terminal sends). Returns the bytes used, or 0 when the
// bytes start an escape or UTF-8 sequence that is not complete yet and more
// may come (complete == false). *key is 0 for a sequence that gives no key.
// A lone Esc is the Esc key; byte 127 is Backspace; LF is Enter; UTF-8 text
// becomes its Kamenicky character ('?' when it has none).
size_t DecodeTerminalKey(std::string_view bytes, bool complete, uint16_t* key);

// The same decoding, giving also the key position a person pressed for it on
// the US layout and the modifiers held around it, so that the emulated
// keyboard can be typed on as from a window: the cursor block is its grey
// keys, xterm's modifier parameters ("ESC [1;5B" is Ctrl-Down) and Esc before
// a key (Alt) are taken apart, and the Linux console's forms ("ESC [[A" is
// F1, its F13 to F20 are Shift-F3 to Shift-F10) are read too. The position's
// scan code is 0 for a character that no key gives (text beyond ASCII);
// bios is what DecodeTerminalKey gives, except for Esc before an ordinary
// key: DecodeTerminalKey keeps that as two keys, this takes it as the key
// with Alt (bios 0).
constexpr uint8_t TerminalShift = 1, TerminalCtrl = 2, TerminalAlt = 4;
struct TerminalKey {
  uint16_t bios = 0;
  PcKey position;
  uint8_t modifiers = 0;  // TerminalShift | TerminalCtrl | TerminalAlt
};
size_t DecodeTerminalInput(std::string_view bytes, bool complete, TerminalKey* key);

// Test start-up in place of StartTextScreen: output goes to sink, as to an
// ANSI terminal or as plain lines, and the keys are the given bytes as if
// typed, after which the input has ended. The host terminal is left alone.
using TextOutputSink = void (*)(std::string_view bytes);
void StartTextScreenForTest(bool ansi, TextOutputSink sink, std::string_view keys);
