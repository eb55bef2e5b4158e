/*
 * Builds a whole 4-bit BMP in memory as one string. Header fields are appended in file order
 * through two little-endian helpers, followed by the palette and the packed rows. The sizes are
 * worked out first, because the header states them before any pixel is written.
 */
#include "tools/mrqtool/prepare_bmp_writer.h"

#include <cstdint>

namespace {

constexpr uint32_t FileHeaderBytes = 14, InfoHeaderBytes = 40, PaletteBytes = 16 * 4;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dots per inch

void Put16(std::string& bytes, uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& bytes, uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

}  // namespace

std::string FourBitBmpFile(const SixteenColourPicture& picture) {
  const uint32_t width = static_cast<uint32_t>(picture.width), height = static_cast<uint32_t>(picture.height);
  // Rounds the row's bits up to whole 32-bit units: 9 pixels are 36 bits, (36 + 31) / 32 = 2
  // units, so 8 bytes.
  const uint32_t stride = (width * 4 + 31) / 32 * 4;
  const uint32_t dataOffset = FileHeaderBytes + InfoHeaderBytes + PaletteBytes;
  std::string bytes = "BM";
  bytes.reserve(dataOffset + stride * height);
  Put32(bytes, dataOffset + stride * height);
  Put32(bytes, 0);
  Put32(bytes, dataOffset);
  Put32(bytes, InfoHeaderBytes);
  Put32(bytes, width);
  Put32(bytes, height);  // positive: rows stored from the bottom up
  Put16(bytes, 1);       // planes
  Put16(bytes, 4);       // bits a pixel
  Put32(bytes, 0);       // no compression
  Put32(bytes, stride * height);
  Put32(bytes, PixelsPerMetre);
  Put32(bytes, PixelsPerMetre);
  Put32(bytes, 16);  // colours in the palette
  Put32(bytes, 16);  // all of them important
  for (const RgbColour& c : picture.palette) {
    bytes += static_cast<char>(c.blue);
    bytes += static_cast<char>(c.green);
    bytes += static_cast<char>(c.red);
    bytes += '\0';
  }
  // Tests before decrementing, so unsigned y runs from height - 1 to 0 without wrapping.
  for (uint32_t y = height; y-- > 0;) {
    std::string row(stride, '\0');
    const uint8_t* pixels = &picture.pixels[static_cast<size_t>(y) * width];
    // Colours 3 and 10 become 0x3A; an odd width leaves the last low nibble 0.
    for (uint32_t x = 0; x < width; ++x) row[x / 2] |= static_cast<char>((pixels[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
    bytes += row;
  }
  return bytes;
}
