// mrqtool's "prepare" command.
#pragma once

// argv holds the words after the command name; the result is the exit code.
int RunPrepareCommand(int argc, char** argv);
