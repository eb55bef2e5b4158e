// The window's keyboard and mouse events turned into key positions for the
// BIOS keyboard and into mouse driver input; scripted input at its time.
#pragma once

union SDL_Event;

void StartHostInput();

// Handles one event of the window: keys by their physical position (so the
// US layout applies whatever the host's layout), mouse buttons and motion,
// the window being closed. Mouse positions must already be screen pixels:
// the display converts them from window coordinates before handing them on.
void HandleHostEvent(const SDL_Event& event);

// Called by every service of the machine: feeds the scripted key and mouse
// events whose time has come, and once the window has been closed keeps Esc
// in the keyboard buffer until the program ends.
//
// A scripted key with modifiers is typed as a person types it: the modifiers
// go down at its time, the key at a later service at least ModifierLeadMs
// after, and key and modifiers come up at a later service at least
// KeyHoldMs after that, so that the program's polls see the modifiers held
// around the key. Later script events wait until the key is up.
void ServiceHostInput();

constexpr unsigned ModifierLeadMs = 10;
constexpr unsigned KeyHoldMs = 50;
