// Where the player's things are: the start, program and temporary directories
// and the two command-line parameters, settled before anything else.
#pragma once

#include <cstdint>
#include <string>

// All strings are Kamenicky DOS text; the directories with a trailing
// backslash always end in one.
extern std::string StartDirectory;    // current directory at start, no trailing backslash
extern std::string ProgramDirectory;  // directory of the program file, with backslash
extern std::string TempDirectory;     // temporary directory, with backslash
extern uint8_t TempDrive;             // 1 = A, 2 = B, 3 = C, ...
extern std::string PresentationPath;  // first parameter, at most 79 characters
extern std::string CyclicParameter;   // second parameter, at most 10 characters

// Fills all the values above; returns to StartDirectory when done.
void SetUpDirectories();

// Appends a backslash unless the last character already is one.
void EnsureTrailingBackslash(std::string& directory);
