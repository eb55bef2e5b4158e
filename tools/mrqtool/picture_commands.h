// mrqtool's picture commands: "info" reports what a full load of each picture
// gives, "render" writes the picture as the player stores it.
#pragma once

#include <cstdio>
#include <string>

#include "tools/mrqtool/presentation_commands.h"  // MalformedArguments

// argv holds the words after the command name; the result is the exit code,
// or MalformedArguments.
int RunInfoCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);

// Why a host file cannot be read ("file not found", "is a folder", ...),
// empty when it can.
std::string HostFileProblem(const std::string& hostPath);

// Why the player would not show the picture at the DOS path, in plain
// English; empty when it loads.
std::string PictureLoadProblem(const std::string& dosPath);

// Whether the picture at the DOS path is one for mrqtool prepare: not of the
// player's four formats, or one the player shows in 16 greys (info's note=).
bool PictureWantsPreparing(const std::string& dosPath);

// The result codes of info and render with what produces each, for the help.
void PrintResultCodes(std::FILE* out);

// Removes what the picture commands made: the picture store and the private
// temporary folder its file lives in.
void StopPictureCommands();
