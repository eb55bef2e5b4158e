#include "player/pictures/tiff_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/dos/codepage.h"
#include "platform/dos/memory_arena.h"
#include "player/pictures/picture_file_reader.h"

namespace tiff {
namespace {

constexpr int16_t HeaderWindow = 500;

constexpr uint16_t TypeLong = 4;

constexpr uint16_t NoCompression = 1;
constexpr uint16_t LzwCompression = 5;
constexpr uint16_t PackBitsCompression = 32773;

// LZW of one strip: an input buffer for the strip's bytes, and one block for
// the code table (prefix codes, then suffix characters, 4097 words each) and
// a 4096-byte string stack; the strings are put together on the host side.
constexpr uint16_t StripInputBytes = 16384;
constexpr uint16_t TableEntries = 4097;
constexpr uint32_t StackBytes = 4096;
constexpr uint32_t TableBytes = TableEntries * 4 + StackBytes;
constexpr uint16_t ClearCode = 256;
constexpr uint16_t EndCode = 257;
constexpr uint16_t FirstFreeCode = 258;

// What the first image file directory says.
struct Layout {
  bool motorola = false;  // most significant byte first
  uint32_t width = 0;   // LONG or SHORT; above 65535 the picture is refused
  uint32_t height = 0;
  uint16_t bitsPerSample = 1;  // the first value; 1 when the tag is missing
  uint32_t bitsCount = 0;      // values of the BitsPerSample entry
  uint8_t bitsField[4] = {};   // its value field: the values, or their offset
  uint16_t samplesPerPixel = 1;
  uint16_t compression = NoCompression;
  uint16_t photometric = 0;
  uint16_t predictor = 1;
  uint32_t stripOffsets = 0;   // the strip's offset, or the offset of the strips' table
  uint32_t stripCount = 0;
  uint16_t stripOffsetsType = 0;
  uint32_t rowsPerStrip = 0;
  bool hasRowsPerStrip = false;
  uint16_t planarConfiguration = 1;
  uint32_t colorMapOffset = 0;
  bool hasColorMap = false;
  uint16_t depth = 0;
  uint16_t rowBytes = 0;       // bytes of one stored row
};

uint16_t Number16(const Layout& layout, const uint8_t* bytes) {
  return layout.motorola ? BigEndian16(bytes) : LittleEndian16(bytes);
}

uint32_t Number32(const Layout& layout, const uint8_t* bytes) {
  return layout.motorola ? BigEndian32(bytes) : LittleEndian32(bytes);
}

// Offsets that lie beyond the file's end (or beyond what a position holds)
// are seeks to its end, where reading gives nothing.
void SeekTo(uint32_t offset) {
  SeekPictureFile(static_cast<int32_t>(std::min<int64_t>(offset, PictureFileSize())));
}

bool Read16At(const Layout& layout, uint32_t offset, uint16_t& value) {
  uint8_t bytes[2];
  SeekTo(offset);
  if (!ReadPictureExactly(bytes, 2)) return false;
  value = Number16(layout, bytes);
  return true;
}

void ApplyEntry(Layout& layout, const uint8_t* entry) {
  const uint16_t tag = Number16(layout, entry);
  const uint16_t type = Number16(layout, entry + 2);
  const uint32_t count = Number32(layout, entry + 4);
  const uint8_t* field = entry + 8;
  const uint32_t value =
      (type == TypeLong || count > 2) ? Number32(layout, field) : Number16(layout, field);
  const auto value16 = static_cast<uint16_t>(value);
  switch (tag) {
    case 256: layout.width = value; break;
    case 257: layout.height = value; break;
    case 258:
      layout.bitsCount = count;
      std::memcpy(layout.bitsField, field, 4);
      layout.bitsPerSample = Number16(layout, field);
      break;
    case 259: layout.compression = value16; break;
    case 262: layout.photometric = value16; break;
    case 273:
      layout.stripOffsets = type == TypeLong ? value : value16;
      layout.stripCount = count;
      layout.stripOffsetsType = type;
      break;
    case 277: layout.samplesPerPixel = value16; break;
    case 278:
      layout.rowsPerStrip = value;
      layout.hasRowsPerStrip = true;
      break;
    case 284: layout.planarConfiguration = value16; break;
    case 317: layout.predictor = value16; break;
    case 320:
      layout.colorMapOffset = value;
      layout.hasColorMap = true;
      break;
    default: break;
  }
}

// Value i of BitsPerSample: in the value field for up to two values,
// otherwise in the table at its offset.
bool BitsValue(const Layout& layout, uint16_t i, uint16_t& value) {
  if (layout.bitsCount <= 2) {
    value = Number16(layout, layout.bitsField + 2 * i);
    return true;
  }
  return Read16At(layout, Number32(layout, layout.bitsField) + 2u * i, value);
}

// Reads the file header and the first directory. 2 for a file that is no
// TIFF, lacks its size or strips, or has a layout that the strips' decoding
// cannot deliver as rows of 1, 4, 8 or 24 bits.
int16_t ParseDirectory(Layout& layout) {
  uint8_t header[8];
  if (!ReadPictureExactly(header, 8)) return PictureBadStructure;
  if (header[0] == 'M' && header[1] == 'M') {
    layout.motorola = true;
  } else if (header[0] != 'I' || header[1] != 'I') {
    return PictureBadStructure;
  }
  SeekTo(Number32(layout, header + 4));
  uint8_t countBytes[2];
  const uint16_t entries = ReadPictureExactly(countBytes, 2) ? Number16(layout, countBytes) : 0;
  for (uint16_t i = 0; i < entries; ++i) {
    uint8_t entry[12];
    if (!ReadPictureExactly(entry, 12)) break;
    ApplyEntry(layout, entry);
  }
  if (layout.bitsCount > 2 && !BitsValue(layout, 0, layout.bitsPerSample)) {
    return PictureBadStructure;
  }
  if (layout.width == 0 || layout.height == 0 || layout.stripOffsets == 0) {
    return PictureBadStructure;
  }
  // The descriptor holds 16-bit sizes: a larger one is refused, never cut.
  if (layout.width > UINT16_MAX || layout.height > UINT16_MAX) return PictureBadStructure;
  const uint32_t depth = static_cast<uint32_t>(layout.samplesPerPixel) * layout.bitsPerSample;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return PictureBadStructure;
  layout.depth = static_cast<uint16_t>(depth);
  // At most 24 samples here, each of the same size.
  for (uint16_t i = 1; i < layout.samplesPerPixel && i < layout.bitsCount; ++i) {
    uint16_t bits;
    if (!BitsValue(layout, i, bits) || bits != layout.bitsPerSample) return PictureBadStructure;
  }
  if (layout.samplesPerPixel > 1 && layout.planarConfiguration != 1) return PictureBadStructure;
  if (layout.stripCount > 1 && (layout.stripOffsetsType != TypeLong || !layout.hasRowsPerStrip)) {
    return PictureBadStructure;
  }
  // Horizontal differencing is undone for whole-byte samples only.
  if (layout.predictor != 1 && (layout.predictor != 2 || layout.bitsPerSample != 8)) {
    return PictureBadStructure;
  }
  const uint32_t rowBytes = (static_cast<uint32_t>(layout.width) * depth + 7) / 8;
  // Rows are read in one piece of at most 65535 bytes.
  if (rowBytes > UINT16_MAX) return PictureBadStructure;
  layout.rowBytes = static_cast<uint16_t>(rowBytes);
  return PictureOk;
}

// A stored colour component: v * 257 gives v, as does a plain byte value.
uint8_t ColourByte(uint16_t value) {
  const uint8_t high = static_cast<uint8_t>(value >> 8);
  const uint8_t low = static_cast<uint8_t>(value);
  return (high != 0 && low == 0) ? high : low;
}

void ReadColorMap(PictureDescriptor& descriptor, const Layout& layout) {
  const uint16_t entries = layout.bitsPerSample >= 8 ? 256 : 1u << layout.bitsPerSample;
  uint8_t values[3 * 256 * 2];
  SeekTo(layout.colorMapOffset);
  const uint16_t delivered = ReadPictureBlock(values, 6 * entries);
  PictureFileStatus();  // a short map leaves the missing entries as they are
  for (uint16_t i = 0; i < entries && 2u * (2 * entries + i) + 2 <= delivered; ++i) {
    descriptor.palette[i] = {ColourByte(Number16(layout, values + 2 * i)),
                             ColourByte(Number16(layout, values + 2 * (entries + i))),
                             ColourByte(Number16(layout, values + 2 * (2 * entries + i)))};
  }
}

// Grey levels for a picture without a ColorMap; white is level 0 when the
// picture says so (PhotometricInterpretation 0).
void MakeGreyPalette(PictureDescriptor& descriptor, const Layout& layout) {
  const uint16_t entries = static_cast<uint16_t>(1u << layout.depth);
  const uint16_t step = 256 / entries;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint16_t level = layout.photometric == 0 ? entries - 1 - i : i;
    const auto grey = static_cast<uint8_t>(step * level);
    descriptor.palette[i] = {grey, grey, grey};
  }
}

void DescribeCompression(PictureDescriptor& descriptor, uint16_t compression) {
  const char* text = "neznámá komprese";
  uint16_t kind = 0;
  switch (compression) {
    case NoCompression: text = "bez komprese"; break;
    case 2: text = "Huffman (nepodp.)"; break;
    case 3: text = "CCITT 3 (nepodp.)"; break;
    case 4: text = "CCITT 4 (nepodp.)"; break;
    case LzwCompression: text = "LZW komprese"; kind = 1; break;
    case PackBitsCompression: text = "RLC komprese"; kind = 2; break;
    default: break;
  }
  SetCompressionText(descriptor, Utf8ToKamenicky(text));
  descriptor.compressionKind = kind;
}

// Hands decoded rows to the sink, rows 0 to height - 1 across all strips.
class RowOutput {
 public:
  RowOutput(const PictureDescriptor& descriptor, const Layout& layout, uint8_t* row)
      : sink_(descriptor.rowSink), layout_(layout), row_(row) {}

