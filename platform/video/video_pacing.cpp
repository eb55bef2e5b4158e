#include "platform/video/video_pacing.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

struct Schedule {
  uint32_t rate = 0;       // bytes a second the schedule was made for
  uint64_t startMs = 0;    // when its first byte was written
  uint64_t bytes = 0;      // bytes written since
  uint64_t checkedMs = 0;  // the due time last compared with the clock
};

Schedule schedule;

}  // namespace

void StartVideoPacing() { schedule = Schedule{}; }

void PaceVideoWrite() {
  const uint32_t rate = Machine().videoRate;
  if (rate == 0) return;
  if (schedule.bytes == 0 || schedule.rate != rate) {
    schedule = Schedule{rate, EmulatedMs(), 0, 0};
  }
  ++schedule.bytes;
  uint64_t dueMs = schedule.startMs + schedule.bytes * 1000 / rate;
  if (dueMs == schedule.checkedMs) return;  // the clock is looked at once a ms of writing
  schedule.checkedMs = dueMs;
  const uint64_t now = EmulatedMs();
  if (now > dueMs) {
    // Behind the schedule: the program did other work in between, and time
    // spent elsewhere is no credit for the writes that follow. A new
    // schedule starts with this byte.
    schedule.startMs = now;
    schedule.bytes = 1;
    dueMs = now + 1000 / rate;
    schedule.checkedMs = dueMs;
  }
  if (dueMs > now) WaitUntilMs(dueMs);
}
