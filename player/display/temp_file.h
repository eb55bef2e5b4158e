// The stores' temporary files ("picture.tmp", "restore.tmp"): each transfer
// opens the file, works on it and closes it again, and every DOS error of
// the sequence is noted once as the pending file error. Nothing is done while
// an error is pending.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_file.h"
#include "player/base/io_error.h"

// Creates the file anew, empty, and closes it.
void CreateTempFile(const std::string& fileName);
// Deletes the file.
void DeleteTempFile(const std::string& fileName);

// Opens the file for reading and writing, runs step(handle) -> DOS error and
// closes the file. True when the step ran and it and the close succeeded.
template <typename Step>
bool WithTempFile(const std::string& fileName, Step step) {
  if (PendingIoError() != 0) return false;
  DosHandle file = NoDosHandle;
  uint16_t error = DosOpen(fileName, DosOpenMode::ReadWrite, &file, true);
  if (error == DosOk) {
    error = step(file);
    uint16_t closed = DosClose(file);
    if (error == DosOk) error = closed;
  }
  NoteIoError(error);
  return error == DosOk;
}
