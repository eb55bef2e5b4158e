#include "player/display/temp_file.h"

#include <set>

#include "platform/dos/dos_process.h"

namespace {

// The files whose creation failed and was reported: each is named once,
// however often the store tries again.
std::set<std::string> reportedFailures;

}  // namespace

void CreateTempFile(const std::string& fileName) {
  if (PendingIoError() != 0) return;
  DosHandle file = NoDosHandle;
  uint16_t error = DosCreate(fileName, &file, true);
  if (error == DosOk) {
    error = DosClose(file);
  } else if (reportedFailures.insert(fileName).second) {
    ReportDiagnostic("cannot create the temporary file " + DosPathWithHost(fileName) + " (DOS error " +
                     std::to_string(error) + "); what needs it is skipped");
  }
  NoteIoError(error);
}

void DeleteTempFile(const std::string& fileName) {
  if (PendingIoError() == 0) NoteIoError(DosDelete(fileName));
}
