/*
 * Holds the first error noted; later ones are dropped until it is taken or reset.
 */
#include "player/base/io_error.h"

namespace {

uint16_t pending = 0;

}  // namespace

void ResetIoError() { pending = 0; }

uint16_t PendingIoError() { return pending; }

uint16_t TakeIoError() {
  uint16_t error = pending;
  pending = 0;
  return error;
}

void NoteIoError(uint16_t error) {
  if (pending == 0) pending = error;
}
