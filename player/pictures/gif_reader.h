// The GIF format reader: screen and image descriptors, colour tables,
// extension skipping and the LZW decode of the file's first image.
#pragma once

#include <string>

#include "player/pictures/picture_format.h"

namespace gif {

// Results 0, 1 (open), 2 (no GIF, no image), 3 (short colour table or image
// descriptor).
int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path);
// Results 0, 1, 2 (broken code stream), 3 and 4 (no memory for the tables or
// rows). An interlaced image's rows come in the order of its four passes.
int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path);

}  // namespace gif
