// What the picture format readers share: the descriptor a reader fills, the
// result codes, the row formats of the pixel classes and the reader interface.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/palettes.h"

// Result codes of LoadPicture and of the format readers.
constexpr int16_t PictureOk = 0;
constexpr int16_t PictureOpenFailed = 1;     // the file could not be opened
constexpr int16_t PictureBadStructure = 2;   // wrong header kind, broken structure
constexpr int16_t PictureTruncated = 3;      // shorter than promised, or a bad data block
constexpr int16_t PictureNoMemory = 4;       // tables or buffers could not be had
constexpr int16_t PictureUnknownFormat = 11; // not recognised

// Format codes of DetectPictureFormat.
constexpr uint16_t UnknownFormat = 0, PcxFormat = 10, GifFormat = 20, TiffFormat = 30,
                   BmpFormat = 40;

// Receives one decoded row (valid only during the call); rows come top to
// bottom, numbered from 0, each at most once. Only the rows of an interlaced
// picture come in another order, that of its passes.
using RowSink = void (*)(const uint8_t* rowData, uint16_t rowNumber);

struct PictureDescriptor {
  char compressionText[65] = {};  // zero-terminated Kamenicky text
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t depth = 0;             // bits per pixel as the reader computes it
  uint16_t imageFlags = 0;        // GIF: flags byte of the image descriptor
  uint16_t compressionKind = 0;   // TIFF: 0 none or other, 1 LZW, 2 PackBits
  uint16_t backgroundIndex = 0;   // GIF: background colour of the screen
  bool interlaced = false;        // GIF: rows stored in four passes
  bool redFirst = false;          // class 24 rows in red, green, blue order (TIFF)
  uint32_t fileSize = 0;
  uint32_t dataSize = 0;          // the reader's own figure, for information
  Palette palette = {};           // 8 bits per component
  RowSink rowSink = nullptr;      // set by LoadPicture before each decode
};

// The row formats a reader hands to the row sink, by depth:
//   class 1  (depth 1):      1 bit per pixel, most significant bit leftmost;
//   class 4  (depth 2..4):   2 pixels per byte, left pixel in the high nibble;
//   class 8  (depth 5..8):   1 palette index per pixel;
//   class 24 (depth 9..24):  blue, green, red bytes per pixel, or red,
//                            green, blue where the descriptor says redFirst.
// Depth 0 and depths above 24 have no class (0).
uint16_t PixelClassOf(uint16_t depth);
// Bytes of one delivered row: (width * class + 7) div 8.
uint16_t DecodedRowBytes(uint16_t pixelClass, uint16_t width);
// The row stride of an uncompressed BMP file of the class (a multiple of 4).
uint32_t PaddedRowSize(uint16_t pixelClass, uint16_t width);
// Size of a reader's row buffer: the larger of the width and the padded row size.
uint32_t RowBufferBytes(uint16_t pixelClass, uint16_t width);

// Sets the compression text (Kamenicky), cut to 64 characters.
void SetCompressionText(PictureDescriptor& descriptor, const std::string& text);
// Palette entry 0 black and entry 1 white, as every reader sets for depth 1.
void SetBlackAndWhite(PictureDescriptor& descriptor);

// Numbers stored in files.
inline uint16_t LittleEndian16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
inline uint32_t LittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
inline uint16_t BigEndian16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}
inline uint32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// The reader interface, implemented once per format:
//   ReadHeader opens the file, fills width, height, depth, palette,
//   compression text, background index, file size and data size, closes it;
//   DecodeRows opens it again, reads the header again, hands every row to the
//   descriptor's row sink, closes it and frees all it took, on every path.
//   A decode that ends with 0 before the last row (a file cut short, a code
//   stream that ends early) leaves the rest to LoadPicture, which stores
//   them in colour 0.
// Both return a result code.
using ReadHeaderFunction = int16_t (*)(PictureDescriptor& descriptor, const std::string& path);
using DecodeRowsFunction = int16_t (*)(PictureDescriptor& descriptor, const std::string& path);

struct PictureReader {
  ReadHeaderFunction ReadHeader = nullptr;
  DecodeRowsFunction DecodeRows = nullptr;
};