  bool Complete() const { return delivered_ >= layout_.height; }
  uint32_t RowsLeft() const { return Complete() ? 0 : layout_.height - delivered_; }

  // A stored row, handed on as it is or fixed up into the row buffer.
  void Deliver(const uint8_t* stored) {
    if (Complete()) return;
    sink_(FixedUp(stored), delivered_++);
  }

 private:
  // The stored row, or the row buffer with the stored row fixed up:
  // horizontal differences undone, white-is-0 bilevel rows inverted. (The
  // sizes are taken into locals, which the row's byte stores cannot touch.)
  // Red, green, blue rows are delivered as they are stored.
  const uint8_t* FixedUp(const uint8_t* stored) {
    const uint16_t rowBytes = layout_.rowBytes;
    const uint16_t samples = layout_.samplesPerPixel;
    uint8_t* const row = row_;
    const uint8_t* from = stored;
    if (layout_.predictor == 2) {
      for (uint16_t i = 0; i < samples && i < rowBytes; ++i) row[i] = from[i];
      for (uint16_t i = samples; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(from[i] + row[i - samples]);
      from = row;
    }
    if (layout_.depth == 1 && layout_.photometric == 0) {
      // White is stored as 0; the row format shows set bits white.
      for (uint16_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~from[i]);
      return row;
    }
    return from;
  }

  RowSink sink_;
  const Layout& layout_;
  uint8_t* row_;
  uint16_t delivered_ = 0;
};

// The longest PackBits code: a header and 128 literal bytes.
constexpr uint16_t LongestPackBitsCode = 129;
// A row is unpacked with room behind it for a code's bytes past the row's
// end (which are lost) and for the moves of 16 bytes that cover a code.
constexpr uint16_t PackBitsSlack = 128 + 16;

// The bytes of the PackBits strips, read many at a time into a host-side
// input (a read larger than the window bypasses it): the file range it holds,
// emptied at the start of each decode. A strip that starts among the bytes
// read for the one before takes them from there.
std::array<uint8_t, UINT16_MAX> packed;
int32_t packedStart = 0;
uint32_t packedCount = 0;

// The strip's bytes from the position on, with bytes at the first of them.
// The input is read again at the position when it does not hold the
// longest code there; the position stays where it was.
uint32_t PackedBytesAhead(const uint8_t*& bytes) {
  const int32_t position = PictureFilePosition();
  if (position < packedStart || static_cast<uint32_t>(position - packedStart) + LongestPackBitsCode > packedCount) {
    packedCount = ReadPictureBlock(packed.data(), UINT16_MAX);
    PictureFileStatus();  // short at the file's end
    packedStart = position;
    SeekPictureFile(position);
  }
  const auto offset = static_cast<uint32_t>(position - packedStart);
  bytes = packed.data() + offset;
  return packedCount - offset;
}

// Unpacks the PackBits codes from the position on that lie wholly in the
// input, into the row from written on; returns the bytes written then.
// While the longest code fits in the rest of the input, each code is
// written in moves of 16 bytes, past its end into the room behind it.
uint16_t UnpackAhead(uint8_t* row, uint16_t written, uint16_t rowBytes) {
  const uint8_t* bytes = nullptr;
  const uint32_t available = PackedBytesAhead(bytes);
  const uint8_t* next = bytes;
  const uint8_t* const end = bytes + available;
  uint32_t at = written;
  while (at < rowBytes && end - next >= LongestPackBitsCode) {
    const uint8_t header = *next;
    if (header == 128) {
      ++next;
      continue;
    }
    // Literal and repeated runs alike, chosen by selects rather than
    // branches (photographs mix them at random): two moves of 16 bytes from
    // the literal bytes or from 16 copies of the repeated one, and more
    // only for the rare runs longer than 32.
    const bool literal = header < 128;
    const uint16_t length = literal ? header + 1 : 257 - header;
    uint8_t sixteen[16];
    std::memset(sixteen, next[1], 16);
    const uint8_t* const from = literal ? next + 1 : sixteen;
    const uint32_t step = literal ? 16 : 0;
    uint8_t* const out = row + at;
    std::memcpy(out, from, 16);
    std::memcpy(out + 16, from + step, 16);
    for (uint32_t i = 32; i < length; i += 16) std::memcpy(out + i, from + (literal ? i : 0), 16);
    next += literal ? 1 + length : 2;
    at += length;
  }
  written = static_cast<uint16_t>(std::min<uint32_t>(at, rowBytes));
  // Near the input's end, each code is checked to lie wholly in it.
  while (written < rowBytes && next < end) {
    const uint8_t header = *next;
    const uint16_t room = rowBytes - written;
    if (header == 128) {
      ++next;
    } else if (header < 128) {
      const uint16_t length = header + 1;
      if (end - next <= length) break;
      const uint16_t kept = std::min(length, room);
      std::memcpy(row + written, next + 1, kept);
      next += 1 + length;
      written += kept;
    } else {
      if (end - next < 2) break;
      const uint16_t kept = std::min<uint16_t>(257 - header, room);
      std::memset(row + written, next[1], kept);
      next += 2;
      written += kept;
    }
  }
  SeekPictureFile(PictureFilePosition() + static_cast<int32_t>(next - bytes));
  return written;
}

// One PackBits row into row; false at a short row or broken data.
bool ReadPackBitsRow(const Layout& layout, uint8_t* row) {
  uint16_t written = 0;
  while (written < layout.rowBytes) {
    // Codes that lie wholly inside the input are taken through a pointer;
    // when some were, the input is read again where they end.
    const int32_t before = PictureFilePosition();
    written = UnpackAhead(row, written, layout.rowBytes);
    if (written == layout.rowBytes) break;
    if (PictureFilePosition() != before) continue;
    // A code that even a fresh input does not hold (at the file's end) goes
    // through reads, which tell a short one.
    const uint8_t header = ReadPictureByte();
    if (PictureFileStatus() != 0) return false;
    if (header == 128) continue;
    const uint16_t room = layout.rowBytes - written;
    if (header < 128) {
      // A literal run; bytes beyond the row are lost.
      const uint16_t length = header + 1;
      const uint16_t kept = std::min(length, room);
      if (!ReadPictureExactly(row + written, kept)) return false;
      SeekPictureFile(PictureFilePosition() + (length - kept));
      written += kept;
    } else {
      const uint8_t value = ReadPictureByte();
      if (PictureFileStatus() != 0) return false;
      const uint16_t kept = std::min<uint16_t>(257 - header, room);
      std::memset(row + written, value, kept);
      written += kept;
    }
  }
  return true;
}

// Rows of an uncompressed or PackBits strip that starts at the position.
// Uncompressed rows are read many at a time, straight from the file into
// the host-side chunk (a read larger than the window bypasses it), and are
// delivered from there; a PackBits row is unpacked at the chunk's start.
// False at a short row, after the whole rows before it.
constexpr uint32_t ChunkBytes = UINT16_MAX;
std::array<uint8_t, ChunkBytes + PackBitsSlack> chunk;

bool ReadPlainRows(const Layout& layout, uint32_t rows, RowOutput& output) {
  const uint32_t rowsPerChunk = ChunkBytes / layout.rowBytes;
  for (uint32_t j = 0; j < rows && !output.Complete();) {
    const uint32_t count = std::min({rowsPerChunk, rows - j, output.RowsLeft()});
    const uint16_t got = ReadPictureBlock(chunk.data(), static_cast<uint16_t>(count * layout.rowBytes));
    PictureFileStatus();
    const uint32_t whole = got / layout.rowBytes;
    for (uint32_t k = 0; k < whole; ++k) output.Deliver(chunk.data() + k * layout.rowBytes);
    if (whole < count) return false;
    j += count;
  }
  return true;
}

bool ReadStripRows(const Layout& layout, uint32_t rows, RowOutput& output) {
  if (layout.compression == NoCompression) return ReadPlainRows(layout, rows, output);
  for (uint32_t j = 0; j < rows && !output.Complete(); ++j) {
    if (!ReadPackBitsRow(layout, chunk.data())) return false;
    output.Deliver(chunk.data());
  }
  return true;
}

// The bit buffer of an LZW strip's codes, most significant bit first, and
// the part of the input buffer not yet in it. A code decoder may take a copy
// into locals to read codes while 8 bytes remain in the piece.
struct CodeBits {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  uint64_t bits = 0;
  uint16_t count = 0;

