#include "platform/devices/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

class MouseDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().clock = ClockKind::Virtual;
    MutableMachine().mousePresent = true;
    StartClock();
    StartMouseDriver();
    ASSERT_NE(MouseReset(), 0);
  }
  void TearDown() override { MutableMachine().mousePresent = true; }

  static void Position(int* x, int* y, int* buttons) { MouseGetPosition(x, y, buttons); }
};

TEST_F(MouseDriverTest, AbsentMouseHasNoDriver) {
  MutableMachine().mousePresent = false;
  StartMouseDriver();
  EXPECT_FALSE(MouseDriverInstalled());
  EXPECT_EQ(MouseReset(), 0);
  MouseShowCursor();
  HostMouseButton(MouseButton::Left, true, 10, 10);
  int x, y, buttons;
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_FALSE(CurrentMouseCursor().visible);
}

TEST_F(MouseDriverTest, ResetCentresAHiddenCursorOnTheTextScreen) {
  EXPECT_TRUE(MouseDriverInstalled());
  MouseSetPosition(5, 5);
  MouseShowCursor();
  MouseReset();
  int x, y, buttons;
  Position(&x, &y, &buttons);
  // The text screen's virtual 640 x 200 pixels.
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(buttons, 0);
  EXPECT_FALSE(CurrentMouseCursor().visible);
  HostMouseMove(900, 900);
  Position(&x, &y, &buttons);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 199);
}

TEST_F(MouseDriverTest, CursorCounterShowsAtZeroOnly) {
  struct Step {
    bool show;
    bool visibleAfter;
  };
  // The counter starts at -1; shows stop at 0, hides go below as far as they like.
  const Step steps[] = {{true, true},  {true, true},  {false, false}, {false, false},
                        {true, false}, {true, true},  {false, false}, {true, true}};
  for (const Step& step : steps) {
    step.show ? MouseShowCursor() : MouseHideCursor();
    EXPECT_EQ(CurrentMouseCursor().visible, step.visibleAfter);
  }
}

TEST_F(MouseDriverTest, RangesConfineThePosition) {
  MouseHorizontalRange(200, 100);  // given the wrong way round
  MouseVerticalRange(50, 60);
  int x, y, buttons;
  Position(&x, &y, &buttons);
  EXPECT_EQ(x, 200);  // the centre (320, 100) clamped
  EXPECT_EQ(y, 60);
  struct Move {
    int x, y, expectedX, expectedY;
  };
  const Move moves[] = {{0, 0, 100, 50}, {150, 55, 150, 55}, {639, 479, 200, 60}, {-5, 58, 100, 58}};
  for (const Move& move : moves) {
    HostMouseMove(move.x, move.y);
    Position(&x, &y, &buttons);
    EXPECT_EQ(x, move.expectedX);
    EXPECT_EQ(y, move.expectedY);
    MouseSetPosition(move.x, move.y);
    Position(&x, &y, &buttons);
    EXPECT_EQ(x, move.expectedX);
    EXPECT_EQ(y, move.expectedY);
  }
}

TEST_F(MouseDriverTest, ButtonsAndReleaseDataPerButton) {
  int x, y, buttons;
  HostMouseButton(MouseButton::Left, true, 10, 20);
  HostMouseButton(MouseButton::Middle, true, 11, 21);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1 | 4);
  EXPECT_EQ(x, 11);
  HostMouseButton(MouseButton::Left, false, 12, 22);
  // A click that came whole between two calls is shown down by the first.
  HostMouseButton(MouseButton::Left, true, 13, 23);
  HostMouseButton(MouseButton::Left, false, 14, 24);
  HostMouseButton(MouseButton::Right, false, 15, 25);  // never pressed: no release
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1 | 4);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 4);

  EXPECT_EQ(MouseReleaseData(0, &x, &y), 2);
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(MouseReleaseData(0, &x, &y), 0);  // cleared by the call
  EXPECT_EQ(x, 14);                           // the last release stays
  EXPECT_EQ(MouseReleaseData(1, &x, &y), 0);
  EXPECT_EQ(MouseReleaseData(2, &x, &y), 0);
  HostMouseButton(MouseButton::Middle, false, 700, 300);
  EXPECT_EQ(MouseReleaseData(2, &x, &y), 1);
  EXPECT_EQ(x, 639);  // the release position is the driver's, inside the range
  EXPECT_EQ(y, 199);
  EXPECT_EQ(MouseReleaseData(7, &x, &y), 0);
}

// Clicks whose press and release come together, as from a touchpad tap or
// a busy host: each press is seen by one position call, and its release is
// counted at the next one, so that a program that clears the release data
// when it sees a press still gets the release.
TEST_F(MouseDriverTest, AShortClickIsSeenDownOnceThenReleased) {
  int x, y, buttons;
  HostMouseButton(MouseButton::Right, true, 30, 40);
  HostMouseButton(MouseButton::Right, false, 31, 41);
  EXPECT_EQ(MouseReleaseData(1, &x, &y), 0);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(MouseReleaseData(1, &x, &y), 0);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(MouseReleaseData(1, &x, &y), 1);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(y, 41);
  // Two clicks before a call: the first one's release is counted at the
  // second press, and the second is seen down and then released.
  HostMouseButton(MouseButton::Left, true, 50, 60);
  HostMouseButton(MouseButton::Left, false, 50, 60);
  HostMouseButton(MouseButton::Left, true, 52, 62);
  HostMouseButton(MouseButton::Left, false, 53, 63);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(MouseReleaseData(0, &x, &y), 1);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(MouseReleaseData(0, &x, &y), 1);
  EXPECT_EQ(x, 53);
  // A press held across a call is released at once, as before.
  HostMouseButton(MouseButton::Left, true, 10, 10);
  Position(&x, &y, &buttons);
  HostMouseButton(MouseButton::Left, false, 11, 11);
  EXPECT_EQ(MouseReleaseData(0, &x, &y), 1);
  Position(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
}

TEST_F(MouseDriverTest, GraphicsCursorReachesTheOverlay) {
  uint16_t masks[32];
  for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(0x1000 + i);
  MouseGraphicsCursor(8, 7, masks);
  MouseShowCursor();
  HostMouseMove(30, 40);
  MouseCursorView view = CurrentMouseCursor();
  EXPECT_TRUE(view.visible);
  EXPECT_EQ(view.x, 30);
  EXPECT_EQ(view.y, 40);
  EXPECT_EQ(view.hotX, 8);
  EXPECT_EQ(view.hotY, 7);
  EXPECT_EQ(view.screenMask[0], 0x1000);
  EXPECT_EQ(view.screenMask[15], 0x100F);
  EXPECT_EQ(view.cursorMask[0], 0x1010);
  EXPECT_EQ(view.cursorMask[15], 0x101F);
}

}  // namespace
