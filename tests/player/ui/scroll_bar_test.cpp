#include "player/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "player/input/key_codes.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

class ScrollBarTest : public ToolkitTest {
 protected:
  static void Command(uint16_t kind, uint16_t command, int16_t parameter = 0) {
    ClearEvent(InputEvent);
    InputEvent.kind = kind;
    InputEvent.command = command;
    InputEvent.info2 = static_cast<uint16_t>(parameter);
  }
  static void Mouse(uint8_t action, int16_t x, int16_t y) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventMouse;
    InputEvent.mouseAction = action;
    InputEvent.x = x;
    InputEvent.y = y;
  }
  static int16_t Reported() { return static_cast<int16_t>(InputEvent.info2); }
};

// The slide list view's bar on a 640 x 480 and a 640 x 350 screen, with the
// toolkit's metrics all 0 as in the player.
TEST_F(ScrollBarTest, VerticalBarGeometryWithThePlayersMetrics) {
  ResetToolkit();
  ScrollBar vga(Rect{614, 27, 634, 434}, OptionVerticalBar | OptionReportWhileDragging);
  EXPECT_EQ(vga.Bounds().x1, 634);
  EXPECT_EQ(vga.TrackLength(), 405);
  EXPECT_EQ(vga.KindFlags() & KindReceivesBroadcasts, KindReceivesBroadcasts);
  ScrollBar ega(Rect{614, 27, 634, 304}, OptionVerticalBar);
  EXPECT_EQ(ega.TrackLength(), 275);
}

TEST_F(ScrollBarTest, SetParamsPlacesTheThumb) {
  ResetToolkit();
  struct Case {
    int16_t maximum, value;
    double scale;
    int16_t offset;
  };
  const Case cases[] = {
      {1, 1, 405.0, 405},
      {4, 3, 101.25, 304},  // 303.75 to the nearest
      {25, 0, 16.2, 0},
      {0, 0, 0.0, 0},       // an empty presentation
      {0, 1, 0.0, 0},
      {2, 5, 202.5, 405},   // beyond the track: clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maximum << "/" << c.value);
    ScrollBar bar(Rect{614, 27, 634, 434}, OptionVerticalBar);
    bar.SetParams(c.maximum, c.value, 5);
    EXPECT_NEAR(bar.Scale().ToDouble(), c.scale, 1e-9);
    EXPECT_EQ(bar.ThumbOffset(), c.offset);
    EXPECT_EQ(bar.PageStep(), 5);
    // The thumb lies below the first arrow by the offset.
    EXPECT_EQ(bar.Thumb().Bounds().y1, bar.FirstArrow().Bounds().y2 + bar.ThumbOffset() + 1);
    EXPECT_EQ(bar.FirstPageArea().area.y2, bar.Thumb().Bounds().y1);
    EXPECT_EQ(bar.SecondPageArea().area.y1, bar.Thumb().Bounds().y2);
  }
}

TEST_F(ScrollBarTest, BackgroundComesFromProgramMemory) {
  uint32_t before = FreeMemory();
  {
    ScrollBar bar(Rect{0, 0, 100, 20}, OptionHorizontalBar);
    EXPECT_TRUE(bar.HasBackground());
    EXPECT_LT(FreeMemory(), before);
    EXPECT_EQ(bar.FirstPageArea().command, CommandPageLeft);
    EXPECT_EQ(bar.SecondPageArea().command, CommandPageRight);
  }
  EXPECT_EQ(FreeMemory(), before);
  ScrollBar* done = new ScrollBar(Rect{0, 0, 100, 20}, OptionHorizontalBar);
  done->Done(true);
  EXPECT_EQ(FreeMemory(), before);
}

