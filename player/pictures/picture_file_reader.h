// The buffered reader through which the format readers read a picture file:
// a window of up to 8192 bytes held in memory, placed forward or centred.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_file.h"

// Status of a read while no file is open.
constexpr uint16_t PictureFileNotOpen = 146;
// Largest window; also the window of a request outside 0..8192.
constexpr int16_t LargestPictureWindow = 8192;

// Module state, one file at a time. Only this module changes it; the tests
// look at the window's placement through it.
struct PictureFileReaderState {
  std::string name;          // the assigned DOS path
  DosHandle file = NoDosHandle;
  bool open = false;
  uint16_t status = 0;       // result of the last file operation, cleared when read
  uint8_t* window = nullptr; // taken from the arena at open, returned at close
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

extern PictureFileReaderState PictureFileReader;

void AssignPictureFile(const std::string& path);
// Opens the assigned file for reading; a request below 0 or above 8192 gets
// the largest window. The status tells whether it worked.
void OpenPictureFile(int16_t windowSize, bool centred);
// The status of the last operation; reading it clears it.
inline uint16_t PictureFileStatus() {
  uint16_t status = PictureFileReader.status;
  PictureFileReader.status = 0;
  return status;
}
int32_t PictureFileSize();
int32_t PictureFilePosition();
// Sets the position only; the next read places the window when needed.
void SeekPictureFile(int32_t position);
// The byte at the position (0 when there is none, with a non-zero status).
// Bytes inside the window cost a bounds test; the rest goes through a block read.
uint8_t ReadPictureByteOutsideWindow();
inline uint8_t ReadPictureByte() {
  PictureFileReaderState& reader = PictureFileReader;
  if (reader.windowValid && reader.position >= reader.windowStart && reader.position < reader.windowEnd) {
    return reader.window[reader.position++ - reader.windowStart];
  }
  return ReadPictureByteOutsideWindow();
}
// For decoders that walk the window through a pointer of their own: the
// number of window bytes from the position on, with bytes at the first of
// them; 0 when the position lies outside the window (a byte read then places
// it). The decoder moves the position past what it took with SeekPictureFile.
inline uint32_t PictureBytesInWindow(const uint8_t*& bytes) {
  const PictureFileReaderState& reader = PictureFileReader;
  if (!reader.windowValid || reader.position < reader.windowStart || reader.position >= reader.windowEnd) return 0;
  bytes = reader.window + (reader.position - reader.windowStart);
  return static_cast<uint32_t>(reader.windowEnd - reader.position);
}
// Up to count bytes from the position; returns how many were delivered. A
// short delivery leaves a non-zero status.
uint16_t ReadPictureBlock(void* destination, uint16_t count);
void ClosePictureFile();

// What every format reader does first: assigns and opens the file; false
// (with nothing left open) when that fails.
bool OpenPictureForReading(const std::string& path, int16_t windowSize, bool centred);
// Reads count bytes; true when all of them came. The status is taken.
bool ReadPictureExactly(void* destination, uint16_t count);
