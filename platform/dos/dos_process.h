// The DOS process of the emulated PC: command-line parameters, environment
// strings, the program's own path, and the end of the program.
#pragma once

#include <string>
#include <vector>

// Start-up step: keeps the parameters (Kamenicky, converted from UTF-8) and
// the program path of argv[0] in DOS form.
void StartDosProcess(int argc, char** argv);

// Command-line parameters 1..n (ParamStr); 0 is the program path, beyond the
// last they are empty.
int ParamCount();
std::string ParamStr(int index);

// "C:\\SHOW\\MRQ.EXE"-style path of the running program (argv[0] resolved).
std::string ProgramPath();

// The environment as "NAME=value" strings in the host's order.
std::vector<std::string> EnvironmentStrings();

// Ends the program: runs the shutdown of the emulated PC (closes the display,
// writes the exit snapshot, restores the terminal), then exits with code.
[[noreturn]] void DosExit(int code);

// Registers a step for DosExit; steps run in reverse order of registration.
void AtDosExit(void (*step)());
// The code DosExit is ending the program with, for its steps; -1 before.
int DosExitCode();

// One line on stderr after the program's name, for an error that ends the
// program. The text is in the program's code page; control characters are
// shown as '?'.
void ReportError(const std::string& text);
// The same for a diagnosis the program goes on after (a slide the player
// skips and why, a temporary file it cannot make); nothing with MRQ_QUIET=1.
void ReportDiagnostic(const std::string& text);