  bool CanRefill() const { return end - next >= 8; }

  // How many codes of codeWidth can follow, each after a refill, without a
  // refill reaching past the end: a refill leaves at most 63 bits held, so
  // the last one's 8 bytes start within (63 + 64) bits of the last code.
  uint32_t SafeCodes(uint16_t codeWidth) const {
    const int64_t bitsLeft = (end - next) * 8 + count;
    return bitsLeft < 128 ? 0 : static_cast<uint32_t>((bitsLeft - 128) / codeWidth);
  }

  // While 8 bytes remain in the piece: the whole bytes that fit below the
  // bits held, from one 8-byte load and without a branch. The bits of the
  // next byte that come along lie where that byte goes later.
  void Refill() {
    const uint64_t eight = static_cast<uint64_t>(BigEndian32(next)) << 32 | BigEndian32(next + 4);
    bits |= eight >> count;
    const uint16_t taken = (63 - count) >> 3;
    next += taken;
    count = static_cast<uint16_t>(count + 8 * taken);
  }

  // A code of the bits held (at least codeWidth).
  uint16_t Take(uint16_t codeWidth) {
    const auto code = static_cast<uint16_t>(bits >> (64 - codeWidth));
    bits <<= codeWidth;
    count = static_cast<uint16_t>(count - codeWidth);
    return code;
  }
};

// The codes of an LZW strip. The strip is read 16384 bytes at a time into
// the input buffer; codes never come from beyond the bytes read.
class CodeReader {
 public:
  explicit CodeReader(uint8_t* input) : input_(input) {}

