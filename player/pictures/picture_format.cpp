/*
 * Maps a colour depth to a pixel class, derives row sizes from class and width, and fills
 * descriptor fields for the format readers.
 */
#include "player/pictures/picture_format.h"

#include <algorithm>
#include <cstring>

uint16_t PixelClassOf(uint16_t depth) {
  if (depth == 1) return 1;
  if (depth >= 2 && depth <= 4) return 4;
  if (depth >= 5 && depth <= 8) return 8;
  if (depth >= 9 && depth <= 24) return 24;
  return 0;
}

uint16_t DecodedRowBytes(uint16_t pixelClass, uint16_t width) {
  // Computed in 32 bits, kept in 16.
  return static_cast<uint16_t>((static_cast<uint32_t>(width) * pixelClass + 7) / 8);
}

uint32_t PaddedRowSize(uint16_t pixelClass, uint16_t width) {
  uint32_t eighths = (static_cast<uint32_t>(width) + 7) / 8;
  uint32_t bytes = 0;
  switch (pixelClass) {
    // Planar rows are built in groups of 8 pixels, so width 9 in class 4 takes 8 bytes, not 5.
    case 1: bytes = eighths; break;
    case 4: bytes = eighths * 4; break;
    case 8: bytes = width; break;
    case 24: bytes = static_cast<uint32_t>(width) * 3; break;
  }
  return (bytes + 3) / 4 * 4;
}

uint32_t RowBufferBytes(uint16_t pixelClass, uint16_t width) {
  // Class 0 has padded size 0, leaving the width alone.
  return std::max<uint32_t>(width, PaddedRowSize(pixelClass, width));
}

void SetCompressionText(PictureDescriptor& descriptor, const std::string& text) {
  // One byte stays free for the terminating zero.
  size_t length = std::min(text.size(), sizeof descriptor.compressionText - 1);
  std::memcpy(descriptor.compressionText, text.data(), length);
  descriptor.compressionText[length] = 0;
}

void SetBlackAndWhite(PictureDescriptor& descriptor) {
  descriptor.palette[0] = {0, 0, 0};
  descriptor.palette[1] = {255, 255, 255};
}
