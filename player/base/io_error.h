// The one pending file error of the player: while it is non-zero, the stores'
// file operations do nothing, and the first error is the one reported.
#pragma once

#include <cstdint>

// Start-up step: no error pending.
void ResetIoError();
uint16_t PendingIoError();
// Returns the pending error and clears it.
uint16_t TakeIoError();
// Leaves error pending unless one already is (the first error is kept).
void NoteIoError(uint16_t error);
