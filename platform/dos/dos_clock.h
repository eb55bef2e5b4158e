// The clock of the emulated PC: DOS date and time in 18.2 Hz timer ticks,
// emulated milliseconds, and pauses kept on a schedule. MRQ_CLOCK=virtual
// advances time only when the program waits.
#pragma once

#include <cstdint>

struct DosDateTime {
  uint16_t year;
  uint8_t month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  uint8_t hour, minute, second, hundredths;
};

// Start-up step from the machine settings.
void StartClock();

// The machine's service step (display, window input, script), run by every
// wait, pause and poll; set once by the machine's start-up, none before.
void SetClockService(void (*service)());

// The host's monotonic clock in microseconds, for host-side timeouts that
// must not follow the emulated clock.
int64_t HostMonotonicUs();

// Date and time as DOS gives them: the time advances in timer ticks.
DosDateTime GetDosDateTime();

// Milliseconds of emulated time since start.
uint64_t EmulatedMs();

// Waits until the emulated time is at least ms (virtual: jumps there).
// Keeps the display and the scripted input running meanwhile.
void WaitUntilMs(uint64_t ms);

// A pause of ms milliseconds on a schedule: each pause ends at its own deadline,
// so n pauses of 1 ms take n ms in all.
void PauseMs(uint32_t ms);

// Called by every keyboard or mouse poll: with the virtual clock 1 ms passes.
void NotePoll();
