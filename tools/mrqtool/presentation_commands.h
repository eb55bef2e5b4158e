// mrqtool's presentation commands: "list" shows the slides of a presentation
// file as a table, "make" writes a presentation file from pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/base/slide_list.h"

// What a command returns for malformed arguments; main prints the usage, exit 2.
constexpr int MalformedArguments = -1;

// The effects the player has: draw effects 1 to 12, erase effects 1 to 13
// (13 leaves the picture on the screen).
constexpr uint16_t LastDrawEffect = 12, LastEraseEffect = 13;

// Writes the records as a presentation file at the host path: beside it
// first and then renamed into its place, so that a failed write leaves an
// earlier file of that name as it was. False with the reason otherwise.
bool WritePresentationFile(const std::string& hostPath, const std::vector<SlideRecord>& records,
                           std::string* reason);

// argv holds the words after the command name; the result is the exit code.
int RunListCommand(int argc, char** argv);
int RunMakeCommand(int argc, char** argv);

// The effect numbers a slide can have, with their names, and the range of
// its time, as the help shows them.
void PrintEffectTable(std::FILE* out);

// UTF-8 text with its control characters written as \xNN, so that a name
// read from a file stays on its line.
std::string PrintableText(const std::string& utf8);