  // The strip's first piece; false when the file holds none of it.
  bool Start() { return NextPiece(); }

  // False at the end of the strip's bytes.
  bool Read(uint16_t codeWidth, uint16_t& code) {
    if (bits_.CanRefill()) {
      bits_.Refill();
    } else if (bits_.count < codeWidth) {
      Fill();
      if (bits_.count < codeWidth) return false;
    }
    code = bits_.Take(codeWidth);
    return true;
  }

  CodeBits& Bits() { return bits_; }

 private:
  // Whole bytes into the buffer one at a time, at the piece's end; up to
  // 56 bits, below which a refill from the next piece can add bytes.
  void Fill() {
    while (bits_.count <= 48) {
      if (bits_.next == bits_.end && !NextPiece()) return;
      bits_.bits |= static_cast<uint64_t>(*bits_.next++) << (56 - bits_.count);
      bits_.count += 8;
    }
  }

  // A piece shorter than asked for is the strip's last.
  bool NextPiece() {
    if (!more_) return false;
    const uint16_t got = ReadPictureBlock(input_, StripInputBytes);
    PictureFileStatus();  // the last piece comes short at the file's end
    more_ = got == StripInputBytes;
    bits_.next = input_;
    bits_.end = input_ + got;
    return got > 0;
  }

