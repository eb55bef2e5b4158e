// Small picture files built in the tests of the GIF, BMP and TIFF readers and
// of the loader: numbers in either byte order, an LZW encoder, the code
// packers and GIF files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/pictures/picture_format.h"
#include "tests/test_support.h"

namespace fixtures {

inline std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
inline std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
inline std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

inline std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// How an LZW encoder deals with a full table.
enum class FullTable {
  KeepGoing,  // GIF: no more entries, 12-bit codes, no clear code
  SelfReset,  // TIFF: the table starts again when the decoder's next code would be 4095
};

// Codes of a plain LZW encoder: a clear code first, the end code last.
// rootBits is the GIF minimum code size, or 8 for TIFF.
inline std::vector<uint16_t> LzwCodes(const std::vector<uint8_t>& pixels, unsigned rootBits,
                                      FullTable full) {
  const uint16_t clear = static_cast<uint16_t>(1u << rootBits);
  std::vector<uint16_t> codes{clear};
  std::map<std::pair<uint16_t, uint8_t>, uint16_t> table;
  uint16_t nextCode = clear + 2;
  if (pixels.empty()) return {clear, static_cast<uint16_t>(clear + 1)};
  uint16_t w = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint8_t c = pixels[i];
    auto found = table.find({w, c});
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    codes.push_back(w);
    if (full == FullTable::SelfReset && nextCode == 4095) {
      table.clear();
      nextCode = clear + 2;
    } else if (nextCode < 4096) {
      table[{w, c}] = nextCode++;
    }
    w = c;
  }
  codes.push_back(w);
  codes.push_back(static_cast<uint16_t>(clear + 1));
  return codes;
}

// Packs GIF codes least significant bit first, with the code width the
// decoder uses for each, into sub-blocks of at most blockSize bytes and the
// closing empty sub-block.
inline std::string PackGifCodes(const std::vector<uint16_t>& codes, unsigned minimumCodeSize,
                                size_t blockSize = 255) {
  const uint16_t clear = static_cast<uint16_t>(1u << minimumCodeSize);
  std::vector<uint8_t> stream;
  uint32_t bits = 0, count = 0;
  unsigned width = minimumCodeSize + 1;
  uint16_t nextFree = clear + 2;
  bool first = true;
  for (uint16_t code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      stream.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
    if (code == clear) {
      width = minimumCodeSize + 1;
      nextFree = clear + 2;
      first = true;
      continue;
    }
    if (!first && nextFree < 4096) {
      ++nextFree;
      if (nextFree == (1u << width) && width < 12) ++width;
    }
    first = false;
  }
  if (count > 0) stream.push_back(static_cast<uint8_t>(bits));
  std::string out;
  for (size_t at = 0; at < stream.size(); at += blockSize) {
    const size_t length = std::min(blockSize, stream.size() - at);
    out += static_cast<char>(length);
    out.append(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
  }
  return out + '\0';
}

// Packs TIFF LZW codes most significant bit first with the decoder's code
// widths (one code early; back to 9 bits where the decoder starts again).
inline std::string PackTiffCodes(const std::vector<uint16_t>& codes) {
  std::string out;
  uint64_t bits = 0;
  unsigned count = 0, width = 9;
  uint16_t nextFree = 258;
  bool first = true;
  for (uint16_t code : codes) {
    bits = bits << width | code;
    count += width;
    while (count >= 8) {
      out += static_cast<char>(bits >> (count - 8));
      count -= 8;
    }
    if (code == 256) {
      width = 9;
      nextFree = 258;
      first = true;
      continue;
    }
    if (!first && ++nextFree == (1u << width) - 1) {
      if (width == 12) {
        width = 9;
        nextFree = 258;
        first = true;
        continue;
      }
      ++width;
    }
    first = false;
  }
  if (count > 0) out += static_cast<char>(bits << (8 - count));
  return out;
}

// One TIFF directory entry with its value field as stored.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  uint32_t count;
  uint32_t value;  // a SHORT value, a LONG value or an offset
};

// A TIFF file: header, the data blocks at the given offsets, and the first
// directory at directoryOffset.
inline std::string TiffFile(bool motorola, const std::vector<TiffEntry>& entries,
                            uint32_t directoryOffset, const std::string& data) {
  auto n16 = [&](uint32_t v) { return motorola ? Be16(v) : Le16(v); };
  auto n32 = [&](uint32_t v) { return motorola ? Be32(v) : Le32(v); };
  std::string file = motorola ? "MM" : "II";
  file += n16(42) + n32(directoryOffset) + data;
  if (file.size() < directoryOffset) file.resize(directoryOffset, '\0');
  file += n16(static_cast<uint32_t>(entries.size()));
  for (const TiffEntry& e : entries) {
    file += n16(e.tag) + n16(e.type) + n32(e.count);
    if (e.type == 3 && e.count <= 2) {
      file += n16(e.value) + n16(0);
    } else {
      file += n32(e.value);
    }
  }
  return file + n32(0);
}

