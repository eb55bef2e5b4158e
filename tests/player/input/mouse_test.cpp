/*
 * Drives an emulated mouse and checks the player's view of it against the driver's. Host calls
 * move the mouse and press buttons, PollOnce asks the player's code what happened, and
 * CurrentMouseCursor shows what the driver would draw. MouseState carries the hide depth, the held
 * button and the last position from one call to the next, so the order of steps inside a test
 * matters. Text output is captured too, because an unbalanced ShowMouse rings the bell.
 */
#include "player/input/mouse.h"

#include <string>

#include "platform/dos/text_screen.h"
#include "tests/player/input/input_test_machine.h"

namespace {

std::string textOutput;
void KeepText(std::string_view bytes) { textOutput += bytes; }

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The captured text lives outside the fixture, where the plain function KeepText can reach it,
    // so it outlasts a test and has to be emptied here.
    textOutput.clear();
    StartTextScreenForTest(true, KeepText, "");
    StartInputMachine();
  }

  struct Poll {
    uint8_t buttons;
    bool isDouble;
    Point position;
  };
  static Poll PollOnce() {
    Poll poll{};
    PollMouse(&poll.buttons, &poll.isDouble, &poll.position);
    return poll;
  }
};

TEST_F(MouseTest, StartInputShowsTheArrowInTheMiddle) {
  EXPECT_TRUE(MouseState.present);
  EXPECT_EQ(MouseState.hideDepth, 0);
  EXPECT_TRUE(MouseState.visible);
  EXPECT_EQ(MouseState.heldButton, 255);
  EXPECT_EQ(MouseState.previousButton, 255);
  MouseCursorView view = CurrentMouseCursor();
  EXPECT_TRUE(view.visible);
  // The middle of 0 to 639 and of 0 to 479 in whole numbers: 639 / 2 = 319 and 479 / 2 = 239.
  EXPECT_EQ(view.x, 319);
  EXPECT_EQ(view.y, 239);
  EXPECT_EQ(MouseState.x, 319);
  EXPECT_EQ(view.hotX, 0);
  EXPECT_EQ(view.screenMask[0], 0x3FFF);
  EXPECT_EQ(view.cursorMask[9], 0x7C00);
  EXPECT_EQ(MouseState.cursorShape.identifier, 2);
  // Confined to the whole 640 x 480 screen.
  HostMouseMove(900, 900);
  EXPECT_EQ(CurrentMouseCursor().x, 639);
  EXPECT_EQ(CurrentMouseCursor().y, 479);
}

TEST_F(MouseTest, HideAndShowNest) {
  struct Step {
    bool hide;
    int16_t depth;
    bool driverVisible;
    bool bell;
  };
  // The cursor shows while the depth is 0 or less. A ShowMouse that takes the depth below 0 still
  // counts, to -1, and rings the bell; the next HideMouse then only returns to 0 and leaves the
  // cursor visible.
  const Step steps[] = {
      {true, 1, false, false},  {true, 2, false, false}, {false, 1, false, false},
      {false, 0, true, false},  {false, -1, true, true}, {true, 0, true, false},
      {true, 1, false, false},  {false, 0, true, false},
  };
  for (const Step& step : steps) {
    textOutput.clear();
    step.hide ? HideMouse() : ShowMouse();
    EXPECT_EQ(MouseState.hideDepth, step.depth);
    EXPECT_EQ(CurrentMouseCursor().visible, step.driverVisible);
    EXPECT_EQ(MouseState.visible != 0, step.driverVisible);
    EXPECT_EQ(textOutput, step.bell ? "\a" : "");
  }
}

TEST_F(MouseTest, WithoutAMouseNothingHappens) {
  StartInputMachine(false);
  EXPECT_FALSE(MouseState.present);
  HideMouse();
  // With a mouse, one hide and two shows from depth 0 would end at -1 and ring the bell.
  ShowMouse();
  ShowMouse();
  EXPECT_EQ(MouseState.hideDepth, 1);
  EXPECT_EQ(textOutput, "");
  HostMouseButton(MouseButton::Left, true, 5, 5);
  Poll poll = PollOnce();
  EXPECT_EQ(poll.buttons, 0);
  EXPECT_EQ(MouseState.x, 319);  // placed in the middle all the same
}

TEST_F(MouseTest, CursorShapeLoadsOnlyWhenItChanges) {
  SetCursorShape(BusyCursor);
  MouseCursorView view = CurrentMouseCursor();
  EXPECT_EQ(view.hotX, 8);
  EXPECT_EQ(view.hotY, 8);
  EXPECT_EQ(view.screenMask[2], 0x03C0);
  EXPECT_EQ(view.cursorMask[12], 0x17E8);
  EXPECT_EQ(MouseState.cursorShape.identifier, 3);
  uint16_t other[32] = {};
  // Loads a shape into the driver directly, so MouseState still names the busy cursor. The hot
  // spot staying at 1 then proves that SetCursorShape compared identifiers and loaded nothing.
  MouseGraphicsCursor(1, 1, other);
  SetCursorShape(BusyCursor);  // the same identifier: not loaded again
  EXPECT_EQ(CurrentMouseCursor().hotX, 1);
  SetCursorShape(ArrowCursor);
  EXPECT_EQ(CurrentMouseCursor().hotX, 0);
  EXPECT_EQ(CurrentMouseCursor().screenMask[0], 0x3FFF);
}

