#include "platform/video/input_status.h"

#include "platform/dos/dos_clock.h"

namespace {

// Times in units of 1/60 us, so that a frame is exactly 1000000 units.
constexpr uint64_t UnitsPerUs = 60;
constexpr uint64_t FrameUnits = 1000000;
constexpr uint64_t RetraceUnits = RetraceUs * 60;

}  // namespace

bool InRetraceAt(uint64_t ms) { return InRetraceAtUs(ms * 1000); }

uint64_t NextRetraceChangeMs(uint64_t ms) {
  // The retrace is longer than 1 ms, so the first whole ms after its start
  // still lies inside it.
  return (NextRetraceChangeUs(ms * 1000) + 999) / 1000;
}

bool InRetraceAtUs(uint64_t us) { return us * UnitsPerUs % FrameUnits < RetraceUnits; }

uint64_t NextRetraceChangeUs(uint64_t us) {
  const uint64_t now = us * UnitsPerUs;
  const uint64_t frameStart = now - now % FrameUnits;
  const uint64_t change = frameStart + (InRetraceAtUs(us) ? RetraceUnits : FrameUnits);
  return (change + UnitsPerUs - 1) / UnitsPerUs;
}

uint8_t ReadInputStatus() {
  NotePoll(NextRetraceChangeUs(EmulatedUs()));
  return InRetraceAtUs(EmulatedUs()) ? InputStatusRetrace | InputStatusDisplayDisabled : 0;
}
