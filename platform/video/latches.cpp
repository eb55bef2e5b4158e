/*
 * Keeps one byte per plane, all copied from the same offset, until the next load or reset.
 */
#include "platform/video/latches.h"

#include "platform/video/video_memory.h"

namespace {

uint8_t latch[VideoPlaneCount];

}  // namespace

void ResetLatches() {
  for (uint8_t& value : latch) value = 0;
}

void LoadLatches(uint16_t offset) {
  for (int p = 0; p < VideoPlaneCount; ++p) latch[p] = VideoPlane(p)[offset];
}

const uint8_t* Latches() { return latch; }
