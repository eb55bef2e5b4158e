// The PCX format reader: the 128-byte header, the palette in the header, at
// the end of the file or fixed, and the run-length encoded scan lines.
#pragma once

#include <string>

#include "player/pictures/picture_format.h"

namespace pcx {

// Results 0, 1 (open), 2 (header, layout), 3 (short 256-colour palette).
int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path);
// Results 0, 1, 2. A truncated file still gives 0: its rows end where the
// file does, the rest of the line it cuts being value 0.
int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path);

}  // namespace pcx