// Requested changes are clamped to 0 ... maximum and the change made is reported.
TEST_F(ScrollBarTest, ChangesAreClampedAndReported) {
  ResetToolkit();
  struct Case {
    const char* what;
    int16_t maximum, value;
    uint16_t kind, command;
    int16_t parameter;
    int16_t reported, finalValue, finalOffset;
  };
  const Case cases[] = {
      {"page down near the maximum", 10, 8, EventCommand, CommandPageDown, 0, 2, 10, 405},
      {"scroll by -1000", 4, 3, EventCommand, CommandScrollBy, -1000, -3, 0, 0},
      {"scroll by +1 inside", 4, 1, EventCommand, CommandScrollBy, 1, 1, 2, 202},  // 101 + 101.25
      {"broadcast scroll by", 4, 1, EventBroadcast, CommandScrollBy, 2, 2, 3, 304},
      {"down arrow at the maximum", 4, 4, EventCommand, CommandScrollDown, 0, 0, 4, 405},
      {"page up", 25, 12, EventCommand, CommandPageUp, 0, -5, 7, 113},  // 194 - 5 * 16.2
      {"scroll by 32767", 25, 12, EventCommand, CommandScrollBy, 32767, 13, 25, 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollBar bar(Rect{614, 27, 634, 434}, OptionVerticalBar);
    bar.SetParams(c.maximum, c.value, 5);
    Command(c.kind, c.command, c.parameter);
    bar.HandleEvent();
    if (c.reported == 0) {
      EXPECT_EQ(InputEvent.kind, EventNothing);  // nothing changed: consumed
    } else {
      EXPECT_EQ(InputEvent.kind, c.kind);
      EXPECT_EQ(InputEvent.command, c.command);
      EXPECT_EQ(Reported(), c.reported);
      EXPECT_EQ(InputEvent.infoPointer, &bar);
    }
    EXPECT_EQ(bar.Value(), c.finalValue);
    EXPECT_EQ(bar.ThumbOffset(), c.finalOffset);
  }
}

TEST_F(ScrollBarTest, EventsThatChangeNothingAreConsumedOthersIgnored) {
  ScrollBar bar(Rect{600, 20, 620, 420}, OptionVerticalBar);
  bar.SetParams(43, 10, 5);
  Command(EventBroadcast, 400);
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventNothing);
  // A mouse event that keeps the command of an earlier event scrolls nothing.
  Mouse(MouseLeftDown, 0, 0);
  InputEvent.command = CommandPageDown;
  bar.HandleEvent();
  EXPECT_EQ(bar.Value(), 10);
  // Keys, the right and the middle button, and everything while disabled, are left alone.
  ClearEvent(InputEvent);
  InputEvent.kind = EventKey;
  InputEvent.key = KeyDown;
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  for (uint8_t action : {MouseRightDown, MouseMiddleDown, MouseRightUp}) {
    Mouse(action, 610, 410);
    bar.HandleEvent();
    EXPECT_EQ(InputEvent.kind, EventMouse);
  }
  bar.SetOptions(OptionVerticalBar | OptionDisabled);
  Command(EventCommand, CommandScrollDown);
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(bar.Value(), 10);
}

// With the dialogs' metrics: bounds (600, 20, 620, 420), arrows 20 x 18, a
// track of 400 - 3 * 18 - 2 = 344 pixels, 8 pixels a unit for maximum 43.
TEST_F(ScrollBarTest, ArrowsAndPageAreasByMouse) {
  ScrollBar bar(Rect{600, 20, 620, 420}, OptionVerticalBar);
  ASSERT_EQ(bar.TrackLength(), 344);
  bar.SetParams(43, 10, 5);
  ASSERT_EQ(bar.ThumbOffset(), 80);
  Mouse(MouseLeftDown, 610, 410);  // the down arrow fires on the press
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.command, CommandScrollDown);
  EXPECT_EQ(Reported(), 1);
  EXPECT_EQ(bar.Value(), 11);
  Mouse(MouseLeftDown, 610, 25);
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.command, CommandScrollUp);
  EXPECT_EQ(Reported(), -1);

  // A press on the page area below the thumb pages at once.
  Script("0.05 down left 610 300\n0.1 up left 610 300\n");
  NextEvent();
  ASSERT_EQ(InputEvent.mouseAction, MouseLeftDown);
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandPageDown);
  EXPECT_EQ(Reported(), 5);
  EXPECT_EQ(bar.Value(), 15);
  EXPECT_EQ(bar.ThumbOffset(), 120);
}

