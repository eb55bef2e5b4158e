// The BMP format reader: Windows and OS/2 headers, palettes, and the
// uncompressed rows walked from the file's end so that they come top down.
#pragma once

#include <string>

#include "player/pictures/picture_format.h"

namespace bmp {

// Results 0, 1 (open), 2 (no BMP, compressed, or a layout without decoding).
int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path);
// Results 0, 1, 2, 3 (short header or a row the file does not hold), 4 (no
// memory for the row).
int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path);

}  // namespace bmp
