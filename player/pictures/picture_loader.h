// Turns one picture file into a 16-colour planar picture in the picture store
// and a 16-entry palette: format detection, the two decode passes, batching.
#pragma once

#include <cstdint>
#include <string>

#include "player/pictures/picture_format.h"

// Name of the picture given at start-up, or "bez jména" when there is none
// (Kamenicky text, at most 79 characters).
const std::string& PictureName();

// Format code from the file's first 10 bytes; UnknownFormat when it cannot be
// opened or is shorter.
uint16_t DetectPictureFormat(const std::string& path);

// The reader of a detected format; empty functions for a format without one.
PictureReader ReaderOfFormat(uint16_t format);

// Loads the picture into the picture store. On success the store's geometry
// and the first 16 entries of PicturePalette are set; with setPalette the
// screen palette is set from PicturePalette too. Returns a result code.
int16_t LoadPicture(const std::string& path, bool setPalette);

// Rows of the last load that came from the file. After a load with result 0
// that is the height, or fewer when the file ended early (cut short, or a
// code stream that stopped): the rows below are stored in colour 0.
uint32_t DecodedPictureRows();

// LoadPicture's work after the format is known: the header read, the
// analysis pass of 8-bit pictures, the colours and the conversion pass. The
// conversion pass of an 8-bit picture takes the rows the analysis pass kept
// (up to 4 MiB of them, outside the arena) instead of decoding again.
int16_t LoadPictureWith(const PictureReader& reader, const std::string& path, bool setPalette);

// Start-up step of the player: opens the picture store on TempDirectory +
// "picture.tmp" and loads the first picture or fills a blank one.
void StartPictureStore(int32_t pictureStoreSize);
