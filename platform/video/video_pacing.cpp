#include "platform/video/video_pacing.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

// The bytes of the current second at the rate, and the time they have taken;
// each byte takes its exact share, so that no rounding adds up.
struct Schedule {
  uint32_t rate = 0;
  uint64_t bytes = 0;
  uint64_t spentNs = 0;
};

Schedule schedule;

}  // namespace

void StartVideoPacing() { schedule = Schedule{}; }

void PaceVideoWrites(uint32_t bytes) {
  const uint32_t rate = Machine().videoRate;
  if (rate == 0) {
    NoteWork();
    return;
  }
  if (schedule.rate != rate) schedule = Schedule{rate, 0, 0};
  schedule.bytes += bytes;
  const uint64_t dueNs = schedule.bytes * 1000000000 / rate;
  SpendNs(dueNs - schedule.spentNs);
  schedule.spentNs = dueNs;
  // A new second starts the count again, so that the figures stay small.
  const uint64_t seconds = schedule.bytes / rate;
  schedule.bytes -= seconds * rate;
  schedule.spentNs -= seconds * 1000000000;
}
