// The window's keyboard and mouse events turned into key positions for the
// BIOS keyboard and into mouse driver input; scripted input at its time; keys
// typed in the terminal while a graphics mode runs without a window; Ctrl-C
// and the signals that end a program.
#pragma once

#include <cstdint>

union SDL_Event;

// Start-up step. Installs the handling of SIGINT (Ctrl-Break), SIGTERM and
// SIGHUP: in a graphics mode each ends the program at the next service of
// the machine as a Ctrl-Break does (the BIOS empties the keyboard buffer and
// stores key 0000h, then the program ends with exit code 255, leaving the
// graphics mode on the way and the temporary files as they are); in text
// mode the text screen's handling applies.
void StartHostInput();

// Handles one event of the window: keys by their physical position (so the
// US layout applies whatever the host's layout), mouse buttons and motion,
// the window being closed. Mouse positions must already be screen pixels:
// the display converts them from window coordinates before handing them on.
void HandleHostEvent(const SDL_Event& event);

// Called by every service of the machine: feeds the scripted key and mouse
// events whose time has come and the keys typed in the terminal (when a
// graphics mode runs without a window and stdin is a terminal, which the
// text screen keeps in raw mode), takes a pending Ctrl-Break, and once the
// window has been closed keeps Esc in the keyboard buffer until the program
// ends.
//
// A scripted key with modifiers is typed as a person types it: the modifiers
// go down at its time, the key at a later service at least ModifierLeadMs
// after, and key and modifiers come up at a later service at least
// KeyHoldMs after that, so that the program's polls see the modifiers held
// around the key. Later script events wait until the key is up.
void ServiceHostInput();

// True once the window has been closed (or, with the virtual clock and no
// window, once the script's input has been over for an hour): from then on
// the program finds Esc whenever it looks at the keyboard, and can tell that
// Esc from a typed one by asking here.
bool HostWindowClosed();

constexpr unsigned ModifierLeadMs = 10;
constexpr unsigned KeyHoldMs = 50;

// When the host next has input for the program: the next ms while the
// script has input to come, the next stage of a scripted key, the end of the
// idle hour under the virtual clock, and while the window or the terminal can
// bring keys a 60th of a second from now; NoInputDue when none can come.
// The start-up step gives it to the clock, for its busy waits.
uint64_t NextHostInputMs();