TEST_F(MouseTest, ViewportOriginAppliesToPlacingConfiningAndPolling) {
  Graphics.viewportX1 = 100;
  Graphics.viewportY1 = 50;
  PlaceMouse(10, 20);
  EXPECT_EQ(CurrentMouseCursor().x, 110);
  EXPECT_EQ(CurrentMouseCursor().y, 70);
  EXPECT_EQ(MouseState.x, 110);  // the absolute point
  // The limits count from the viewport origin: x runs from 100 to 130 and y from 50 to 90 on the
  // screen. A move to (600, 600) therefore stops at (130, 90), which polls as (30, 40).
  LimitMouse(Rect{0, 0, 30, 40});
  HostMouseMove(0, 0);
  Poll poll = PollOnce();
  EXPECT_EQ(poll.position, (Point{0, 0}));
  HostMouseMove(600, 600);
  poll = PollOnce();
  EXPECT_EQ(poll.position, (Point{30, 40}));
  // The whole screen, whatever the viewport.
  UnlimitMouse();
  HostMouseMove(0, 0);
  poll = PollOnce();
  // Polled points stay relative to the viewport, so the screen corner (0, 0) becomes (0 - 100, 0 -
  // 50).
  EXPECT_EQ(poll.position, (Point{-100, -50}));
  HostMouseMove(639, 479);
  poll = PollOnce();
  EXPECT_EQ(poll.position, (Point{539, 429}));
}

TEST_F(MouseTest, HeldButtonIsTrackedUntilItsRelease) {
  HostMouseButton(MouseButton::Right, true, 200, 100);
  Poll poll = PollOnce();
  EXPECT_EQ(poll.buttons, 2);
  EXPECT_TRUE(MouseState.held);
  HostMouseMove(210, 105);
  HostMouseButton(MouseButton::Left, true, 210, 105);  // another button joins: ignored
  poll = PollOnce();
  EXPECT_EQ(poll.buttons, 2);
  EXPECT_EQ(poll.position, (Point{210, 105}));
  EXPECT_EQ(MouseState.x, 210);
  HostMouseButton(MouseButton::Right, false, 220, 110);
  // The mouse moves on after the release and before the poll, which separates the point of release
  // from the current position.
  HostMouseMove(300, 300);
  poll = PollOnce();
  EXPECT_EQ(poll.buttons, 0);
  EXPECT_EQ(poll.position, (Point{220, 110}));  // where it was let go
  EXPECT_FALSE(MouseState.held);
  poll = PollOnce();  // the left button alone is down now
  EXPECT_EQ(poll.buttons, 1);
}

TEST_F(MouseTest, SeveralButtonsAtOnceCountAsNone) {
  HostMouseButton(MouseButton::Left, true, 10, 10);
  HostMouseButton(MouseButton::Middle, true, 10, 10);
  EXPECT_EQ(PollOnce().buttons, 0);
  EXPECT_FALSE(MouseState.held);
  HostMouseButton(MouseButton::Left, false, 10, 10);
  // Once the left button is up, the middle one is down alone and counts as a press, although it
  // went down earlier.
  EXPECT_EQ(PollOnce().buttons, 4);
}

TEST_F(MouseTest, DoubleClicks) {
  struct Case {
    uint16_t doubleClickTime;
    MouseButton second;
    int secondX;
    uint32_t pauseMs;  // between the first release and the second press
    bool isDouble;
  };
  // The second press must use the same button, come soon enough and lie at most 4 pixels away in
  // x: 96 and 104 pass, 105 fails. A time of 0 turns double clicks off, and a time of 50 accepts a
  // pause of 10 ms but not 700.
  const Case cases[] = {
      {50, MouseButton::Left, 100, 10, true},    {0, MouseButton::Left, 100, 10, false},
      {50, MouseButton::Right, 100, 10, false},  {50, MouseButton::Left, 104, 10, true},
      {50, MouseButton::Left, 105, 10, false},   {50, MouseButton::Left, 96, 10, true},
      {50, MouseButton::Left, 100, 700, false},
  };
  for (const Case& test : cases) {
    StartInputMachine();
    DoubleClickTime = test.doubleClickTime;
    HostMouseButton(MouseButton::Left, true, 100, 100);
    Poll first = PollOnce();
    EXPECT_FALSE(first.isDouble);
    HostMouseButton(MouseButton::Left, false, 100, 100);
    // Polls the release, so that the next press starts a new click instead of continuing the held
    // one.
    PollOnce();
    PauseMs(test.pauseMs);
    HostMouseButton(test.second, true, test.secondX, 100);
    Poll second = PollOnce();
    EXPECT_EQ(second.isDouble, test.isDouble) << test.doubleClickTime << " " << test.secondX << " "
                                              << test.pauseMs;
    EXPECT_FALSE(PollOnce().isDouble);  // holding it is no further double click
  }
}

TEST_F(MouseTest, SwappedButtons) {
  MouseButtonOrder = 2;
  const struct {
    MouseButton button;
    uint8_t reported;
  } cases[] = {{MouseButton::Left, 2}, {MouseButton::Right, 1}, {MouseButton::Middle, 4}};
  for (const auto& test : cases) {
    HostMouseButton(test.button, true, 10, 10);
    EXPECT_EQ(PollOnce().buttons, test.reported);
    // A held button must keep its swapped number; swapping again on each poll would turn 2 back
    // into 1.
    EXPECT_EQ(PollOnce().buttons, test.reported);
    HostMouseButton(test.button, false, 10, 10);
    EXPECT_EQ(PollOnce().buttons, 0);
  }
}

}  // namespace