TEST_F(ScrollBarTest, DraggingReportsAtTheReleaseOrOnEveryStep) {
  struct Step {
    uint8_t action;
    int16_t y;
  };
  // The thumb starts at offset 0 (rows 39 to 57); grabbed at row 45.
  const Step steps[] = {{MouseLeftDown, 45}, {MouseLeftDown, 61}, {MouseLeftDown, 85}, {MouseLeftUp, 85}};
  struct Case {
    uint16_t options;
    int16_t reports[4];  // the change reported after each step, 0 for none
  };
  const Case cases[] = {
      {OptionVerticalBar, {0, 0, 0, 5}},                              // the whole change at the release
      {OptionVerticalBar | OptionReportWhileDragging, {0, 2, 3, 0}},  // offsets 16 and 40: values 2 and 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ScrollBar bar(Rect{600, 20, 620, 420}, c.options);
    bar.SetParams(43, 0, 5);
    for (int i = 0; i < 4; ++i) {
      Mouse(steps[i].action, 610, steps[i].y);
      bar.HandleEvent();
      if (c.reports[i] == 0) {
        EXPECT_EQ(InputEvent.kind, EventNothing) << i;
      } else {
        EXPECT_EQ(InputEvent.kind, EventCommand) << i;
        EXPECT_EQ(InputEvent.command, CommandPageDown) << i;
        EXPECT_EQ(Reported(), c.reports[i]) << i;
      }
      EXPECT_EQ(bar.Dragging(), i < 3) << i;
      EXPECT_EQ(bar.HasOption(OptionPreProcess), i < 3) << i;
    }
    EXPECT_EQ(bar.Value(), 5);
    EXPECT_EQ(bar.ThumbOffset(), 40);
    EXPECT_EQ(bar.Thumb().Bounds().y1, 79);
  }
  // Back up: the decrease is reported as the page-up command.
  ScrollBar bar(Rect{600, 20, 620, 420}, OptionVerticalBar);
  bar.SetParams(43, 10, 5);
  const int16_t top = bar.Thumb().Bounds().y1;
  Mouse(MouseLeftDown, 610, static_cast<int16_t>(top + 2));
  bar.HandleEvent();
  Mouse(MouseLeftUp, 610, static_cast<int16_t>(top - 30));
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.command, CommandPageUp);
  EXPECT_EQ(Reported(), -4);  // offset 48: value 6
}

TEST_F(ScrollBarTest, AHorizontalBarDraggedReportsItsOwnCommands) {
  ScrollBar bar(Rect{20, 400, 420, 420}, OptionHorizontalBar);
  ASSERT_EQ(bar.Bounds().y1, 402);
  ASSERT_EQ(bar.TrackLength(), 338);  // 400 - 3 * 20 - 2
  bar.SetParams(338, 0, 5);
  const Rect thumb = bar.Thumb().Bounds();
  Mouse(MouseLeftDown, static_cast<int16_t>(thumb.x1 + 5), 410);
  bar.HandleEvent();
  Mouse(MouseLeftUp, static_cast<int16_t>(thumb.x1 + 105), 410);
  bar.HandleEvent();
  EXPECT_EQ(InputEvent.command, CommandPageRight);
  EXPECT_EQ(Reported(), 100);
}

// The thumb moves by stamping the saved track, or, when there was no memory
// for it, by drawing the track again: afterwards the bar looks as one drawn
// afresh at the new value.
TEST_F(ScrollBarTest, MovingTheThumbLeavesTheBarAsIfDrawnAfresh) {
  for (bool exhausted : {false, true}) {
    SCOPED_TRACE(exhausted ? "no memory for the background" : "background saved");
    ClearDevice();
    std::vector<std::pair<void*, uint32_t>> taken;
    while (exhausted && LargestFreeBlock() > 0) {
      uint32_t size = LargestFreeBlock();
      taken.emplace_back(AllocateMemory(size), size);
    }
    ScrollBar moved(Rect{600, 20, 620, 420}, OptionVerticalBar);
    EXPECT_EQ(moved.HasBackground(), !exhausted);
    moved.SetParams(43, 0, 5);
    moved.Draw();
    const Rect before = moved.Thumb().Bounds();
    EXPECT_EQ(Pixel(610, (before.y1 + before.y2) / 2), FaceColour);
    Command(EventCommand, CommandScrollBy, 20);
    moved.HandleEvent();
    std::vector<uint8_t> stamped = Screen();
    for (auto& [block, size] : taken) FreeMemory(block, size);

    ClearDevice();
    ScrollBar fresh(Rect{600, 20, 620, 420}, OptionVerticalBar);
    fresh.SetParams(43, 20, 5);
    fresh.Draw();
    EXPECT_EQ(Differences(stamped, Screen()), 0);
    // The old place shows the light track again.
    EXPECT_EQ(Pixel(610, (before.y1 + before.y2) / 2), LightColour);
  }
}

