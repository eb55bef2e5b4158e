// mrqtool's "prepare" command: turns pictures of any format and size into
// 16-colour pictures the player shows unchanged, fitted to its screen, under
// 8.3 names, optionally with the presentation of them.
#pragma once

// argv holds the words after the command name; the result is the exit code
// (0 all prepared, 1 some picture or file failed, 2 malformed arguments).
int RunPrepareCommand(int argc, char** argv);
