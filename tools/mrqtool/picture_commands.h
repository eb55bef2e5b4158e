// mrqtool's picture commands: "info" reports what a full load of each picture
// gives, "render" writes the picture as the player stores it.
#pragma once

// args are the words after the command name; results are the exit codes.
int RunInfoCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
