#include "platform/dos/dos_clock.h"

#include <cstdio>
#include <ctime>

#include "platform/dos/machine_config.h"

namespace {

constexpr int64_t HundredthsPerDay = 8640000;
// The timer chip counts at 1193180 Hz and interrupts every 65536 counts.
constexpr int64_t TimerHz = 1193180;
constexpr int64_t TimerDivisor = 65536;
// In real mode long waits service the machine at least this often.
constexpr int64_t ServiceIntervalUs = 5000;

struct Clock {
  bool virtualTime = false;
  uint64_t virtualMs = 0;        // virtual: emulated ms since start
  int64_t startMonotonicUs = 0;  // real: host monotonic time at start
  int64_t startHundredths = 0;   // start as local hundredths since 1970-01-01
  int64_t pauseLatenessUs = 0;   // how late the last pause ended, in us
  int64_t pauseEndUs = 0;        // when it ended
  int64_t lastPollUs = -1;       // real: time of the previous poll
};

Clock timer;
void (*clockService)() = nullptr;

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

int64_t NowUs() {
  if (timer.virtualTime) return static_cast<int64_t>(timer.virtualMs) * 1000;
  return HostMonotonicUs() - timer.startMonotonicUs;
}

void SleepUs(int64_t us) {
  timespec pause{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

void WaitUntilUs(int64_t target) {
  if (timer.virtualTime) {
    if (target > NowUs()) timer.virtualMs = static_cast<uint64_t>((target + 999) / 1000);
    ServiceMachine();
    return;
  }
  for (;;) {
    ServiceMachine();
    int64_t left = target - NowUs();
    if (left <= 0) return;
    SleepUs(left < ServiceIntervalUs ? left : ServiceIntervalUs);
  }
}

}  // namespace

int64_t HostMonotonicUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void SetClockService(void (*service)()) { clockService = service; }

void StartClock() {
  timer = Clock{};
  timer.virtualTime = Machine().clock == ClockKind::Virtual;
  timer.startMonotonicUs = HostMonotonicUs();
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
  int64_t ticks = NowUs() / 1000 * TimerHz / (TimerDivisor * 1000);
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

uint64_t EmulatedMs() { return static_cast<uint64_t>(NowUs() / 1000); }

void WaitUntilMs(uint64_t ms) { WaitUntilUs(static_cast<int64_t>(ms) * 1000); }

// Each pause ends at its own deadline. In a run of pauses (one following the
// last within a few ms) how late the last one ended (the host sleeping past
// its deadline, a frame presented meanwhile) is taken off the next, so the
// run lasts the sum of its pauses; time the program spends working between
// them still adds. A long stall is not made up for.
void PauseMs(uint32_t ms) {
  constexpr int64_t RunGapUs = 5000;
  constexpr int64_t LargestCatchUpUs = 50000;
  int64_t now = NowUs();
  int64_t lateness = now - timer.pauseEndUs > RunGapUs ? 0 : timer.pauseLatenessUs;
  if (lateness > LargestCatchUpUs) lateness = LargestCatchUpUs;
  int64_t deadline = now - lateness + int64_t{ms} * 1000;
  WaitUntilUs(deadline);
  timer.pauseEndUs = NowUs();
  timer.pauseLatenessUs = timer.pauseEndUs - deadline;
}

void NotePoll() {
  if (timer.virtualTime) {
    ++timer.virtualMs;
  } else {
    // A program that does nothing but poll is waiting; give the host CPU a
    // rest between polls that come faster than one a millisecond.
    int64_t now = NowUs();
    if (timer.lastPollUs >= 0 && now - timer.lastPollUs < 1000) SleepUs(500);
    timer.lastPollUs = NowUs();
  }
  ServiceMachine();
}
