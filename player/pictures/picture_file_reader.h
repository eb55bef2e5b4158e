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

// Where the window stands, for the tests of its placement.
struct PictureWindow {
  int16_t size = 0;      // 0 when the arena had no room for it
  int16_t halfSize = 0;
  int32_t start = 0;     // file range it holds, end exclusive
  int32_t end = 0;
  bool valid = false;    // false until the first read places it
};

// Start-up step: no file open, no status.
void StartPictureFileReader();

bool PictureFileIsOpen();
PictureWindow CurrentPictureWindow();

void AssignPictureFile(const std::string& path);
// Opens the assigned file for reading; a request below 0 or above 8192 gets
// the largest window. The status tells whether it worked.
void OpenPictureFile(int16_t windowSize, bool centred);
// The status of the last operation; reading it clears it.
uint16_t PictureFileStatus();
int32_t PictureFileSize();
int32_t PictureFilePosition();
// Sets the position only; the next read places the window when needed.
void SeekPictureFile(int32_t position);
// The byte at the position (0 when there is none, with a non-zero status).
uint8_t ReadPictureByte();
// For decoders that walk the window through a pointer of their own: the
// number of window bytes from the position on, with bytes at the first of
// them; 0 when the position lies outside the window (a byte read then places
// it). The decoder moves the position past what it took with SeekPictureFile.
uint32_t PictureBytesInWindow(const uint8_t*& bytes);
// Up to count bytes from the position; returns how many were delivered. A
// short delivery leaves a non-zero status.
uint16_t ReadPictureBlock(void* destination, uint16_t count);
void ClosePictureFile();

// What every format reader does first: assigns and opens the file; false
// (with nothing left open) when that fails.
bool OpenPictureForReading(const std::string& path, int16_t windowSize, bool centred);
// Reads count bytes; true when all of them came. The status is taken.
bool ReadPictureExactly(void* destination, uint16_t count);

// A picture file opened for one reader's pass: the end of its scope closes
// it and clears the status, on every path out of the reader.
class PictureFileGuard {
 public:
  PictureFileGuard(const std::string& path, int16_t windowSize, bool centred)
      : open_(OpenPictureForReading(path, windowSize, centred)) {}
  ~PictureFileGuard();
  PictureFileGuard(const PictureFileGuard&) = delete;
  PictureFileGuard& operator=(const PictureFileGuard&) = delete;

  bool Open() const { return open_; }

 private:
  bool open_;
};
