#include "player/pictures/gif_reader.h"

#include <cstring>

#include "platform/dos/memory_arena.h"
#include "player/pictures/lzw_strings.h"
#include "player/pictures/picture_file_reader.h"

namespace gif {
namespace {

constexpr int16_t HeaderWindow = 1000;
// Returned by ReadUpToImage when the file ends before any image.
constexpr int16_t NoImage = -1;

// The LZW tables, one block of the arena.
constexpr uint32_t TableBytes = 16384;
static_assert(LzwTableBytes <= TableBytes);
constexpr uint16_t LargestCodeWidth = 12;

struct Image {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t depth = 0;
  uint8_t flags = 0;  // bit 7 local colour table, bit 6 interlaced
};

bool ReadByte(uint8_t& value) {
  value = ReadPictureByte();
  return PictureFileStatus() == 0;
}

void SkipBytes(uint32_t count) { SeekPictureFile(PictureFilePosition() + static_cast<int32_t>(count)); }

// Length byte and that many bytes, until a length of 0 or the file's end.
void SkipSubBlocks() {
  uint8_t length;
  while (ReadByte(length) && length != 0) SkipBytes(length);
}

void SkipExtension() {
  uint8_t label;
  if (!ReadByte(label)) return;
  uint8_t fixedPart[13];
  switch (label) {
    case 0x01:  // plain text
      if (ReadPictureExactly(fixedPart, 13)) SkipSubBlocks();
      break;
    case 0xF9:  // graphic control
      ReadPictureExactly(fixedPart, 6);
      break;
    case 0xFF:  // application
      if (ReadPictureExactly(fixedPart, 12)) SkipSubBlocks();
      break;
    default:  // comment and any other
      SkipSubBlocks();
      break;
  }
}

// Block scan up to an image descriptor's ','; false at a 0 byte or the file's end.
bool FindImage() {
  uint8_t introducer;
  while (ReadByte(introducer) && introducer != 0) {
    if (introducer == ',') return true;
    if (introducer == '!') SkipExtension();
  }
  return false;
}

// A colour table of the size the flags give, into the palette or skipped.
int16_t ReadColourTable(PictureDescriptor& descriptor, uint8_t flags, bool intoPalette) {
  const uint16_t bytes = 3 * (2u << (flags & 7));
  if (!intoPalette) {
    SkipBytes(bytes);
    return PictureOk;
  }
  uint8_t table[768];
  if (!ReadPictureExactly(table, bytes)) return PictureTruncated;
  for (uint16_t i = 0; i < bytes / 3; ++i) {
    descriptor.palette[i] = {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
  }
  return PictureOk;
}

// Reads the screen descriptor, the blocks before the first image, its
// descriptor and its local colour table. The colour tables go into the
// palette when intoPalette is set and are skipped otherwise.
int16_t ReadUpToImage(PictureDescriptor& descriptor, Image& image, bool intoPalette) {
  uint8_t screen[13];
  if (!ReadPictureExactly(screen, 13) || std::memcmp(screen, "GIF", 3) != 0) {
    return PictureBadStructure;
  }
  image.depth = (screen[10] & 7) + 1;
  descriptor.backgroundIndex = screen[11];
  if (screen[10] & 0x80) {
    const int16_t result = ReadColourTable(descriptor, screen[10], intoPalette);
    if (result != PictureOk) return result;
  }
  if (!FindImage()) return NoImage;
  uint8_t imageDescriptor[9];
  if (!ReadPictureExactly(imageDescriptor, 9)) return PictureTruncated;
  image.width = LittleEndian16(imageDescriptor + 4);
  image.height = LittleEndian16(imageDescriptor + 6);
  image.flags = imageDescriptor[8];
  if (image.flags & 0x80) {
    const int16_t result = ReadColourTable(descriptor, image.flags, intoPalette);
    if (result != PictureOk) return result;
    image.depth = (image.flags & 7) + 1;
  }
  // A picture without pixels cannot be shown.
  if (image.width == 0 || image.height == 0) return PictureBadStructure;
  return PictureOk;
}

constexpr uint8_t InterlacedFlag = 0x40;

// The passes of an interlaced image: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr uint16_t PassStart[4] = {0, 4, 2, 1};
constexpr uint16_t PassStep[4] = {8, 8, 4, 2};

// Takes the decoded pixels' complete rows, packs each for its pixel class
// and hands it on with its row number: the next row down, or in an
// interlaced image the next row of its pass. Pixels past the last row are
// dropped.
class RowBuilder {
 public:
  RowBuilder(const PictureDescriptor& descriptor, const Image& image, LzwStrings& pixels, uint8_t* packed)
      : sink_(descriptor.rowSink), width_(image.width), height_(image.height),
        depth_(image.depth), interlaced_((image.flags & InterlacedFlag) != 0), pixels_(pixels),
        packed_(packed) {}

  // Hands on the rows the pixels written so far complete.
  void TakeRows() {
    while (const uint8_t* pixels = pixels_.TakeRow()) EndRow(pixels);
  }

 private:
  void EndRow(const uint8_t* pixels) {
    if (line_ >= height_) return;
    sink_(Pack(pixels), row_);
    ++line_;
    if (!interlaced_) {
      row_ = line_;
      return;
    }
    // Passes that start below the picture's last row hold no rows.
    row_ = static_cast<uint16_t>(row_ + PassStep[pass_]);
    while (row_ >= height_ && pass_ < 3) row_ = PassStart[++pass_];
  }

  const uint8_t* Pack(const uint8_t* pixels) {
    if (depth_ >= 5) return pixels;
    if (depth_ == 1) {
      for (uint16_t k = 0; k < (width_ + 7) / 8; ++k) {
        uint8_t byte = 0;
        for (uint16_t x = 8 * k; x < 8 * k + 8 && x < width_; ++x) {
          byte |= static_cast<uint8_t>((pixels[x] & 1) << (7 - x % 8));
        }
        packed_[k] = byte;
      }
    } else {
      for (uint16_t k = 0; 2 * k < width_; ++k) {
        const uint8_t right = 2 * k + 1 < width_ ? pixels[2 * k + 1] & 15 : 0;
        packed_[k] = static_cast<uint8_t>((pixels[2 * k] & 15) << 4 | right);
      }
    }
    return packed_;
  }

  RowSink sink_;
  uint16_t width_, height_, depth_;
  bool interlaced_;
  LzwStrings& pixels_;
  uint8_t* packed_;
  uint16_t line_ = 0;      // rows delivered so far
  uint16_t row_ = 0;       // the number of the row being built
  uint8_t pass_ = 0;
};

// The file's bytes from the position on, taken through a pointer into the
// file reader's window; only a window's end costs a call.
class ByteSource {
 public:
  bool Next(uint8_t& byte) {
    if (next_ == end_) return Refill(byte);
    byte = *next_++;
    return true;
  }

 private:
  // Moves the position past what was taken, reads a byte there (which
  // places the window) and takes the rest of the window from it.
  bool Refill(uint8_t& byte) {
    SeekPictureFile(PictureFilePosition() + static_cast<int32_t>(next_ - start_));
    start_ = next_ = end_ = nullptr;
    byte = ReadPictureByte();
    if (PictureFileStatus() != 0) return false;
    const uint8_t* bytes = nullptr;
    const uint32_t count = PictureBytesInWindow(bytes);
    start_ = next_ = bytes;
    end_ = bytes + count;
    return true;
  }

  const uint8_t* start_ = nullptr;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Codes of the data sub-blocks, least significant bit first, from a 64-bit
// bit buffer that takes whole bytes while they come.
class CodeReader {
 public:
  // False when the code stream ends (a length byte of 0, or the file's end)
  // before the code is complete.
  bool Read(uint16_t codeWidth, uint16_t& code) {
    if (bitCount_ < codeWidth) {
      Fill();
      if (bitCount_ < codeWidth) return false;
    }
    code = static_cast<uint16_t>(bits_ & ((1u << codeWidth) - 1));
    bits_ >>= codeWidth;
    bitCount_ -= codeWidth;
    return true;
  }

 private:
  void Fill() {
    while (bitCount_ <= 56 && !ended_) {
      if (blockLeft_ == 0 && (!bytes_.Next(blockLeft_) || blockLeft_ == 0)) {
        ended_ = true;
        return;
      }
      uint8_t byte;
      if (!bytes_.Next(byte)) {
        ended_ = true;
        return;
      }
      --blockLeft_;
      bits_ |= static_cast<uint64_t>(byte) << bitCount_;
      bitCount_ += 8;
    }
  }

  ByteSource bytes_;
  uint64_t bits_ = 0;
  uint16_t bitCount_ = 0;
  uint8_t blockLeft_ = 0;
  bool ended_ = false;
};

int16_t DecodeCodes(uint8_t minimumCodeSize, LzwStrings& strings, RowBuilder& rows) {
  const uint16_t clear = static_cast<uint16_t>(1u << minimumCodeSize);
  const uint16_t end = clear + 1;
  uint16_t nextFree = clear + 2;
  uint16_t codeWidth = minimumCodeSize + 1;
  uint16_t limit = static_cast<uint16_t>(1u << codeWidth);
  int32_t previous = -1;
  CodeReader codes;
  for (;;) {
    uint16_t code;
    if (!codes.Read(codeWidth, code)) return PictureBadStructure;
    if (code == end) return PictureOk;
    if (code > nextFree) return PictureBadStructure;
    if (code == clear) {
      nextFree = clear + 2;
      codeWidth = minimumCodeSize + 1;
      limit = static_cast<uint16_t>(1u << codeWidth);
      previous = -1;
      continue;
    }
    if (code < nextFree) {
      strings.Write(code);
    } else if (previous >= 0) {
      strings.WritePreviousAndItsFirst(static_cast<uint16_t>(previous));
    } else {
      return PictureBadStructure;
    }
    rows.TakeRows();
    if (nextFree < LzwTableEntries && previous >= 0) {
      strings.Add(nextFree, static_cast<uint16_t>(previous));
      ++nextFree;
      if (nextFree == limit && codeWidth < LargestCodeWidth) {
        ++codeWidth;
        limit = static_cast<uint16_t>(limit << 1);
      }
    }
    previous = code;
  }
}

int16_t DecodeImage(const PictureDescriptor& descriptor, const Image& image,
                    uint8_t minimumCodeSize) {
  if (minimumCodeSize < 2 || minimumCodeSize > 8) return PictureBadStructure;
  const uint32_t rowBytes = RowBufferBytes(PixelClassOf(image.depth), image.width);
  // The pixel row buffer accounts for the pixels held on the host side.
  const ArenaBlock tables(TableBytes);
  const ArenaBlock pixels(rowBytes);
  const ArenaBlock packed(rowBytes);
  if (tables.Empty() || pixels.Empty() || packed.Empty()) return PictureNoMemory;
  LzwStrings strings(tables.Data(), static_cast<uint16_t>(1u << minimumCodeSize),
                     static_cast<uint64_t>(image.width) * image.height, image.width);
  RowBuilder rows(descriptor, image, strings, packed.Data());
  return DecodeCodes(minimumCodeSize, strings, rows);
}

}  // namespace

int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, HeaderWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  descriptor.fileSize = static_cast<uint32_t>(PictureFileSize());
  SetCompressionText(descriptor, "LZW komprese");
  Image image;
  int16_t result = ReadUpToImage(descriptor, image, true);
  if (result == NoImage) result = PictureBadStructure;
  if (result == PictureOk) {
    descriptor.width = image.width;
    descriptor.height = image.height;
    descriptor.depth = image.depth;
    descriptor.dataSize = (image.width + 7u) / 8 * image.depth * image.height;
    descriptor.interlaced = (image.flags & InterlacedFlag) != 0;
    if (image.depth == 1) SetBlackAndWhite(descriptor);
  }
  return result;
}

int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, LargestPictureWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  Image image;
  const int16_t result = ReadUpToImage(descriptor, image, false);
  // The header read has refused a file without an image already.
  if (result == NoImage) return PictureOk;
  if (result != PictureOk) return result;
  uint8_t minimumCodeSize;
  if (!ReadByte(minimumCodeSize)) return PictureBadStructure;
  descriptor.imageFlags = image.flags;
  return DecodeImage(descriptor, image, minimumCodeSize);
}

}  // namespace gif
