// mrqtool's "web" command: the show as one web page that plays it in any
// browser (the player built for the browser, the presentation and its pictures).
#pragma once

// argv holds the words after the command name; the result is the exit code.
int RunWebCommand(int argc, char** argv);
