// 16-colour BMP files (Windows form, 4 bits a pixel, uncompressed): the
// format prepare writes, which the player reads without reducing colours.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

// The whole file: a 14-byte file header, a 40-byte information header, 16
// palette entries (blue, green, red, 0) and the rows from the bottom up, two
// pixels a byte with the left one in the high nibble, each row padded to a
// multiple of 4 bytes.
std::string FourBitBmpFile(const SixteenColourPicture& picture);
