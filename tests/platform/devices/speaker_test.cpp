/*
 * Checks that tones last as long as asked and print nothing to the error stream, with emulated
 * waiting on the virtual clock and true waiting on the real one.
 */
#include "platform/devices/speaker.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

TEST(Speaker, TonesTakeTheirTimeSilentlyWithTheVirtualClock) {
  MutableMachine().clock = ClockKind::Virtual;
  StartClock();
  StartSpeaker();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  Tone(440, 50);
  Tone(0, 20);      // no tone at all, still a pause
  Tone(1, 30);      // below what the timer can divide: still a pause
  Sound(1000);
  NoSound();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // 50 + 20 + 30 = 100 ms; Sound and NoSound add nothing.
  EXPECT_EQ(EmulatedMs(), 100u);
  MutableMachine().clock = ClockKind::Real;
  StartClock();
}

TEST(Speaker, RealToneLastsItsLengthWithOrWithoutADevice) {
  MutableMachine().clock = ClockKind::Real;
  StartClock();
  StartSpeaker();
  testing::internal::CaptureStderr();
  uint64_t start = EmulatedMs();
  Tone(880, 40);
  // A lower bound, since a real wait may overrun.
  EXPECT_GE(EmulatedMs() - start, 40u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
