// The credits screen: clears the text screen and types the two lines of
// credits letter by letter with fixed pauses, then waits two seconds.
#pragma once

// Runs the program on the text screen; returns its exit code (0).
int RunCredits();
