// mrqtool's picture commands: "info" reports what a full load of each picture
// gives, "render" writes the picture as the player stores it.
#pragma once

#include "tools/mrqtool/presentation_commands.h"  // MalformedArguments

// argv holds the words after the command name; the result is the exit code,
// or MalformedArguments.
int RunInfoCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
