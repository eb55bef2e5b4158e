#include "platform/video/input_status.h"

#include "platform/dos/dos_clock.h"

namespace {

// Times in units of 1/60 us, so that a frame is exactly 1000000 units.
constexpr uint64_t UnitsPerMs = 60000;
constexpr uint64_t FrameUnits = 1000000;
constexpr uint64_t RetraceUnits = RetraceUs * 60;

}  // namespace

bool InRetraceAt(uint64_t ms) { return ms * UnitsPerMs % FrameUnits < RetraceUnits; }

uint64_t NextRetraceChangeMs(uint64_t ms) {
  const uint64_t now = ms * UnitsPerMs;
  const uint64_t frameStart = now - now % FrameUnits;
  const uint64_t change = frameStart + (InRetraceAt(ms) ? RetraceUnits : FrameUnits);
  // The retrace is longer than 1 ms, so the first whole ms after its start
  // still lies inside it.
  return (change + UnitsPerMs - 1) / UnitsPerMs;
}

uint8_t ReadInputStatus() {
  WaitUntilMs(NextRetraceChangeMs(EmulatedMs()));
  return InRetraceAt(EmulatedMs()) ? InputStatusRetrace | InputStatusDisplayDisabled : 0;
}
