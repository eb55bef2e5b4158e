// Small 2-bit icons read from an icon file through a cache of images, drawn
// centred on a point in the four user-interface colours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/memory_arena.h"

// Icon pixel values 0 to 3 in the colour roles: frame, shadow, face, light.
extern uint8_t IconColours[4];

// The image buffer an icon is converted into: 4 + 4 * ceil(width / 8) *
// height bytes must fit.
inline constexpr uint16_t IconImageBufferBytes = 500;

// An icon file: byte 0 the icon count, then one record of the same size for
// each icon: byte 0 width - 1, byte 1 height - 1, then the rows, ceil(width /
// 4) bytes each, four 2-bit pixels a byte, the leftmost in the top two bits.
struct IconCacheNode {
  uint8_t number = 0;  // 0: holds no icon yet
  ArenaBlock data;     // one record
  std::unique_ptr<IconCacheNode> next;
};

struct IconSet {
  std::unique_ptr<IconCacheNode> cache;  // the first node is the one reused
  uint8_t count = 0;
  uint16_t width = 0, height = 0;
  uint16_t recordSize = 0;
  std::string path;  // DOS path of the icon file
};

// Results of OpenIconSet.
enum IconResult : uint8_t {
  IconOk = 0,
  IconNoMemory = 1,
  IconFileError = 2,    // could not be opened or read
  IconFileInvalid = 3,  // no icons, or icons too large for the image buffer
};

// Start-up step: the icon colours from the colour roles, no image buffer.
void StartIcons();

// Opens the icon file at dosPath: the count and the size of the first icon
// give the set's count, size and record size; cacheNodes (at least 1) nodes
// are made, holding icons 1, 2, ... as far as there are icons.
uint8_t OpenIconSet(IconSet& set, const std::string& dosPath, uint8_t cacheNodes);
// Gives back the set's nodes and their records.
void CloseIconSet(IconSet& set);

// Draws icon number (1 to the count; others draw nothing) of the set centred
// on (x, y), relative to the viewport, in copy mode. An icon not in the cache
// is read into the first node.
void DrawIcon(int16_t x, int16_t y, uint8_t number, IconSet& set);
// Gives back the icon image buffer (LeaveGraphics calls it).
void ReleaseIconBuffer();