  uint8_t* input_;
  bool more_ = true;
  CodeBits bits_;
};

// The decoded bytes of a strip, held on the host side. Every code's string
// is written as the first 8 bytes that its table entry keeps in a word, and
// a longer string's rest is copied 16 bytes at a time from where the entry's
// string was written before (a word taken whole from the table is quicker
// than one gathered from bytes just written). When the room behind the
// bytes runs short, the newest KeptBytes (more than the longest row, so the
// row being built among them) are moved to the front; an entry whose string
// was not among them has its rest rebuilt from the prefix codes and last
// characters.
constexpr uint32_t HeldBytes = 256 * 1024;
constexpr uint32_t KeptBytes = 64 * 1024;
static_assert(KeptBytes > UINT16_MAX);
// Room behind the last byte written for the next string: the longest
// string, and the 16 bytes that its last copy may write past its end.
constexpr uint32_t StringRoom = 4096 + 16;
constexpr uint32_t NotHeld = UINT32_MAX;

// An entry's first 8 bytes lie beside its place and length, so that taking
// a code reads one cache line of the table.
struct alignas(16) TableEntry {
  uint64_t head;  // the first 8 bytes of the string, in memory order
  uint32_t at;    // where the string lies in held, or NotHeld
  uint16_t length;
  uint16_t prefix;
};

// The table and the held bytes of the strip being decoded. They are host
// memory rather than the table's block in the PC's memory, which the decoder
// takes all the same, so that a picture loads or fails at the same memory:
// their addresses are fixed, which keeps the decoder's registers free.
std::array<uint8_t, HeldBytes> held;
std::array<TableEntry, 4096> entries;
// An entry's last character, taken only when its string is dropped from held.
std::array<uint8_t, 4096> lastCharacters;

// The first byte of a string's head, and the head with one more byte at
// index i (below 8), as they lie in memory.
uint8_t FirstOf(uint64_t head) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<uint8_t>(head);
  return static_cast<uint8_t>(head >> 56);
}

uint64_t WithByte(uint64_t head, uint16_t i, uint8_t byte) {
  if constexpr (std::endian::native == std::endian::little) return head | static_cast<uint64_t>(byte) << (8 * i);
  return head | static_cast<uint64_t>(byte) << (56 - 8 * i);
}

// Writes a code's string of length bytes, whose head is given, at out.
inline void WriteString(uint16_t code, uint64_t head, uint16_t length, uint8_t* out) {
  std::memcpy(out, &head, 8);
  if (length <= 8) return;
  const uint32_t at = entries[code].at;
  if (at != NotHeld) {
    // Copies in steps of 16 from a string that ends at or before out, so
    // that no byte of it is overwritten first. (The string of the code not
    // yet in the table ends one byte past out, at the head's first byte,
    // which is written already.) Bytes a step takes from past the string's
    // end land past the string's copy, where the next strings go.
    const uint8_t* const from = held.data() + at;
    for (uint16_t i = 8; i < length; i += 16) {
      uint8_t sixteen[16];
      std::memcpy(sixteen, from + i, 16);
      std::memcpy(out + i, sixteen, 16);
    }
  } else {
    // From the string's end backwards; every entry's prefix is a lower code.
    uint8_t* p = out + length - 1;
    while (entries[code].length > 8) {
      *p-- = lastCharacters[code];
      code = entries[code].prefix;
    }
  }
}

// Moves the newest of the written bytes to the front of held; returns how
// far they moved. The entries below nextFree follow them, or keep their last
// characters.
uint32_t MakeRoom(uint32_t written, uint16_t nextFree) {
  const uint32_t moved = written - std::min(written, KeptBytes);
  for (uint16_t c = FirstFreeCode; c < nextFree; ++c) {
    TableEntry& entry = entries[c];
    if (entry.at == NotHeld) continue;
    lastCharacters[c] = held[entry.at + entry.length - 1];
    entry.at = entry.at >= moved ? entry.at - moved : NotHeld;
  }
  std::memmove(held.data(), held.data() + moved, written - moved);
  return moved;
}

// The first code after a reset: one clear code before it is skipped, and
// it must be a single character. False at the strip's end, at an end code
// or at any other code.
bool FirstCode(CodeReader& codes, uint16_t& code) {
  bool clearSkipped = false;
  for (;;) {
    if (!codes.Read(9, code) || code == EndCode) return false;
    if (code < ClearCode) return true;
    if (code != ClearCode || clearSkipped) return false;
    clearSkipped = true;
  }
}

// The decoder's state between two codes.
struct LzwState {
  uint8_t* out = nullptr;  // where the next string goes in held
  uint16_t nextFree = FirstFreeCode;
  uint16_t codeWidth = 9;
  uint16_t widerAt = 511;  // the code width grows when nextFree reaches it
  uint16_t previous = 0;
  uint16_t previousLength = 0;  // the previous string lies just before out
  uint64_t previousHead = 0;
};

// The string written at out becomes the previous one.
void Wrote(LzwState& state, uint16_t code, uint64_t head, uint16_t length) {
  state.previous = code;
  state.previousLength = length;
  state.previousHead = head;
  state.out += length;
}

// A code after the first since a reset: a single character or a table
// entry (the clear and end codes aside), or the code not in the table yet,
// the previous string and its first character. Adds the new entry and
// writes the code's string; false for any other code.
inline bool TakeCode(LzwState& state, uint16_t code) {
  uint64_t head = 0;
  uint16_t length;
  uint8_t first;
  if (code < state.nextFree && static_cast<uint16_t>(code - ClearCode) > 1) {
    head = entries[code].head;
    length = entries[code].length;
    first = FirstOf(head);
  } else if (code == state.nextFree) {
    length = static_cast<uint16_t>(state.previousLength + 1);
    first = FirstOf(state.previousHead);
  } else {
    return false;
  }
  // The new entry: the previous string and this one's first character,
  // which lie together where the previous string was written.
  const uint16_t previousLength = state.previousLength;
  const uint64_t added = previousLength < 8 ? WithByte(state.previousHead, previousLength, first) : state.previousHead;
  const auto previousAt = static_cast<uint32_t>(state.out - previousLength - held.data());
  entries[state.nextFree] = {added, previousAt, static_cast<uint16_t>(previousLength + 1), state.previous};
  if (code == state.nextFree) head = added;
  ++state.nextFree;
  WriteString(code, head, length, state.out);
  Wrote(state, code, head, length);
  return true;
}

enum class Stop { Row, Width, Bits, Code };

// Takes codes until the row that ends at rowEnd is complete (Row), the
// code width must grow (Width), the bits held may run short at the piece's
// end (Bits) or a code is not written alone (Code, the code given back).
// With the codes counted out beforehand, each step refills the bit buffer
// without a test; the state and the bit buffer are copied into locals, which
// with no call among the steps stay in registers.
Stop RunOfCodes(CodeBits& codeBits, LzwState& lzwState, const uint8_t* rowEnd, uint16_t& code) {
  CodeBits bits = codeBits;
  LzwState state = lzwState;
  const uint32_t safe = bits.SafeCodes(state.codeWidth);
  const auto last = static_cast<uint16_t>(std::min<uint32_t>(state.widerAt, state.nextFree + safe));
  Stop stop = Stop::Row;
  while (state.out < rowEnd) {
    if (state.nextFree == last) {
      stop = last == state.widerAt ? Stop::Width : Stop::Bits;
      break;
    }
    bits.Refill();
    code = bits.Take(state.codeWidth);
    if (!TakeCode(state, code)) {
      stop = Stop::Code;
      break;
    }
  }
  codeBits = bits;
  lzwState = state;
  return stop;
}

// The code width grows one code before the table reaches its limit; false
// when the table is full, which starts again without a clear code.
bool GrowCodeWidth(LzwState& state) {
  if (state.codeWidth == 12) return false;
  ++state.codeWidth;
  state.widerAt = static_cast<uint16_t>(2 * state.widerAt + 1);
  return true;
}

// Decodes the codes of one strip into rows until the end code, the end of
// the bytes read, a code that cannot be in the table or the picture's last
// row. Each complete row is delivered from held; a row not complete at the
// strip's end is dropped.
void DecodeLzwCodes(CodeReader& codes, const Layout& layout, RowOutput& output) {
  for (uint16_t c = 0; c < ClearCode; ++c) entries[c] = {WithByte(0, 0, static_cast<uint8_t>(c)), NotHeld, 1, 0};
  const uint16_t rowBytes = layout.rowBytes;
  LzwState state;
  state.out = held.data();
  uint8_t* rowEnd = state.out + rowBytes;
  bool fresh = true;
  for (;;) {
    uint16_t code;
    if (fresh) {
      if (!FirstCode(codes, code)) return;
      state.nextFree = FirstFreeCode;
      state.codeWidth = 9;
      state.widerAt = 511;
      std::memcpy(state.out, &entries[code].head, 8);
      Wrote(state, code, entries[code].head, 1);
      fresh = false;
    } else {
      switch (RunOfCodes(codes.Bits(), state, rowEnd, code)) {
        case Stop::Row: break;
        case Stop::Width: fresh = !GrowCodeWidth(state); break;
        case Stop::Bits:
          // One code as the bytes come, from this piece and the next.
          if (!codes.Read(state.codeWidth, code)) return;
          if (TakeCode(state, code)) {
            if (state.nextFree == state.widerAt) fresh = !GrowCodeWidth(state);
            break;
          }
          [[fallthrough]];
        case Stop::Code:
          if (code != ClearCode) return;
          fresh = true;
          continue;
      }
    }
    if (state.out >= rowEnd) {
      do {
        output.Deliver(rowEnd - rowBytes);
        if (output.Complete()) return;
        rowEnd += rowBytes;
      } while (state.out >= rowEnd);
      const auto written = static_cast<uint32_t>(state.out - held.data());
      if (HeldBytes - written < rowBytes + StringRoom) {
        const uint32_t moved = MakeRoom(written, state.nextFree);
        state.out -= moved;
        rowEnd -= moved;
      }
    }
  }
}

// An LZW strip that starts at the position, decoded from the input buffer.
int16_t DecodeLzwStrip(const Layout& layout, RowOutput& output) {
  const ArenaBlock input(StripInputBytes);
  if (input.Empty()) return PictureNoMemory;
  CodeReader codes(input.Data());
  if (!codes.Start()) return PictureBadStructure;
  const ArenaBlock table(TableBytes);
  if (table.Empty()) return PictureNoMemory;
  DecodeLzwCodes(codes, layout, output);
  return PictureOk;
}

// Decodes the strip that starts at the position.
int16_t DecodeStrip(const Layout& layout, uint32_t rows, RowOutput& output) {
  if (layout.compression == LzwCompression) return DecodeLzwStrip(layout, output);
  return ReadStripRows(layout, rows, output) ? PictureOk : PictureBadStructure;
}

// The entries of the strips' offset table, read many at a time into a
// host-side copy: the strips' own reads of more than a window's bytes leave
// the window not valid, and each entry read through it would place it again.
constexpr uint32_t HeldOffsets = 1024;
std::array<uint8_t, 4 * HeldOffsets> offsetEntries;
uint32_t firstHeldOffset = 0;
uint32_t heldOffsets = 0;

// Strip k's offset; false when the table's entry is not in the file.
bool StripOffset(const Layout& layout, uint32_t k, uint32_t& offset) {
  if (k < firstHeldOffset || k - firstHeldOffset >= heldOffsets) {
    const uint32_t wanted = std::min(HeldOffsets, layout.stripCount - k);
    SeekTo(layout.stripOffsets + 4 * k);
    const uint16_t got = ReadPictureBlock(offsetEntries.data(), static_cast<uint16_t>(4 * wanted));
    PictureFileStatus();  // short at the file's end
    firstHeldOffset = k;
    heldOffsets = got / 4u;
    if (heldOffsets == 0) return false;
  }
  offset = Number32(layout, offsetEntries.data() + 4 * (k - firstHeldOffset));
  return true;
}

int16_t DecodeStrips(const Layout& layout, RowOutput& output) {
  if (layout.stripCount == 1) {
    SeekTo(layout.stripOffsets);
    return DecodeStrip(layout, layout.height, output);
  }
  heldOffsets = 0;  // none of this file's yet
  for (uint32_t k = 0; k < layout.stripCount && !output.Complete(); ++k) {
    uint32_t offset;
    if (!StripOffset(layout, k, offset)) return PictureBadStructure;
    SeekTo(offset);
    const int16_t result = DecodeStrip(layout, layout.rowsPerStrip, output);
    if (result != PictureOk) return result;
  }
  return PictureOk;
}

bool Decodable(uint16_t compression) {
  return compression == NoCompression || compression == LzwCompression ||
         compression == PackBitsCompression;
}

}  // namespace