// Whatever moves the value, the thumb is drawn where the value puts it, at
// every maximum: with maximum 0 (an empty list) it stays at the start, and a
// press or a drag on it leaves it there.
TEST_F(ScrollBarTest, ThePictureFollowsTheValueAtEveryMaximum) {
  struct Input {
    const char* what;
    uint16_t command;   // a command event, or 0 for the mouse below
    int16_t change;
    uint8_t action;
    int16_t y;
  };
  const Input inputs[] = {
      {"down arrow", 0, 0, MouseLeftDown, 410},       {"page below", 0, 0, MouseLeftDown, 380},
      {"scroll by 1000", CommandScrollBy, 1000, 0, 0}, {"down arrow at the end", 0, 0, MouseLeftDown, 410},
      {"up arrow", 0, 0, MouseLeftDown, 25},          {"scroll by -1000", CommandScrollBy, -1000, 0, 0},
      {"up arrow at the start", 0, 0, MouseLeftDown, 25},
  };
  for (int16_t maximum : {0, 1, 43}) {
    SCOPED_TRACE(maximum);
    ClearDevice();
    ScrollBar bar(Rect{600, 20, 620, 420}, OptionVerticalBar);
    bar.SetParams(maximum, 0, 5);
    bar.Draw();
    auto expectDrawnAtItsValue = [&](const char* what) {
      SCOPED_TRACE(what);
      const std::vector<uint8_t> shown = Screen();
      const int16_t offset = bar.ThumbOffset();
      ScrollBar fresh(Rect{600, 20, 620, 420}, OptionVerticalBar);
      fresh.SetParams(maximum, bar.Value(), 5);
      EXPECT_EQ(offset, fresh.ThumbOffset());
      fresh.Draw();
      EXPECT_EQ(Differences(shown, Screen()), 0);
    };
    for (const Input& input : inputs) {
      if (input.command != 0) {
        Command(EventCommand, input.command, input.change);
      } else {
        Mouse(input.action, 610, input.y);
      }
      bar.HandleEvent();
      expectDrawnAtItsValue(input.what);
    }
    if (maximum == 0) {
      // A press on the thumb, a drag down the track and the release.
      const int16_t y = static_cast<int16_t>(bar.Thumb().Bounds().y1 + 5);
      Mouse(MouseLeftDown, 610, y);
      bar.HandleEvent();
      EXPECT_FALSE(bar.Dragging());
      expectDrawnAtItsValue("press on the thumb");
      Mouse(MouseLeftDown, 610, static_cast<int16_t>(y + 100));
      bar.HandleEvent();
      Mouse(MouseLeftUp, 610, static_cast<int16_t>(y + 100));
      bar.HandleEvent();
      EXPECT_EQ(bar.Value(), 0);
      expectDrawnAtItsValue("drag on the thumb");
    }
  }
}

// Across a horizontal bar: the frame, the face, then the track narrowed by
// BevelWidth + 1 with its frame and its light inside; the arrows at the ends.
TEST_F(ScrollBarTest, AHorizontalBarsTrackAndArrows) {
  ScrollBar bar(Rect{20, 400, 420, 420}, OptionHorizontalBar);
  bar.SetParams(10, 0, 1);
  bar.Draw();
  const uint8_t across[] = {FrameColour, FaceColour, FaceColour, FrameColour, LightColour};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Pixel(200, 402 + i), across[i]) << i;
    EXPECT_EQ(Pixel(200, 420 - i), across[i]) << i;
  }
  EXPECT_EQ(Pixel(200, 411), LightColour);
  // The thumb at the start of the track, a raised face as wide as an arrow.
  EXPECT_EQ(bar.Thumb().Bounds(), (Rect{41, 402, 61, 420}));
  EXPECT_EQ(Pixel(51, 411), FaceColour);
  EXPECT_EQ(Pixel(41, 411), FrameColour);
  EXPECT_EQ(Pixel(42, 411), LightColour);  // its lit left side
}

TEST_F(ScrollBarTest, ADisabledBarIsBlank) {
  ScrollBar bar(Rect{600, 20, 620, 420}, OptionVerticalBar | OptionDisabled);
  PaintBackground();
  bar.Draw();
  for (int y = 20; y <= 420; y += 40) EXPECT_EQ(Pixel(610, y), FaceColour) << y;
}

}  // namespace
