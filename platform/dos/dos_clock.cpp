#include "platform/dos/dos_clock.h"

#include <cstdio>
#include <ctime>

#include "platform/dos/machine_config.h"

namespace {

constexpr int64_t HundredthsPerDay = 8640000;
// The timer chip counts at 1193180 Hz and interrupts every 65536 counts.
constexpr int64_t TimerHz = 1193180;
constexpr int64_t TimerDivisor = 65536;
constexpr int64_t NsPerMs = 1000000;
// In real mode long waits service the machine at least this often.
constexpr int64_t ServiceIntervalNs = 5000000;
// Spent time goes onto the clock, and the machine is serviced, at least
// once in this much of it.
constexpr int64_t SettleNs = 1000000;
// Real clock: the program may run this far ahead of the host's time before
// it is held back ...
constexpr int64_t LargestLeadNs = 1000000;
// ... and the clock may lag behind the host by this much: the host's own work
// between the program's waits (emulating, presenting a frame, sleeping past
// a deadline) is taken off the next wait, so that a run of pauses and writes
// lasts what they take on the hardware; a longer stall is not made up for.
constexpr int64_t LargestLagNs = 20000000;
// This many polls in a row with nothing else between them make a busy wait.
constexpr int IdlePolls = 16;
// A busy wait moves on by at most this much at once: with the real clock a
// key from the host can come at any moment.
constexpr int64_t LongestIdleStepNs = 1000000000;
constexpr int64_t LongestRealIdleStepNs = 1000000;
// Work that polls between its steps does not stall the clock: after this many
// polls without the clock moving, the program counts as waiting.
constexpr int64_t StalledPolls = 100000;

struct Clock {
  bool virtualTime = false;
  int64_t nowNs = 0;             // emulated time since start
  int64_t pendingNs = 0;         // spent, not yet on the clock
  int64_t sleepTargetNs = -1;    // real: the end of the sleep under way, -1 none
  int64_t startMonotonicNs = 0;  // real: host monotonic time at start
  int64_t startHundredths = 0;   // start as local hundredths since 1970-01-01
  int idlePolls = 0;             // polls since the last work or busy-wait step
  int64_t idleUntilNs = 0;       // the earliest change those polls can see
  bool screenWork = true;        // work since the last busy-wait step
  int64_t stalledPolls = 0;      // polls since the clock last moved
  int64_t stalledAtNs = -1;
  int holding = 0;  // pauses and waits until a time under way (they may nest through the service)
};

Clock timer;
void (*clockService)() = nullptr;
uint64_t (*inputHorizon)() = nullptr;

void ServiceMachine() {
  if (clockService) clockService();
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  *month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// Hundredths of a second since 1970-01-01 of the local calendar, now.
int64_t HostLocalHundredths() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return (days * 86400 + (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + now.tv_nsec / 10000000;
}

int64_t HostNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec - timer.startMonotonicNs;
}

void SleepNs(int64_t ns) {
  timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  nanosleep(&pause, nullptr);
}

// Real clock: the emulated time follows the host's, no further behind than
// the largest lag; during a sleep it follows the host up to the sleep's end.
void FollowHost() {
  int64_t host = HostNs();
  int64_t earliest = host - LargestLagNs;
  if (timer.sleepTargetNs >= 0) earliest = host < timer.sleepTargetNs ? host : timer.sleepTargetNs;
  if (timer.nowNs < earliest) timer.nowNs = earliest;
}

// Real clock: the program sleeps until the host's time reaches the emulated
// time target, serving the machine meanwhile; the clock runs with the host up
// to target and stays there. A target already past costs no sleep.
void SleepUntil(int64_t target) {
  if (target <= HostNs()) {
    if (timer.nowNs < target) timer.nowNs = target;
    ServiceMachine();
    return;
  }
  timer.sleepTargetNs = target;
  for (;;) {
    FollowHost();
    ServiceMachine();
    int64_t left = target - HostNs();
    if (left <= 0) {
      timer.sleepTargetNs = -1;
      if (timer.nowNs < target) timer.nowNs = target;
      return;
    }
    SleepNs(left < ServiceIntervalNs ? left : ServiceIntervalNs);
  }
}

// Puts the spent time onto the clock; the real clock holds the program back
// when that takes it too far ahead of the host.
void Settle() {
  if (timer.pendingNs == 0) return;
  int64_t spent = timer.pendingNs;
  timer.pendingNs = 0;
  if (timer.virtualTime) {
    timer.nowNs += spent;
    return;
  }
  FollowHost();
  int64_t target = timer.nowNs + spent;
  if (target - HostNs() > LargestLeadNs) {
    SleepUntil(target);
  } else {
    timer.nowNs = target;
  }
}

int64_t NowNs() {
  Settle();
  if (!timer.virtualTime) FollowHost();
  return timer.nowNs;
}

void WaitUntilNs(int64_t target) {
  Settle();
  if (timer.virtualTime) {
    if (target > timer.nowNs) timer.nowNs = target;
    ServiceMachine();
    return;
  }
  FollowHost();
  SleepUntil(target);
}

// The start of the first frame of 1/60 s after ns.
int64_t NextFrameNs(int64_t ns) {
  int64_t frame = ns * 60 / 1000000000 + 1;
  return (frame * 1000000000 + 59) / 60;
}

// The first whole ms at which the timer has counted tick number tick.
int64_t TickSeenMs(int64_t tick) {
  int64_t counts = tick * TimerDivisor;
  return counts / TimerHz * 1000 + (counts % TimerHz * 1000 + TimerHz - 1) / TimerHz;
}

}  // namespace

int64_t HostMonotonicUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void SetClockService(void (*service)()) { clockService = service; }

void SetInputHorizon(uint64_t (*nextInputMs)()) { inputHorizon = nextInputMs; }

void StartClock() {
  timer = Clock{};
  timer.virtualTime = Machine().clock == ClockKind::Virtual;
  timer.startMonotonicNs = HostNs();
  if (!timer.virtualTime) {
    timer.startHundredths = HostLocalHundredths();
    return;
  }
  int year = 1994, month = 5, day = 15, hour = 10, minute = 0, second = 0;
  std::sscanf(Machine().virtualStart.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute,
              &second);
  timer.startHundredths = (DaysFromCivil(year, month, day) * 86400 + (hour * 60 + minute) * 60 + second) * 100;
}

DosDateTime GetDosDateTime() {
  // The timer ticks from the start on; the time DOS reports is the time of
  // the last tick, so it moves in steps of about 55 ms (5 or 6 hundredths).
  int64_t ticks = NowNs() / NsPerMs * TimerHz / (TimerDivisor * 1000);
  NotePoll(static_cast<uint64_t>(TickSeenMs(ticks + 1)) * 1000);
  ticks = NowNs() / NsPerMs * TimerHz / (TimerDivisor * 1000);
  int64_t moment = timer.startHundredths + ticks * TimerDivisor * 100 / TimerHz;
  int64_t days = moment / HundredthsPerDay;
  int64_t ofDay = moment % HundredthsPerDay;
  DosDateTime result;
  int year, month, day;
  CivilFromDays(days, &year, &month, &day);
  result.year = static_cast<uint16_t>(year);
  result.month = static_cast<uint8_t>(month);
  result.day = static_cast<uint8_t>(day);
  result.dayOfWeek = static_cast<uint8_t>((days + 4) % 7);  // 1970-01-01 was a Thursday
  result.hour = static_cast<uint8_t>(ofDay / 360000);
  result.minute = static_cast<uint8_t>(ofDay / 6000 % 60);
  result.second = static_cast<uint8_t>(ofDay / 100 % 60);
  result.hundredths = static_cast<uint8_t>(ofDay % 100);
  return result;
}

uint64_t EmulatedMs() { return static_cast<uint64_t>(NowNs() / NsPerMs); }

uint64_t EmulatedUs() { return static_cast<uint64_t>(NowNs() / 1000); }

void WaitUntilMs(uint64_t ms) {
  ++timer.holding;
  WaitUntilNs(static_cast<int64_t>(ms) * NsPerMs);
  --timer.holding;
}

bool ClockHolding() { return timer.holding > 0; }

// Each pause ends at its own deadline, counted from the end of the work spent
// before it; with the real clock the host's lateness and work are taken off
// the next wait, so a run of pauses lasts the sum of its pauses.
void PauseMs(uint32_t ms) {
  timer.idlePolls = 0;
  ++timer.holding;
  WaitUntilNs(NowNs() + int64_t{ms} * NsPerMs);
  --timer.holding;
}

void SpendNs(uint64_t ns) {
  timer.pendingNs += static_cast<int64_t>(ns);
  timer.idlePolls = 0;
  timer.screenWork = true;
  if (timer.pendingNs >= SettleNs) {
    Settle();
    ServiceMachine();
  }
}

void NoteWork() {
  timer.idlePolls = 0;
  timer.screenWork = true;
}

void NotePoll(uint64_t changeUs) {
  const int64_t now = NowNs();
  if (now != timer.stalledAtNs) {
    timer.stalledAtNs = now;
    timer.stalledPolls = 0;
  }
  const int64_t change = changeUs == NoChange ? INT64_MAX : static_cast<int64_t>(changeUs) * 1000;
  if (timer.idlePolls == 0 || change < timer.idleUntilNs) timer.idleUntilNs = change;
  if (++timer.idlePolls < IdlePolls && ++timer.stalledPolls < StalledPolls) {
    ServiceMachine();
    return;
  }
  // The program does nothing but wait: on to the first moment at which
  // something it looks at can be different.
  int64_t until = timer.idleUntilNs;
  if (inputHorizon != nullptr) {
    uint64_t inputMs = inputHorizon();
    if (inputMs != NoInputDue && static_cast<int64_t>(inputMs) * NsPerMs < until)
      until = static_cast<int64_t>(inputMs) * NsPerMs;
  }
  // A change of the screen is shown at the next frame.
  if (timer.screenWork && NextFrameNs(now) < until) until = NextFrameNs(now);
  const int64_t longest = timer.virtualTime ? LongestIdleStepNs : LongestRealIdleStepNs;
  if (until > now + longest) until = now + longest;
  if (until <= now) until = now + 1000;  // a busy loop always takes some time
  timer.idlePolls = 0;
  timer.stalledPolls = 0;
  timer.screenWork = false;
  WaitUntilNs(until);
}
