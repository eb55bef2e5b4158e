// mrqtool's presentation commands: "list" shows the slides of a presentation
// file as a table, "make" writes a presentation file from pictures.
#pragma once

#include <cstdio>
#include <string>

// What a command returns for malformed arguments; main prints the usage, exit 2.
constexpr int MalformedArguments = -1;

// argv holds the words after the command name; the result is the exit code.
int RunListCommand(int argc, char** argv);
int RunMakeCommand(int argc, char** argv);

// The effect numbers a slide can have, with their names, and the range of
// its time, as the help shows them.
void PrintEffectTable(std::FILE* out);

// UTF-8 text with its control characters written as \xNN, so that a name
// read from a file stays on its line.
std::string PrintableText(const std::string& utf8);
