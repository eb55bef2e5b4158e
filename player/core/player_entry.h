// The player's start-up, memory budget and ends: from the command line to
// graphics mode, the stores, the presentation and the end message.
#pragma once

#include <cstdint>

struct MemoryBudget {
  int32_t available = 0;  // free memory above the 100000-byte reserve
  uint16_t stream = 0;    // stream buffer, at most 32000
  int32_t restore = 0;    // restore store
  int32_t picture = 0;    // picture store
};

// End messages of ExitWithMessage.
enum EndKind : int {
  EndNoGraphicsDriver = 1,
  EndNotEnoughMemory = 2,
  EndBadPresentation = 3,
  EndNormal = 4,
};

// Leaves graphics mode, prints the banner and the message of the kind (with
// the usage for EndBadPresentation) and ends with exit code 0.
[[noreturn]] void ExitWithMessage(int kind);

// Divides the largest free memory block among the three buffers; false when
// less than 100000 bytes are free (the sizes are then 0).
bool ComputeMemoryBudget(MemoryBudget& budget);

// Opens the stream buffer, the restore store ("restore.tmp") and the picture
// store with the budget's sizes, after SetUpDirectories.
void OpenStores(const MemoryBudget& budget);

// For a program that follows the show (a recording): after each pass of a
// cyclic show, told how many passes have ended; false ends the show there by
// the normal end. nullptr (the player's own): until Esc.
void SetPassObserver(bool (*another)(int passesEnded));

// "mrq --help" and "mrq --version": prints the usage or the version on
// stdout and returns true (the program then ends with exit code 0); false
// for any other command line, which the player takes as specified.
bool AnswerHelpOrVersion(int argc, char** argv);

// A presentation file larger than the slide list can count (32766 records)
// ends the program with one line and exit code 2, before graphics mode.
void RequirePresentationThePlayerHolds();

// Locks "picture.tmp" and "restore.tmp" in the temporary directory for as
// long as the program runs; when another program (a second player sharing
// the folder) holds them, one line and exit code 1, before graphics mode.
void LockTemporaryFiles();

// The whole run of the player, after the emulated PC has started.
[[noreturn]] void RunPlayer();
