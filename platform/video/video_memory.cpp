/*
 * Stores the planes and counts operations on them, not bytes: a fill of any length adds one, even
 * with an empty mask.
 */
#include "platform/video/video_memory.h"

#include <cstring>

namespace {

uint8_t planes[VideoPlaneCount][VideoPlaneBytes];
uint32_t changes = 0;

}  // namespace

const uint8_t* VideoPlane(int plane) { return planes[plane & 3]; }

void WritePlanes(uint16_t offset, uint8_t planeMask, const uint8_t values[VideoPlaneCount]) {
  for (int p = 0; p < VideoPlaneCount; ++p) {
    if (planeMask & (1 << p)) planes[p][offset] = values[p];
  }
  ++changes;
}

void FillPlanes(uint16_t offset, uint32_t count, uint8_t planeMask, const uint8_t values[VideoPlaneCount]) {
  // The part up to the plane's end goes first and the rest wraps to its start: offset FFF0 with
  // count 32 gives 16 and 16.
  const uint32_t first = count < VideoPlaneBytes - offset ? count : VideoPlaneBytes - offset;
  for (int p = 0; p < VideoPlaneCount; ++p) {
    if ((planeMask & (1 << p)) == 0) continue;
    std::memset(planes[p] + offset, values[p], first);
    if (count > first) std::memset(planes[p], values[p], count - first);
  }
  ++changes;
}

void ClearVideoMemory() {
  std::memset(planes, 0, sizeof planes);
  ++changes;
}

uint32_t VideoMemoryChanges() { return changes; }