int16_t ReadHeader(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, HeaderWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  descriptor.fileSize = static_cast<uint32_t>(PictureFileSize());
  Layout layout;
  const int16_t result = ParseDirectory(layout);
  if (result == PictureOk) {
    descriptor.width = static_cast<uint16_t>(layout.width);
    descriptor.height = static_cast<uint16_t>(layout.height);
    descriptor.depth = layout.depth;
    descriptor.redFirst = layout.depth == 24;
    descriptor.backgroundIndex = 0;
    descriptor.dataSize = static_cast<uint32_t>(layout.rowBytes) * layout.height;
    if (layout.depth == 1) {
      SetBlackAndWhite(descriptor);
    } else if (layout.hasColorMap) {
      ReadColorMap(descriptor, layout);
    } else if (layout.depth <= 8) {
      MakeGreyPalette(descriptor, layout);
    }
    DescribeCompression(descriptor, layout.compression);
  }
  return result;
}

int16_t DecodeRows(PictureDescriptor& descriptor, const std::string& path) {
  const PictureFileGuard file(path, LargestPictureWindow, false);
  if (!file.Open()) return PictureOpenFailed;
  Layout layout;
  const int16_t result = ParseDirectory(layout);
  if (result != PictureOk) return result;
  if (!Decodable(layout.compression)) return PictureBadStructure;
  const ArenaBlock row(RowBufferBytes(PixelClassOf(layout.depth), static_cast<uint16_t>(layout.width)));
  if (row.Empty()) return PictureNoMemory;
  RowOutput output(descriptor, layout, row.Data());
  packedCount = 0;  // nothing read of this file yet
  return DecodeStrips(layout, output);
}

}  // namespace tiff