// A numbers table as the file stores it (for StripOffsets, BitsPerSample, ColorMap).
inline std::string TiffNumbers(bool motorola, const std::vector<uint32_t>& values, bool longs) {
  std::string out;
  for (uint32_t v : values) out += longs ? (motorola ? Be32(v) : Le32(v)) : (motorola ? Be16(v) : Le16(v));
  return out;
}

// A colour table of 2^(bits) entries, entry i = (i, 255 - i, i / 2).
inline std::string ColourTable(unsigned bits) {
  std::string table;
  for (unsigned i = 0; i < (1u << bits); ++i) {
    table += static_cast<char>(i);
    table += static_cast<char>(255 - i);
    table += static_cast<char>(i / 2);
  }
  return table;
}

inline std::string Screen(uint16_t width, uint16_t height, uint8_t flags, uint8_t background = 0) {
  return "GIF89a" + Le16(width) + Le16(height) + static_cast<char>(flags) +
         static_cast<char>(background) + '\0';
}

// An image descriptor with its local table, the code size byte and the data.
inline std::string Image(uint16_t width, uint16_t height, uint8_t flags, const std::string& localTable,
                  uint8_t minimumCodeSize, const std::string& data) {
  return "," + Le16(0) + Le16(0) + Le16(width) + Le16(height) + static_cast<char>(flags) + localTable +
         static_cast<char>(minimumCodeSize) + data;
}

inline std::string EncodedImage(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                         uint8_t minimumCodeSize, uint8_t flags = 0, const std::string& localTable = {}) {
  return Image(width, height, flags, localTable, minimumCodeSize,
               PackGifCodes(LzwCodes(pixels, minimumCodeSize, FullTable::KeepGoing), minimumCodeSize));
}

// The interlace bit of an image descriptor's flags.
constexpr uint8_t InterlacedFlag = 0x40;

// A GIF with a global table of 2^bits colours and one image of the pixels,
// given in the order the file stores them.
inline std::string SimpleGif(uint16_t width, uint16_t height, unsigned bits, const std::vector<uint8_t>& pixels,
                             uint8_t imageFlags = 0) {
  const uint8_t codeSize = static_cast<uint8_t>(std::max(2u, bits));
  return Screen(width, height, static_cast<uint8_t>(0x80 | (bits - 1))) + ColourTable(bits) +
         EncodedImage(width, height, pixels, codeSize, imageFlags) + ";";
}

// Rows given top to bottom in the order an interlaced GIF stores them.
inline std::vector<uint8_t> InterlacedOrder(const std::vector<uint8_t>& pixels, uint16_t width, uint16_t height) {
  std::vector<uint8_t> stored;
  const uint16_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (uint32_t row = starts[pass]; row < height; row += steps[pass]) {
      stored.insert(stored.end(), pixels.begin() + row * width, pixels.begin() + (row + 1) * width);
    }
  }
  return stored;
}



// Rows handed to the row sink, with the bytes a row of the picture holds.
struct SinkRecord {
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint16_t> numbers;
  size_t rowBytes = 0;
};

inline SinkRecord& Sink() {
  static SinkRecord record;
  return record;
}

inline void RecordRow(const uint8_t* row, uint16_t number) {
  Sink().rows.emplace_back(row, row + Sink().rowBytes);
  Sink().numbers.push_back(number);
}

// A DOS drive C: on a scratch folder and a fresh memory arena for each test.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    DosChangeDirectory("C:\\");
    StartMemory(500000);
    freeAtStart = FreeMemory();
    Sink() = SinkRecord();
  }

  void TearDown() override {
    EXPECT_EQ(FreeMemory(), freeAtStart) << "the reader kept memory";
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // Writes the file as C:\NAME and returns its DOS path.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteHostFile(scratch.File(name), bytes);
    return "C:\\" + name;
  }

  // Header read, then a decode into the recording sink with the row bytes of
  // the depth the header read gave.
  int16_t Decode(const PictureReader& reader, const std::string& path, PictureDescriptor& descriptor) {
    Sink() = SinkRecord();
    Sink().rowBytes = DecodedRowBytes(PixelClassOf(descriptor.depth), descriptor.width);
    descriptor.rowSink = RecordRow;
    return reader.DecodeRows(descriptor, path);
  }

  ScratchFolder scratch;
  uint32_t freeAtStart = 0;
};

}  // namespace fixtures
