#include "player/pictures/picture_file_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/dos/memory_arena.h"

namespace {

// One file at a time.
struct ReaderState {
  std::string name;          // the assigned DOS path
  DosHandle file = NoDosHandle;
  bool open = false;
  uint16_t status = 0;       // result of the last file operation, cleared when read
  ArenaBlock window;         // taken from the arena at open, returned at close
  int16_t windowSize = 0;
  int16_t halfSize = 0;
  bool centred = false;
  int32_t fileSize = 0;
  int32_t position = 0;      // next byte to read
  int32_t windowStart = 0;   // file range held in the window, end exclusive
  int32_t windowEnd = 0;
  bool windowValid = false;
  int32_t fileOffset = -1;   // where the file stands after the last transfer, -1 unknown
};

ReaderState reader;

bool InWindow() {
  return reader.windowValid && reader.position >= reader.windowStart && reader.position < reader.windowEnd;
}

// Reads up to count bytes at start into destination. The seek is left out
// when the file stands there already, as it does when the window moves on
// through the file.
uint16_t ReadFileAt(int32_t start, void* destination, uint32_t count, uint32_t* done) {
  *done = 0;
  uint16_t status = DosOk;
  if (reader.fileOffset != start) status = DosSeek(reader.file, static_cast<uint32_t>(start));
  if (status == DosOk) status = DosRead(reader.file, destination, count, done);
  reader.fileOffset = status == DosOk ? start + static_cast<int32_t>(*done) : -1;
  return status;
}

// Places the window around the position and fills it: forward mode from the
// position on, centred mode half before and half after it; a window that
// passes either end of the file is moved back inside, keeping its length.
void RefillWindow() {
  int32_t start = reader.centred ? reader.position - reader.halfSize : reader.position;
  int32_t end = reader.centred ? reader.position + reader.halfSize : reader.position + reader.windowSize;
  if (start < 0) {
    end -= start;
    start = 0;
  }
  if (end > reader.fileSize) {
    start -= end - reader.fileSize;
    end = reader.fileSize;
    if (start < 0) start = 0;
  }
  uint32_t done = 0;
  reader.status = ReadFileAt(start, reader.window.Data(), static_cast<uint32_t>(end - start), &done);
  reader.windowStart = start;
  reader.windowEnd = start + static_cast<int32_t>(done);
  reader.windowValid = true;
}

}  // namespace

void StartPictureFileReader() {
  if (reader.open) ClosePictureFile();
  reader = ReaderState();
}

bool PictureFileIsOpen() { return reader.open; }

PictureWindow CurrentPictureWindow() {
  return {reader.windowSize, reader.halfSize, reader.windowStart, reader.windowEnd, reader.windowValid};
}

void AssignPictureFile(const std::string& path) { reader.name = path; }

uint16_t PictureFileStatus() {
  const uint16_t status = reader.status;
  reader.status = 0;
  return status;
}

void OpenPictureFile(int16_t windowSize, bool centred) {
  if (reader.open) ClosePictureFile();
  reader.windowSize = windowSize < 0 || windowSize > LargestPictureWindow ? LargestPictureWindow : windowSize;
  reader.halfSize = static_cast<int16_t>(reader.windowSize / 2);
  reader.centred = centred;
  reader.status = DosOpen(reader.name, DosOpenMode::Read, &reader.file);
  reader.fileOffset = -1;
  if (reader.status != DosOk) return;
  reader.open = true;
  // Without memory for a window every read goes straight to the file.
  if (!reader.window.Allocate(static_cast<uint32_t>(reader.windowSize))) {
    reader.windowSize = 0;
    reader.halfSize = 0;
  }
  uint32_t size = 0;
  reader.status = DosFileSize(reader.file, &size);
  reader.fileSize = static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX));
  reader.position = 0;
  reader.windowStart = 0;
  reader.windowEnd = 0;
  reader.windowValid = false;
}

int32_t PictureFileSize() { return reader.fileSize; }

int32_t PictureFilePosition() { return reader.position; }

void SeekPictureFile(int32_t position) { reader.position = position; }

uint8_t ReadPictureByte() {
  if (InWindow()) return reader.window.Data()[reader.position++ - reader.windowStart];
  uint8_t byte = 0;
  ReadPictureBlock(&byte, 1);
  return byte;
}

uint32_t PictureBytesInWindow(const uint8_t*& bytes) {
  if (!InWindow()) return 0;
  bytes = reader.window.Data() + (reader.position - reader.windowStart);
  return static_cast<uint32_t>(reader.windowEnd - reader.position);
}

uint16_t ReadPictureBlock(void* destination, uint16_t count) {
  if (!reader.open) {
    reader.status = PictureFileNotOpen;
    return 0;
  }
  // Nothing lies before the start or after the end of the file.
  if (reader.position < 0 || reader.position >= reader.fileSize) {
    reader.status = DosReadPastEnd;
    return 0;
  }
  uint32_t delivered = 0;
  int32_t largestFromWindow = reader.centred ? reader.halfSize : reader.windowSize;
  if (count > largestFromWindow || reader.window.Empty()) {
    reader.status = ReadFileAt(reader.position, destination, count, &delivered);
    reader.windowValid = false;
  } else if (reader.windowValid && reader.position >= reader.windowStart && reader.position + count < reader.windowEnd) {
    std::memcpy(destination, reader.window.Data() + (reader.position - reader.windowStart), count);
    delivered = count;
    reader.status = DosOk;
  } else {
    RefillWindow();
    int32_t available = std::max(reader.windowEnd - reader.position, 0);
    delivered = std::min<uint32_t>(count, static_cast<uint32_t>(available));
    if (delivered > 0) std::memcpy(destination, reader.window.Data() + (reader.position - reader.windowStart), delivered);
  }
  if (reader.status == DosOk && delivered < count) reader.status = DosReadPastEnd;
  reader.position += static_cast<int32_t>(delivered);
  return static_cast<uint16_t>(delivered);
}

bool OpenPictureForReading(const std::string& path, int16_t windowSize, bool centred) {
  AssignPictureFile(path);
  OpenPictureFile(windowSize, centred);
  if (PictureFileStatus() == DosOk) return true;
  if (reader.open) ClosePictureFile();
  PictureFileStatus();
  return false;
}

bool ReadPictureExactly(void* destination, uint16_t count) {
  uint16_t delivered = ReadPictureBlock(destination, count);
  PictureFileStatus();
  return delivered == count;
}

void ClosePictureFile() {
  if (!reader.open) {
    reader.status = DosFileNotOpen;
    return;
  }
  reader.window.Release();
  reader.windowValid = false;
  reader.status = DosClose(reader.file);
  reader.file = NoDosHandle;
  reader.open = false;
}

PictureFileGuard::~PictureFileGuard() {
  if (!open_) return;
  ClosePictureFile();
  PictureFileStatus();
}
