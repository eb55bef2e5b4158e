#include "platform/dos/dos_clock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/dos/machine_config.h"

namespace {

class DosClock : public testing::Test {
 protected:
  void StartVirtual(const std::string& start = "1994-05-15T10:00:00") {
    MutableMachine().clock = ClockKind::Virtual;
    MutableMachine().virtualStart = start;
    StartClock();
  }
  void TearDown() override {
    MutableMachine().clock = ClockKind::Real;
    MutableMachine().virtualStart = "1994-05-15T10:00:00";
    StartClock();
  }
};

std::string Text(const DosDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u/%u %02u:%02u:%02u.%02u", t.year, t.month, t.day, t.dayOfWeek,
                t.hour, t.minute, t.second, t.hundredths);
  return text;
}

TEST_F(DosClock, VirtualClockStartsAtItsDateAndTime) {
  StartVirtual();
  EXPECT_EQ(EmulatedMs(), 0u);
  EXPECT_EQ(Text(GetDosDateTime()), "1994-05-15/0 10:00:00.00");  // a Sunday
  StartVirtual("2099-12-31T23:59:59");
  EXPECT_EQ(Text(GetDosDateTime()), "2099-12-31/4 23:59:59.00");
}

TEST_F(DosClock, TimeMovesInTimerTicks) {
  const struct {
    uint32_t ms;
    const char* time;
  } cases[] = {
      {0, "10:00:00.00"},   {54, "10:00:00.00"},  {55, "10:00:00.05"},  {109, "10:00:00.05"},
      {110, "10:00:00.10"}, {1000, "10:00:00.98"}, {1043, "10:00:00.98"}, {1044, "10:00:01.04"},
      {3600000, "10:59:59.98"}, {3600060, "11:00:00.03"},
  };
  for (const auto& c : cases) {
    StartVirtual();
    PauseMs(c.ms);
    std::string text = Text(GetDosDateTime());
    EXPECT_EQ(text.substr(text.size() - 11), c.time) << c.ms << " ms";
  }
}

TEST_F(DosClock, ABusyLoopOnTheTimeSeesEveryTickWhenItComes) {
  // A program that does nothing but read the time waits for the next tick:
  // each change is seen at the first whole ms of its tick, no later.
  StartVirtual();
  std::set<int> steps;
  int distinct = 0;
  int previous = 0;
  for (;;) {
    DosDateTime t = GetDosDateTime();
    if (EmulatedMs() >= 10000) break;
    int hundredths = (t.minute * 60 + t.second) * 100 + t.hundredths;
    if (hundredths != previous) {
      steps.insert(hundredths - previous);
      ++distinct;
      previous = hundredths;
      const uint64_t tickMs = (uint64_t{static_cast<unsigned>(distinct)} * 65536 * 1000 + 1193179) / 1193180;
      ASSERT_EQ(EmulatedMs(), tickMs) << "tick " << distinct;
    }
  }
  EXPECT_EQ(steps, (std::set<int>{5, 6}));
  EXPECT_EQ(distinct, 182);  // 18.2 ticks a second
}

TEST_F(DosClock, DateRollsOverAtMidnight) {
  // 1100 ms hold 20 whole ticks, 1.0985 s.
  StartVirtual("2000-02-28T23:59:59");
  PauseMs(1000);
  EXPECT_EQ(Text(GetDosDateTime()), "2000-02-28/1 23:59:59.98");
  PauseMs(100);
  EXPECT_EQ(Text(GetDosDateTime()), "2000-02-29/2 00:00:00.09");
  PauseMs(86400000);
  EXPECT_EQ(Text(GetDosDateTime()), "2000-03-01/3 00:00:00.09");
  StartVirtual("1999-12-31T23:59:59");
  PauseMs(1100);
  EXPECT_EQ(Text(GetDosDateTime()), "2000-01-01/6 00:00:00.09");
}

TEST_F(DosClock, VirtualTimeAdvancesOnlyInWaitsAndSpentTime) {
  StartVirtual();
  GetDosDateTime();
  EXPECT_EQ(EmulatedMs(), 0u);
  for (int i = 0; i < 100; ++i) PauseMs(1);
  EXPECT_EQ(EmulatedMs(), 100u);
  NotePoll();
  NotePoll();
  NotePoll();
  EXPECT_EQ(EmulatedMs(), 100u) << "a check costs nothing";
  PauseMs(10);
  EXPECT_EQ(EmulatedMs(), 110u);
  WaitUntilMs(500);
  EXPECT_EQ(EmulatedMs(), 500u);
  WaitUntilMs(200);  // already past: time does not go back
  EXPECT_EQ(EmulatedMs(), 500u);
  PauseMs(0);
  EXPECT_EQ(EmulatedMs(), 500u);
  SpendNs(250);
  EXPECT_EQ(EmulatedUs(), 500000u);
  SpendNs(750);
  EXPECT_EQ(EmulatedUs(), 500001u);
}

TEST_F(DosClock, SpentTimeAndPausesAddUp) {
  // Work of a third of a ms before each of 400 pauses of 1 ms: the pause
  // starts when the work is done.
  StartVirtual();
  for (int i = 0; i < 400; ++i) {
    SpendNs(333333);
    PauseMs(1);
  }
  EXPECT_EQ(EmulatedUs(), 400u * 1333u + 400u * 333u / 1000u);
}

uint64_t inputDueMs = NoInputDue;
uint64_t InputDue() { return inputDueMs; }

TEST_F(DosClock, ABusyLoopWaitsUntilSomethingCanChange) {
  StartVirtual();
  inputDueMs = NoInputDue;
  SetInputHorizon(InputDue);
  // The polled answer changes at a known time.
  while (EmulatedUs() < 150000) NotePoll(150000);
  EXPECT_EQ(EmulatedUs(), 150000u);
  // Only input can change it: on to the next scripted input ...
  inputDueMs = 2500;
  while (EmulatedMs() < 2500) NotePoll();
  EXPECT_EQ(EmulatedUs(), 2500000u);
  // ... and, with none due, a second at a time.
  inputDueMs = NoInputDue;
  NoteWork();
  for (int i = 0; i < 16; ++i) NotePoll();
  EXPECT_EQ(EmulatedUs(), 2516666u) << "after the screen changed, the next frame first";
  uint64_t before = EmulatedUs();
  for (int i = 0; i < 16; ++i) NotePoll();
  EXPECT_EQ(EmulatedUs(), before + 1000000);
  // Work between the polls: not waiting, no time passes.
  before = EmulatedUs();
  for (int i = 0; i < 1000; ++i) {
    NotePoll();
    NoteWork();
  }
  EXPECT_EQ(EmulatedUs(), before);
  SetInputHorizon(nullptr);
}

TEST_F(DosClock, RealPausesLastAtLeastTheirLength) {
  StartClock();
  uint64_t start = EmulatedMs();
  for (int i = 0; i < 20; ++i) PauseMs(1);
  PauseMs(30);
  EXPECT_GE(EmulatedMs() - start, 50u);
  uint64_t target = EmulatedMs() + 15;
  WaitUntilMs(target);
  EXPECT_GE(EmulatedMs(), target);
  DosDateTime t = GetDosDateTime();
  EXPECT_GE(t.year, 2020);
  EXPECT_LE(t.hundredths, 99);
}

}  // namespace
