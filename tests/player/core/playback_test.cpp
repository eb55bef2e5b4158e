// The playback clock and wait on the virtual clock, with scripted keys and
// mouse buttons: what ends a wait, when, and what it reports.
#include "player/core/playback.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "platform/host/host_input.h"
#include "player/input/events.h"
#include "player/input/input_event.h"
#include "tests/player/input/input_test_machine.h"
#include "tests/test_support.h"

namespace {

class PlaybackClockTest : public ::testing::Test {
 protected:
  // A machine on the virtual clock from the given start, with the script text
  // as its timed input.
  void StartAt(const std::string& start, const std::string& script = "") {
    WriteHostFile(scratch.File("input.script"), script);
    MutableMachine() = MachineConfig{};
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().clock = ClockKind::Virtual;
    MutableMachine().virtualStart = start;
    MutableMachine().scriptPath = scratch.File("input.script");
    StartScript();
    StartHostInput();
    StartInputMachine();
  }

  void TearDown() override {
    MutableMachine() = MachineConfig{};
    MutableMachine().video = VideoOutput::Headless;
    StartScript();
    StartClock();
  }

  struct Waited {
    bool esc;
    uint64_t ms;  // emulated time the wait took
  };
  static Waited Wait(int32_t tenths) {
    uint64_t before = EmulatedMs();
    bool esc = WaitTenths(Real6::FromInt(tenths));
    return Waited{esc, EmulatedMs() - before};
  }

  ScratchFolder scratch;
};

TEST_F(PlaybackClockTest, ClockTenthsCountsFromTheDayOfTheMonth) {
  struct Case {
    const char* start;
    double tenths;
  };
  const Case cases[] = {
      {"1994-05-15T10:00:00", 15 * 864000.0 + 10 * 36000.0},
      {"1994-05-31T23:59:59", 31 * 864000.0 + 23 * 36000.0 + 59 * 600.0 + 590.0},
      {"1994-06-01T00:00:00", 864000.0},
      {"2024-02-29T12:34:56", 29 * 864000.0 + 12 * 36000.0 + 34 * 600.0 + 560.0},
  };
  for (const Case& c : cases) {
    StartAt(c.start);
    EXPECT_NEAR(ClockTenths().ToDouble(), c.tenths, 1e-6) << c.start;
  }
  // The hundredths come in as a fraction of a tenth, in timer ticks.
  StartAt("1994-05-15T10:00:00");
  PauseMs(1270);  // 23 timer ticks: 1.26 s
  double elapsed = ClockTenths().ToDouble() - (15 * 864000.0 + 10 * 36000.0);
  EXPECT_GT(elapsed, 12.7 - 0.56);
  EXPECT_LE(elapsed, 12.7 + 1e-6);
  EXPECT_NE(elapsed, static_cast<int>(elapsed)) << "hundredths are not rounded to tenths";
}

TEST_F(PlaybackClockTest, AWaitWithoutInputLastsItsTimeAndAZeroWaitOneClockTick) {
  struct Case {
    int32_t tenths;
    uint64_t atLeastMs, atMostMs;
  };
  const Case cases[] = {
      // A timer tick is 55 ms; each round of the wait's polls takes a few.
      {0, 1, 60},  // until the clock has advanced once
      {30, 3000, 3060},
      {5, 500, 560},
  };
  for (const Case& c : cases) {
    StartAt("1994-05-15T10:00:00");
    Waited w = Wait(c.tenths);
    EXPECT_FALSE(w.esc) << c.tenths;
    EXPECT_GE(w.ms, c.atLeastMs) << c.tenths;
    EXPECT_LE(w.ms, c.atMostMs) << c.tenths;
  }
}

TEST_F(PlaybackClockTest, KeysDoubleClicksAndReleasesEndAWaitAndOnlyEscReportsIt) {
  struct Case {
    const char* what;
    const char* script;
    bool esc;
    uint64_t endsAtMs;  // of a wait of 3 s that starts at 0
  };
  const Case cases[] = {
      {"a key", "1.0 key a\n", false, 1000},
      {"Esc", "1.0 key Esc\n", true, 1000},
      {"Enter", "0.5 key Enter\n", false, 500},
      {"a held button, then its release", "1.0 down left 10 10\n2.0 up left 10 10\n", false, 2000},
      {"a held right button", "1.0 down right 10 10\n2.5 up right 10 10\n", false, 2500},
      {"a mouse move", "1.0 move 100 100\n", false, 3000},
      {"a Shift tap", "1.0 hold Shift\n1.5 release Shift\n", false, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAt("1994-05-15T10:00:00", c.script);
    Waited w = Wait(30);
    EXPECT_EQ(w.esc, c.esc);
    EXPECT_GE(w.ms, c.endsAtMs);
    // A key typed with modifiers, or the wait's clock tick, may take a few ms more.
    EXPECT_LE(w.ms, c.endsAtMs + (c.endsAtMs == 3000 ? 60 : 4));
    EXPECT_EQ(InputEvent.kind, EventNothing) << "the wait clears the event";
  }
}

TEST_F(PlaybackClockTest, AnInfiniteTimeLasts2550SecondsUnlessAKeyComes) {
  StartAt("1994-05-15T10:00:00", "2000.0 key Space\n");
  Waited w = Wait(2550);
  EXPECT_FALSE(w.esc);
  EXPECT_GE(w.ms, 2000000u) << "255 s means 2550 s";
  EXPECT_LE(w.ms, 2000003u);

  StartAt("1994-05-15T10:00:00");
  w = Wait(2550);
  EXPECT_GE(w.ms, 2550000u);
  EXPECT_LE(w.ms, 2550060u);
}

TEST_F(PlaybackClockTest, AWaitKeepsItsLengthWhenTheClockStartsAgainAtTheTurnOfAMonth) {
  // The key at 60 s only stops a wait that would otherwise run for weeks.
  for (const char* start : {"1994-05-31T23:59:58", "1994-02-28T23:59:59", "1994-12-31T23:59:57",
                            "1994-05-15T23:59:58"}) {
    StartAt(start, "60.0 key a\n");
    Waited w = Wait(50);
    EXPECT_GE(w.ms, 5000u) << start;
    EXPECT_LE(w.ms, 5060u) << start;
  }
}

}  // namespace
