// The TIFF format reader: the first image file directory in either byte
// order, palettes, and uncompressed, PackBits and LZW strips.
#pragma once

#include <string>

#include "player/pictures/picture_format.h"

namespace tiff {

// Results 0, 1 (open), 2 (no TIFF, a missing size or strips, or a layout
// without decoding). An unsupported compression passes with its text.
int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path);
// Results 0, 1, 2 (as above, an unsupported compression, a short row, a
// strip the file does not hold) and 4 (no memory for the buffers or tables).
int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path);

}  // namespace tiff
