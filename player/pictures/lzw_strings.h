// The strings of an LZW decoder (the GIF reader's): the table of codes and the
// decoded bytes, held on the host side so that a string is copied from where
// it was written before instead of being rebuilt from the table.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint16_t LzwTableEntries = 4096;
// The arena block the table takes: prefix codes, last and first bytes.
constexpr uint32_t LzwTableBytes = 4 * LzwTableEntries;

// Decoded bytes come out in order and are taken as rows of rowBytes. Up to
// 4 MiB are held (at least a row and the longest string): past that the
// bytes of the rows taken make room, and a string that lay in them is
// rebuilt from the table.
class LzwStrings {
 public:
  // tables: a block of LzwTableBytes; the codes below roots are single bytes.
  LzwStrings(uint8_t* tables, uint16_t roots, uint64_t wholeBytes, uint16_t rowBytes);
  LzwStrings(const LzwStrings&) = delete;
  LzwStrings& operator=(const LzwStrings&) = delete;

  // The next complete row, or nullptr; valid until the next write.
  const uint8_t* TakeRow() {
    if (position_ - rowStart_ < rowBytes_) return nullptr;
    const uint8_t* row = held_ + rowStart_;
    rowStart_ += rowBytes_;
    return row;
  }

  // Writes the string of a single byte or of a table entry.
  void Write(uint16_t code) {
    const uint16_t length = length_[code];
    CopyString(code, length, length);
    Wrote(length, first_[code]);
  }

  // Writes the string of the code that is not in the table yet: the
  // previous code's string and its first byte.
  void WritePreviousAndItsFirst(uint16_t previous) {
    const uint16_t length = length_[previous];
    const uint8_t first = first_[previous];
    CopyString(previous, length, length + 1u)[length] = first;
    Wrote(length + 1u, first);
  }

  // The entry for the previous code's string followed by the first byte of
  // the string written last. It lies whole where the previous string was
  // written.
  void Add(uint16_t entry, uint16_t previous) {
    prefix_[entry] = previous;
    last_[entry] = lastFirst_;
    first_[entry] = first_[previous];
    length_[entry] = static_cast<uint16_t>(length_[previous] + 1);
    start_[entry] = previousStart_;
  }

 private:
  // An entry whose string is held no more.
  static constexpr uint32_t NotHeld = UINT32_MAX;

  // Moves the row being built to the front; the rows taken before it are
  // dropped, and so are the strings that lay in them. Inline, like the rest:
  // a call that takes the object would keep its members out of registers.
  void MakeRoom() {
    const uint32_t dropped = rowStart_;
    std::memmove(held_, held_ + dropped, position_ - dropped);
    auto moved = [dropped](uint32_t start) { return start != NotHeld && start >= dropped ? start - dropped : NotHeld; };
    for (uint32_t& start : start_) start = moved(start);
    lastStart_ = moved(lastStart_);
    previousStart_ = moved(previousStart_);
    position_ -= dropped;
    rowStart_ = 0;
  }

  // Writes the code's string of length bytes, with room for room bytes,
  // and returns where it starts. What it needs is read before the first
  // byte is stored: a byte store could touch any member, which the
  // compiler would then read again.
  uint8_t* CopyString(uint16_t code, uint16_t length, uint32_t room) {
    if (position_ + room > capacity_) MakeRoom();
    uint8_t* const out = held_ + position_;
    const uint16_t roots = roots_;
    if (code < roots) {
      *out = static_cast<uint8_t>(code);
    } else if (start_[code] != NotHeld) {
      // 8 bytes at a time: the string ends at or before out, and the bytes
      // written past its length are overwritten by the next strings.
      const uint8_t* const from = held_ + start_[code];
      for (uint16_t i = 0; i < length; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, from + i, 8);
        std::memcpy(out + i, &eight, 8);
      }
    } else {
      // From the table, from the string's end backwards.
      const uint16_t* const prefix = prefix_;
      const uint8_t* const last = last_;
      uint8_t* p = out + length - 1;
      while (code >= roots) {
        *p-- = last[code];
        code = prefix[code];
      }
      *p = static_cast<uint8_t>(code);
    }
    return out;
  }

  void Wrote(uint32_t length, uint8_t first) {
    previousStart_ = lastStart_;
    lastStart_ = position_;
    lastFirst_ = first;
    position_ += length;
  }

  uint16_t* prefix_;
  uint8_t* last_;
  uint8_t* first_;
  uint16_t length_[LzwTableEntries];
  uint32_t start_[LzwTableEntries];  // where each entry's string lies in held_
  uint16_t roots_;
  uint16_t rowBytes_;
  uint8_t* held_ = nullptr;
  uint32_t capacity_ = 0;
  // Offsets in held_: the bytes written, the row being built, the string
  // written last and the one before it.
  uint32_t position_ = 0;
  uint32_t rowStart_ = 0;
  uint32_t lastStart_ = 0;
  uint32_t previousStart_ = 0;
  uint8_t lastFirst_ = 0;
};
