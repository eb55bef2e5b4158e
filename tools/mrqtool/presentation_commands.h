// mrqtool's presentation commands: "list" shows the slides of a presentation
// file as a table, "make" writes a presentation file from pictures.
#pragma once

// What a command returns for malformed arguments; main prints the usage, exit 2.
constexpr int MalformedArguments = -1;

// argv holds the words after the command name; the result is the exit code.
int RunListCommand(int argc, char** argv);
int RunMakeCommand(int argc, char** argv);
