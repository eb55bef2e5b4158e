#include "player/pictures/lzw_strings.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t LargestHeldBytes = 4u << 20;
// Room behind the held bytes for the copies in steps of 8.
constexpr uint32_t CopySlack = 8;

std::vector<uint8_t> heldBytes;  // kept between decodes: its pages stay mapped

}  // namespace

LzwStrings::LzwStrings(uint8_t* tables, uint16_t roots, uint64_t wholeBytes, uint16_t rowBytes)
    : prefix_(reinterpret_cast<uint16_t*>(tables)), last_(tables + 2 * LzwTableEntries),
      first_(tables + 3 * LzwTableEntries), roots_(roots), rowBytes_(rowBytes) {
  for (uint16_t c = 0; c < roots; ++c) {
    last_[c] = first_[c] = static_cast<uint8_t>(c);
    length_[c] = 1;
  }
  const uint64_t held = std::min<uint64_t>(wholeBytes, LargestHeldBytes);
  capacity_ = static_cast<uint32_t>(std::max<uint64_t>(held, static_cast<uint64_t>(rowBytes) + LzwTableEntries));
  if (heldBytes.size() < capacity_ + CopySlack) heldBytes.resize(capacity_ + CopySlack);
  held_ = heldBytes.data();
}
