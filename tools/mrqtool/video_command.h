// mrqtool's "video" command.
#pragma once

// argv holds the words after the command name; the result is the exit code.
int RunVideoCommand(int argc, char** argv);
