#include "player/display/temp_file.h"

void CreateTempFile(const std::string& fileName) {
  if (PendingIoError() != 0) return;
  DosHandle file = NoDosHandle;
  uint16_t error = DosCreate(fileName, &file, true);
  if (error == DosOk) error = DosClose(file);
  NoteIoError(error);
}

void DeleteTempFile(const std::string& fileName) {
  if (PendingIoError() == 0) NoteIoError(DosDelete(fileName));
}
