#include "player/pictures/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos/memory_arena.h"
#include "player/pictures/picture_file_reader.h"

namespace bmp {
namespace {

constexpr int16_t HeaderWindow = 1000;
constexpr uint16_t HeaderBytes = 54;
constexpr uint32_t Os2HeaderSize = 12;

// Rows are read in chunks of up to this many bytes, straight from the file
// into the host-side chunk (a read larger than the window bypasses it).
constexpr uint32_t ChunkBytes = UINT16_MAX;
std::array<uint8_t, ChunkBytes> chunk;

// What the first 54 bytes say about the picture.
struct Layout {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bits = 0;
  bool topDown = false;      // a Windows header with a negative height
  uint32_t dataOffset = 0;   // the first stored row
  uint32_t paletteStart = 0;
  uint16_t entryBytes = 0;   // 3 in the OS/2 form, 4 in the Windows form
  uint32_t stride = 0;       // bytes of one stored row, a multiple of 4
};

bool ReadFileHeader(uint8_t* header) {
  return ReadPictureExactly(header, HeaderBytes) && header[0] == 'B' && header[1] == 'M';
}

// The layout of a header that ReadFileHeader accepted; 2 for compressed data
// and layouts without a decoding.
int16_t ParseHeader(const uint8_t* header, Layout& layout) {
  const uint32_t headerSize = LittleEndian32(header + 14);
  layout.dataOffset = LittleEndian32(header + 10);
  uint32_t compression = 0;
  if (headerSize == Os2HeaderSize) {
    layout.width = LittleEndian16(header + 18);
    layout.height = LittleEndian16(header + 20);
    layout.bits = LittleEndian16(header + 24);
    layout.paletteStart = 26;
    layout.entryBytes = 3;
  } else {
    // Both sizes are 32-bit; one that does not fit 16 bits is refused, not
    // cut. The height is signed: negative for rows stored top down.
    const uint32_t width = LittleEndian32(header + 18);
    const uint32_t height = LittleEndian32(header + 22);
    layout.topDown = static_cast<int32_t>(height) < 0;
    const uint32_t rows = layout.topDown ? 0u - height : height;
    if (width > UINT16_MAX || rows > UINT16_MAX) return PictureBadStructure;
    layout.width = static_cast<uint16_t>(width);
    layout.height = static_cast<uint16_t>(rows);
    layout.bits = LittleEndian16(header + 28);
    if (headerSize >= 20) compression = LittleEndian32(header + 30);
    // The palette follows the information header, whatever its length.
    layout.paletteStart = std::min<uint32_t>(headerSize, UINT32_MAX - 14) + 14;
    layout.entryBytes = 4;
  }
  if (compression != 0) return PictureBadStructure;
  if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24) {
    return PictureBadStructure;
  }
  if (layout.width == 0 || layout.height == 0) return PictureBadStructure;
  layout.stride = PaddedRowSize(PixelClassOf(layout.bits), layout.width);
  // Rows are read in one piece of at most 65535 bytes.
  if (layout.stride > UINT16_MAX) return PictureBadStructure;
  return PictureOk;
}

void ReadPalette(PictureDescriptor& descriptor, const Layout& layout) {
  const uint16_t entries = static_cast<uint16_t>(1u << layout.bits);
  uint8_t table[256 * 4];
  SeekPictureFile(static_cast<int32_t>(std::min<int64_t>(layout.paletteStart, PictureFileSize())));
  const uint16_t delivered = ReadPictureBlock(table, entries * layout.entryBytes);
  PictureFileStatus();  // a short table leaves the missing entries as they are
  for (uint16_t i = 0; i < entries && (i + 1) * layout.entryBytes <= delivered; ++i) {
    const uint8_t* entry = table + i * layout.entryBytes;
    descriptor.palette[i] = {entry[2], entry[1], entry[0]};
  }
}

}  // namespace

int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path) {
  SetCompressionText(descriptor, "bez komprese");
  const PictureFileGuard file(path, HeaderWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  descriptor.fileSize = static_cast<uint32_t>(PictureFileSize());
  SetBlackAndWhite(descriptor);
  uint8_t header[HeaderBytes];
  Layout layout;
  int16_t result = ReadFileHeader(header) ? ParseHeader(header, layout) : PictureBadStructure;
  if (result == PictureOk) {
    descriptor.width = layout.width;
    descriptor.height = layout.height;
    descriptor.depth = layout.bits;
    descriptor.backgroundIndex = 0;
    descriptor.dataSize = (layout.width + 7u) / 8 * layout.bits * layout.height;
    if (layout.bits >= 2 && layout.bits <= 8) ReadPalette(descriptor, layout);
  }
  return result;
}

int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, LargestPictureWindow, true);
  if (!file.Open()) return PictureOpenFailed;
  uint8_t header[HeaderBytes];
  Layout layout;
  const int16_t result = ReadFileHeader(header) ? ParseHeader(header, layout) : PictureTruncated;
  if (result != PictureOk) return result;
  // The row buffer is taken as the decode always took it, but the rows come
  // from the host-side chunk: many rows a read, straight from the file.
  const ArenaBlock row(RowBufferBytes(PixelClassOf(layout.bits), layout.width));
  if (row.Empty()) return PictureNoMemory;
  const auto stride = static_cast<uint16_t>(layout.stride);
  const uint32_t rowsPerChunk = ChunkBytes / stride;
  // Bottom-up files hold the picture's top row last.
  const bool upward = !layout.topDown;
  const int64_t fileSize = PictureFileSize();
  auto rowPosition = [&](uint32_t r) {
    const int64_t index = upward ? layout.height - 1 - static_cast<int64_t>(r) : r;
    return layout.dataOffset + index * layout.stride;
  };
  uint32_t chunkEnd = 0;   // the rows before it have been read
  int64_t chunkStart = 0;  // file position of the chunk's first byte
  for (uint32_t r = 0; r < layout.height; ++r) {
    const int64_t position = rowPosition(r);
    if (position + stride > fileSize) return PictureTruncated;
    if (r >= chunkEnd) {
      // Rows from r on, as many as fit the chunk and lie wholly in the file.
      uint32_t count = std::min<uint32_t>(rowsPerChunk, layout.height - r);
      if (!upward) count = static_cast<uint32_t>(std::min<int64_t>(count, (fileSize - position) / stride));
      chunkEnd = r + count;
      chunkStart = upward ? rowPosition(chunkEnd - 1) : position;
      SeekPictureFile(static_cast<int32_t>(chunkStart));
      if (!ReadPictureExactly(chunk.data(), static_cast<uint16_t>(count * stride))) return PictureTruncated;
    }
    descriptor.rowSink(chunk.data() + (position - chunkStart), static_cast<uint16_t>(r));
  }
  return PictureOk;
}

}  // namespace bmp
