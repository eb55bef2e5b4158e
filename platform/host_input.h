// The window's keyboard and mouse events turned into key positions for the
// BIOS keyboard and into mouse driver input; scripted input at its time.
#pragma once

union SDL_Event;

// Handles one event of the window (keys, mouse, the window being closed).
void HandleHostEvent(const SDL_Event& event);

// Feeds the scripted key and mouse events whose time has come.
void ServiceScriptedInput();
