#include "player/pictures/pcx_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos/memory_arena.h"
#include "player/pictures/picture_file_reader.h"

namespace pcx {

namespace {

constexpr uint16_t HeaderBytes = 128;
constexpr uint8_t Manufacturer = 10;
constexpr uint8_t PaletteMark = 12;  // before a 256-colour palette at the end
constexpr uint16_t EndPaletteBytes = 768;

// Version-3 files carry no palette; they get these 16 colours.
constexpr uint8_t FixedPalette[48] = {
    0,   0,   14,  0,   82,  7,   44,  0,   14,  0,   0,   0,   248, 1,   44,  0,
    133, 15,  66,  0,   33,  0,   0,   0,   0,   0,   106, 36,  155, 73,  161, 94,
    144, 94,  24,  94,  132, 20,  217, 149, 160, 20,  18,  0,   6,   0,   104, 31,
};

// The header fields the reader uses.
struct Header {
  uint8_t version = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t planes = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bytesPerLine = 0;
  const uint8_t* palette = nullptr;  // 16 entries inside the raw bytes
};

// The size from a minimum and a maximum coordinate; 0 when the maximum lies
// below the minimum or the size does not fit 16 bits, which would otherwise
// wrap to a size the file does not have.
uint16_t SizeOf(uint16_t minimum, uint16_t maximum) {
  const int32_t size = static_cast<int32_t>(maximum) - minimum + 1;
  return size <= 0 || size > UINT16_MAX ? 0 : static_cast<uint16_t>(size);
}

// Reads the 128-byte header of the open file; false when it is short, not a
// PCX header, or its corners give no size.
bool ReadFileHeader(uint8_t (&raw)[HeaderBytes], Header& header) {
  if (!ReadPictureExactly(raw, HeaderBytes) || raw[0] != Manufacturer) return false;
  header.version = raw[1];
  header.bitsPerPixel = raw[3];
  header.width = SizeOf(LittleEndian16(raw + 4), LittleEndian16(raw + 8));
  header.height = SizeOf(LittleEndian16(raw + 6), LittleEndian16(raw + 10));
  if (header.width == 0 || header.height == 0) return false;
  header.planes = raw[65];
  header.bytesPerLine = LittleEndian16(raw + 66);
  header.palette = raw + 16;
  return true;
}

uint16_t DepthOf(const Header& header) {
  if (header.bitsPerPixel == 8 && header.planes == 3) return 24;
  if (header.bitsPerPixel == 1) return header.planes;
  return header.bitsPerPixel;
}

// The layouts the decoder knows: 1 x 1, 1 x 4, 4 x 1, 8 x 1 and 8 x 3.
bool KnownLayout(const Header& header) {
  uint8_t bits = header.bitsPerPixel, planes = header.planes;
  return (bits == 1 && (planes == 1 || planes == 4)) || (bits == 4 && planes == 1) ||
         (bits == 8 && (planes == 1 || planes == 3));
}

// Bytes of one encoded scan line, all planes together.
uint32_t LineLength(const Header& header, uint16_t depth) {
  if (depth >= 2 && depth <= 4 && header.planes != 1) return static_cast<uint32_t>(header.bytesPerLine) * depth;
  if (depth == 24) return 3 * static_cast<uint32_t>(header.bytesPerLine);
  return header.bytesPerLine;
}

// Line and row buffers: the larger of the width and the padded row size, and 4.
uint32_t BufferBytes(uint16_t depth, uint16_t width) { return RowBufferBytes(PixelClassOf(depth), width) + 4; }

// A header the decoder can take: a known layout whose encoded line fits the
// line buffer.
bool Decodable(const Header& header) {
  uint16_t depth = DepthOf(header);
  return KnownLayout(header) && LineLength(header, depth) <= BufferBytes(depth, header.width);
}

void CopyPalette(PictureDescriptor& descriptor, const uint8_t* bytes, int entries) {
  for (int i = 0; i < entries; ++i) descriptor.palette[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
}

// Where a line is decoded to: the bytes written so far end at out; while 64
// bytes are left before end, a run is written 64 bytes at a time (past its
// length: the bytes behind a run are written again by the codes after it).
struct LineOutput {
  uint8_t* out;
  const uint8_t* end;
  int32_t remaining;  // bytes of the line still to come
};

// Applies one code of the run-length encoding: first is its first byte,
// valueByte() reads the byte that follows a run marker. A run longer than
// what remains writes nothing; a literal past the end of the line is dropped
// and ends it. False when the line is complete or ends here.
template <typename ValueByte>
bool ApplyCode(uint8_t first, ValueByte valueByte, LineOutput& line) {
  if ((first & 0xC0) == 0xC0) {
    int32_t count = first & 63;
    uint8_t value = valueByte();
    line.remaining -= count;
    if (line.remaining < 0) return true;
    // One store of fixed length instead of a branch on every run's length.
    if (line.end - line.out >= 64) {
      std::memset(line.out, value, 64);
    } else {
      std::memset(line.out, value, static_cast<size_t>(count));
    }
    line.out += count;
    return line.remaining != 0;
  }
  if (--line.remaining < 0) return false;
  *line.out++ = first;
  return line.remaining != 0;
}

// How a line's decode ended: the bytes it wrote, and whether the file ended
// before the line did.
struct LineEnd {
  uint32_t written = 0;
  bool fileEnded = false;
};

// Decodes one run-length encoded line of lineLength bytes into line; a read
// error ends the line. What is not written keeps the buffer's earlier bytes:
// the codes are decoded into scratch (scratchBytes long, at least
// lineLength), where runs may write past their end, and only the bytes they
// delivered are copied into line.
LineEnd DecodeLine(uint8_t* line, uint32_t lineLength, uint8_t* scratch, uint32_t scratchBytes) {
  LineOutput output = {scratch, scratch + scratchBytes, static_cast<int32_t>(lineLength)};
  bool fileEnded = false;
  for (;;) {
    // Codes that lie wholly inside the window are taken through a pointer.
    const uint8_t* bytes = nullptr;
    uint32_t available = PictureBytesInWindow(bytes);
    const uint8_t* next = bytes;
    const uint8_t* end = bytes + available;
    bool going = true;
    while (going && end - next >= 2) {
      uint8_t first = *next++;
      going = ApplyCode(first, [&next] { return *next++; }, output);
    }
    SeekPictureFile(PictureFilePosition() + static_cast<int32_t>(next - bytes));
    if (!going) break;
    // A code at the window's end goes through byte reads, which place the
    // window anew. A run whose value byte is not in the file writes nothing.
    uint8_t first = ReadPictureByte();
    uint8_t value = 0;
    fileEnded = PictureFileStatus() != 0;
    if (!fileEnded && (first & 0xC0) == 0xC0) {
      value = ReadPictureByte();
      fileEnded = PictureFileStatus() != 0;
    }
    if (fileEnded || !ApplyCode(first, [value] { return value; }, output)) break;
  }
  const auto written = static_cast<uint32_t>(output.out - scratch);
  std::memcpy(line, scratch, written);
  return {written, fileEnded};
}

// Plane byte -> the bits of its 8 pixels spread one to a nibble: the bit of
// pixel i (most significant bit first) lands in bit 0 of nibble 7 - i.
constexpr std::array<uint32_t, 256> SpreadTable() {
  std::array<uint32_t, 256> table = {};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (uint32_t bit = 0; bit < 8; ++bit) table[byte] |= (byte >> bit & 1) << (4 * bit);
  }
  return table;
}
constexpr std::array<uint32_t, 256> SpreadBits = SpreadTable();

// Four 1-bit planes at bytesPerLine apart become two pixels per byte, the
// left one in the high nibble.
void CombinePlanes(const uint8_t* line, uint16_t bytesPerLine, uint16_t width, uint8_t* row) {
  uint32_t positions = (static_cast<uint32_t>(width) + 7) / 8;
  for (uint32_t k = 0; k < positions; ++k) {
    // Pixel values of the 8 pixels as nibbles, the leftmost in the top one.
    uint32_t nibbles = SpreadBits[line[k]] | SpreadBits[line[bytesPerLine + k]] << 1 |
                       SpreadBits[line[2 * bytesPerLine + k]] << 2 | SpreadBits[line[3 * bytesPerLine + k]] << 3;
    row[4 * k] = static_cast<uint8_t>(nibbles >> 24);
    row[4 * k + 1] = static_cast<uint8_t>(nibbles >> 16);
    row[4 * k + 2] = static_cast<uint8_t>(nibbles >> 8);
    row[4 * k + 3] = static_cast<uint8_t>(nibbles);
  }
}

// Red, green and blue planes become blue, green, red bytes per pixel.
void InterleavePlanes(const uint8_t* line, uint16_t bytesPerLine, uint16_t width, uint8_t* row) {
  const uint8_t* red = line;
  const uint8_t* green = line + bytesPerLine;
  const uint8_t* blue = line + 2 * bytesPerLine;
  for (uint32_t j = 0; j < width; ++j) {
    row[3 * j] = blue[j];
    row[3 * j + 1] = green[j];
    row[3 * j + 2] = red[j];
  }
}

int16_t DecodeOpenFile(PictureDescriptor& descriptor) {
  uint8_t raw[HeaderBytes];
  Header header;
  if (!ReadFileHeader(raw, header) || !Decodable(header)) return PictureBadStructure;

  uint16_t depth = descriptor.depth;
  uint32_t lineLength = LineLength(header, depth);
  uint32_t bufferBytes = BufferBytes(depth, descriptor.width);
  // The descriptor is the header read's; a file changed since must still fit.
  if (depth != DepthOf(header) || descriptor.width != header.width || lineLength > bufferBytes) {
    return PictureBadStructure;
  }
  const ArenaBlock lineBlock(bufferBytes);
  const ArenaBlock rowBlock(bufferBytes);
  if (lineBlock.Empty() || rowBlock.Empty()) return PictureNoMemory;
  uint8_t* const line = lineBlock.Data();
  uint8_t* const row = rowBlock.Data();
  std::memset(line, 0, bufferBytes);
  std::memset(row, 0, bufferBytes);

  bool fromPlanes = depth == 4 && header.planes == 4;
  for (uint32_t r = 0; r < descriptor.height; ++r) {
    // The row buffer is free until the row is built from the line. Where the
    // file ends the rows end: the rest of a line it cut is value 0, not what
    // the buffer held, and the rows after it are left to the loader, which
    // stores them in colour 0.
    const LineEnd lineEnd = DecodeLine(line, lineLength, row, bufferBytes);
    if (lineEnd.fileEnded) {
      if (lineEnd.written == 0) break;
      std::memset(line + lineEnd.written, 0, lineLength - lineEnd.written);
    }
    const uint8_t* rowData = line;
    if (fromPlanes) {
      CombinePlanes(line, header.bytesPerLine, descriptor.width, row);
      rowData = row;
    } else if (depth == 24) {
      InterleavePlanes(line, header.bytesPerLine, descriptor.width, row);
      rowData = row;
    }
    descriptor.rowSink(rowData, static_cast<uint16_t>(r));
    if (lineEnd.fileEnded) break;
  }
  return PictureOk;
}

int16_t ReadOpenHeader(PictureDescriptor& descriptor) {
  uint8_t raw[HeaderBytes];
  Header header;
  if (!ReadFileHeader(raw, header)) return PictureBadStructure;
  descriptor.width = header.width;
  descriptor.height = header.height;
  descriptor.depth = DepthOf(header);
  descriptor.backgroundIndex = 0;
  // width * depth is taken modulo 65536 before the rounding.
  uint16_t bits = static_cast<uint16_t>(descriptor.width * descriptor.depth);
  descriptor.dataSize = static_cast<uint32_t>(descriptor.height) * ((bits + 31u) / 32 * 4);
  if (!Decodable(header)) return PictureBadStructure;

  if (descriptor.depth == 1) {
    SetBlackAndWhite(descriptor);
  } else if (descriptor.depth == 8 && header.version >= 5) {
    SeekPictureFile(PictureFileSize() - (EndPaletteBytes + 1));
    uint8_t mark = ReadPictureByte();
    PictureFileStatus();
    if (mark == PaletteMark) {
      uint8_t bytes[EndPaletteBytes];
      if (!ReadPictureExactly(bytes, EndPaletteBytes)) return PictureTruncated;
      CopyPalette(descriptor, bytes, 256);
    } else {
      CopyPalette(descriptor, header.palette, 16);
    }
  } else if (header.version == 3) {
    CopyPalette(descriptor, FixedPalette, 16);
  } else {
    CopyPalette(descriptor, header.palette, 16);
  }
  return PictureOk;
}

}  // namespace

int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, 1000, false);
  if (!file.Open()) return PictureOpenFailed;
  SetCompressionText(descriptor, "RLC komprese");
  descriptor.fileSize = static_cast<uint32_t>(PictureFileSize());
  return ReadOpenHeader(descriptor);
}

int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, LargestPictureWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  return DecodeOpenFile(descriptor);
}

}  // namespace pcx
