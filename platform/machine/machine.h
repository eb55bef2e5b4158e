// Start-up of the emulated PC and the service step that keeps its display,
// window input and script running whenever a program waits or polls.
#pragma once

// Reads the machine settings (exit 2 on a bad value), then starts the DOS
// process, the messages' language, memory, files, clock, script, speaker, keyboard and mouse, and
// prepares the display (no graphics mode yet).
void StartMachine(int argc, char** argv);

// Runs what is due: scripted input and snapshots at their emulated times,
// the window's events, and a frame when one is due. Called by every wait,
// pause and poll of the platform services.
void ServiceMachine();
