// The graphics-choice program run before the game: moves a marker on among
// seven marker files, asks whether to use VGA graphics and records the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fixed directory of all the program's files.
inline constexpr std::string_view SetupDirectory = "c:\\hry\\kbx\\moth\\setup\\";

// Runs the program on the text screen; returns the exit code: 0, or 1 after
// a one-line error report on stderr naming the file and the reason.
int RunSetup();

// The rotation of the counter: 6 becomes 0, any other value v becomes v + 1.
int64_t NextCounter(int64_t counter);

// Name of the marker file of a counter ("mid.cfg" for 0, "mid2.cfg" for 1,
// ..., "mid7.cfg" for 6); empty for any other counter.
std::string MarkerFileName(int64_t counter);

// The line of "vyber.cfg": a blank or a minus sign, the digits, a blank, CR LF.
std::string CounterLine(int64_t counter);

// The first whole number of a text: blanks, tabs and line ends before it,
// an optional sign, at most 18 digits, then a blank, tab, line end, Ctrl-Z
// or the end of the text. False when the text holds no such number.
bool ReadFirstNumber(std::string_view text, int64_t* number);
