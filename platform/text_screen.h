// The text screen of the emulated PC on the host terminal: ANSI clearing,
// cursor positioning and attributes when stdout is a terminal, plain lines
// otherwise; keys without echo from the terminal (raw mode) or from stdin.
#pragma once

#include <cstdint>
#include <string_view>

// Start-up step: notes whether stdout and stdin are terminals and installs
// the Ctrl-C (Ctrl-Break) handling. The terminal is restored by DosExit.
void StartTextScreen();

void TextClearScreen();
void TextGotoXY(int column, int row);     // 1-based, 80 x 25
void TextSetAttribute(uint8_t attribute); // PC attribute: blink, background, foreground
// Writes Kamenicky text at the cursor. A pending Ctrl-Break is taken here:
// the keyboard is emptied, "^C" and a line break are written, exit 255.
void TextWrite(std::string_view text);
void TextWriteLine(std::string_view text = {});
// A key without echo: its character, or 0 followed (next call) by the scan code.
int TextReadKey();
bool TextKeyPressed();
void TextRestoreTerminal();
