// The clock of the emulated PC: DOS date and time in 18.2 Hz timer ticks,
// emulated time, the time the CPU spends on slow work, pauses kept on a
// schedule, and busy waits. MRQ_CLOCK=virtual advances time only by what the
// program spends or waits.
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

// When the machine next has input for the program by itself (a scripted
// event), in emulated ms, or NoInputDue; none set means none is due. A busy
// wait never runs past it.
constexpr uint64_t NoInputDue = UINT64_MAX;
void SetInputHorizon(uint64_t (*nextInputMs)());

// The host's monotonic clock in microseconds, for host-side timeouts that
// must not follow the emulated clock.
int64_t HostMonotonicUs();

// Date and time as DOS gives them: the time advances in timer ticks. Reading
// it is a poll: a program that does nothing but read the time is waiting
// for the next tick.
DosDateTime GetDosDateTime();

// Emulated time since start.
uint64_t EmulatedMs();
uint64_t EmulatedUs();

// Waits until the emulated time is at least ms (virtual: jumps there).
// Keeps the display and the scripted input running meanwhile.
void WaitUntilMs(uint64_t ms);

// A pause of ms milliseconds on a schedule: each pause ends at its own deadline,
// so n pauses of 1 ms take n ms in all. The pause starts when the work spent
// before it is done.
void PauseMs(uint32_t ms);
// True while a pause or a wait until a time is under way: the program holds
// what it has drawn on purpose.
bool ClockHolding();

// The CPU spends ns on work that is slow on the hardware (a write to video
// memory at its rate): the emulated time moves on by as much. With the real
// clock the program is held back when it runs more than a ms ahead.
void SpendNs(uint64_t ns);

// Work that takes no time of its own (a register or memory access of the
// adapter): a program that does it is not just waiting.
void NoteWork();

// A poll of something the program may loop on while it waits: the keyboard,
// the mouse, the clock, the retrace bit. A poll costs nothing; a program that
// polls again and again with nothing else in between is waiting, and then the
// clock moves on to when something can change: changeUs, the first emulated
// time at which the polled answer changes by itself (NoChange when only input
// changes it), the next scripted input, and at most a frame after the screen
// last changed. With the real clock the program sleeps until then.
constexpr uint64_t NoChange = UINT64_MAX;
void NotePoll(uint64_t changeUs = NoChange);
