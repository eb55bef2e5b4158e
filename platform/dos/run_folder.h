// A temporary folder of each run's own, inside the user's private folder
// (MRQ_PRIVATE_TEMP, set by the installed commands), removed at the run's end.
#pragma once

// Start-up step, once the drives are known: when MRQ_PRIVATE_TEMP is set and
// neither TEMP nor TMP is, makes a folder "run-XXXXXX" of mode 0700 in it,
// locked (flock) for as long as the program runs, gives it a drive letter of
// its own (T:, else the next free one down to D:) and sets TEMP to it, so
// that runs at the same time never share a temporary file. Folders that
// earlier runs left behind (a run killed by SIGKILL cannot remove its own)
// are removed first, once no run holds their lock. The folder and its files
// are removed when the program ends. A private folder that is not this
// user's own, or no folder made, ends the program with one line, exit code 2.
void StartRunFolder();
