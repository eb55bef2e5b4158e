/*
 * Checks the bevel, face, focus mark and hot text routines by the pixels they leave on the
 * emulated screen. Each check blanks the screen to one background colour, calls a routine and
 * reads the planes back. Shapes are compared with hand-written coordinate sets, texts mostly with
 * a reference drawn by the plain text and line calls. The screen is shared state, so a result has
 * to be read before the next blanking wipes it.
 */
#include "player/ui/view_drawing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/dos/codepage.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of one colour inside a window of the screen.
Pixels PixelsOf(uint8_t colour, int x1, int y1, int x2, int y2) {
  // Every call reads the whole screen again, so the result is a snapshot of what has been drawn so
  // far. The bounds are inclusive and index the buffer directly, so the window must lie within the
  // screen.
  std::vector<uint8_t> screen;
  ReadPixelValues(Graphics.largestX + 1, Graphics.largestY + 1, &screen);
  Pixels found;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x] == colour) found.insert({x, y});
    }
  }
  return found;
}

// Both ends are inclusive and the area may be several pixels thick: (100, 98, 160, 99) gives two
// rows of 61 pixels. Being a set, it counts a corner shared by two lines once.
Pixels Line(int x1, int y1, int x2, int y2) {
  Pixels p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
  return p;
}

Pixels Union(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const Pixels& p : parts) all.insert(p.begin(), p.end());
  return all;
}

// The frame colour is black: the routines draw on a blue screen.
constexpr uint8_t Background = 9;
void Blank() { FillRectColour(Background, Rect{0, 0, Graphics.largestX, Graphics.largestY}); }

using ViewDrawingTest = ToolkitTest;

TEST_F(ViewDrawingTest, BevelDrawsItsCountsOfLinesInTwoColours) {
  struct Case {
    uint8_t v, h;
    Pixels first, second;  // pixels of c1 and of c2 (c2 drawn last)
  };
  // Rectangle (10, 20, 30, 40).
  const Case cases[] = {
      {1, 1, Union({Line(10, 20, 10, 40), Line(10, 20, 30, 20)}),
       Union({Line(30, 21, 30, 40), Line(11, 40, 30, 40)})},
      {0, 2, Union({Line(10, 20, 30, 20), Line(10, 21, 29, 21)}),
       Union({Line(11, 40, 30, 40), Line(12, 39, 30, 39)})},
      // h = 0: only the vertical lines.
      {2, 0, Union({Line(10, 20, 10, 40), Line(11, 20, 11, 39)}),
       Union({Line(30, 21, 30, 40), Line(29, 22, 29, 40)})},
      {0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // The unary plus turns the uint8_t into an int; without it the message would show a raw
    // character.
    SCOPED_TRACE(testing::Message() << "v " << +c.v << " h " << +c.h);
    Blank();
    Bevel(Rect{10, 20, 30, 40}, c.v, c.h, 5, 6);
    Pixels first = c.first;
    for (const auto& p : c.second) first.erase(p);  // the second colour draws over the first
    // The window reaches beyond the rectangle on all sides, so equality also catches stray pixels
    // near it. For counts 0 and 0 both sets must be empty.
    EXPECT_EQ(PixelsOf(5, 0, 0, 100, 100), first);
    EXPECT_EQ(PixelsOf(6, 0, 0, 100, 100), c.second);
  }
}

TEST_F(ViewDrawingTest, FacesHaveRoundedFramesAndLightFromTheirSide) {
  Blank();
  RaisedFace(Rect{100, 100, 160, 130});
  // The frame without its corners.
  Pixels frame = Union({Line(100, 101, 100, 129), Line(101, 100, 159, 100), Line(160, 101, 160, 129),
                        Line(101, 130, 159, 130)});
  // Equality of the sets proves the four corner pixels absent as well as the edges present.
  EXPECT_EQ(PixelsOf(FrameColour, 95, 95, 165, 135), frame);
  EXPECT_EQ(Pixel(100, 100), Background);
  // Light: two columns at the left and BevelWidth rows at the top; shadow opposite.
  EXPECT_EQ(Pixel(101, 120), LightColour);
  EXPECT_EQ(Pixel(102, 120), LightColour);
  EXPECT_EQ(Pixel(103, 120), FaceColour);
  EXPECT_EQ(Pixel(130, 101), LightColour);
  EXPECT_EQ(Pixel(130, 102), LightColour);
  EXPECT_EQ(Pixel(130, 103), FaceColour);
  EXPECT_EQ(Pixel(159, 120), ShadowColour);
  EXPECT_EQ(Pixel(158, 120), ShadowColour);
  EXPECT_EQ(Pixel(130, 129), ShadowColour);
  EXPECT_EQ(Pixel(130, 128), ShadowColour);
  EXPECT_EQ(Pixel(130, 115), FaceColour);

  Blank();
  SunkenFace(Rect{100, 100, 160, 130});
  EXPECT_EQ(PixelsOf(FrameColour, 95, 95, 165, 135), frame);
  EXPECT_EQ(Pixel(101, 120), ShadowColour);
  // The sunken shadow at the left is one column wide, where the raised light takes two: column 102
  // is already face here.
  EXPECT_EQ(Pixel(102, 120), FaceColour);
  EXPECT_EQ(Pixel(130, 101), ShadowColour);
  EXPECT_EQ(Pixel(159, 120), LightColour);
  EXPECT_EQ(Pixel(130, 129), LightColour);
}

TEST_F(ViewDrawingTest, FocusMarkSurroundsTheViewAndErasesInTheBackground) {
  Blank();
  FocusMark(Rect{100, 100, 160, 130}, 12);
  // BevelWidth (2) rows above and below, two columns each side that step in.
  Pixels mark = Union({Line(100, 98, 160, 99), Line(100, 131, 160, 132), Line(161, 99, 161, 131),
                       Line(162, 100, 162, 130), Line(99, 99, 99, 131), Line(98, 100, 98, 130)});
  // The view's own four corners belong to the mark too. A face's rounded frame leaves just these
  // pixels undrawn.
  mark.insert({100, 100});
  mark.insert({160, 100});
  mark.insert({100, 130});
  mark.insert({160, 130});
  EXPECT_EQ(PixelsOf(12, 90, 90, 170, 140), mark);
  // Erasing works only if the second call covers the same pixels as the first; one missed pixel
  // would keep colour 12.
  FocusMark(Rect{100, 100, 160, 130}, Background);
  EXPECT_TRUE(PixelsOf(12, 90, 90, 170, 140).empty());
}

TEST_F(ViewDrawingTest, HotTextUnderlinesOnlyTheFirstHotLetter) {
  const Rect r{100, 100, 300, 130};
  const int cy = 115;
  const int underline = cy + Graphics.textHeight / 2 - 1;
  struct Case {
    std::string text;
    std::string plain;  // what is drawn, without the marks
    int hotIndex;       // the letter underlined, -1 none
  };
  const Case cases[] = {
      {"~Z~pět", "Zpět", 0},
      {"Kon~e~c", "Konec", 3},
      {"~a~b~c~", "abc", 0},
      {"Bez", "Bez", -1},
      {"~\x1C~9", "\x1C" "9", -1},  // the digit-width blank is not underlined
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    // The code page holds each letter in one byte, so hotIndex counts letters in the converted
    // text. In UTF-8 an accented letter would take two.
    std::string text = Utf8ToKamenicky(c.text), plain = Utf8ToKamenicky(c.plain);
    Blank();
    HotText(text, nullptr, r, true, false);
    std::vector<uint8_t> drawn = Screen();
    // The same letters drawn plainly at x1 + 8, left-aligned on the middle row.
    Blank();
    SetDrawColour(FrameColour);
    SetTextAlign(LeftText, CenterText);
    DrawText(plain, 108, cy);
    if (c.hotIndex >= 0) {
      // The underline overhangs the letter on both sides. If "Kon" were 24 pixels wide and "e" 8,
      // x would be 132 and the line would run from 131 to 140.
      int x = 108 + TextWidth(plain.substr(0, c.hotIndex));
      DrawLine(static_cast<int16_t>(x - 1), static_cast<int16_t>(underline),
               static_cast<int16_t>(x + TextWidth(plain.substr(c.hotIndex, 1))), static_cast<int16_t>(underline));
    }
    // The whole screen is compared, so anything drawn outside the rectangle fails too.
    EXPECT_EQ(Differences(drawn, Screen()), 0);
  }
}

TEST_F(ViewDrawingTest, HotTextColoursStartAndSeparator) {
  const Rect r{100, 100, 300, 130};
  struct Case {
    bool enabled, highlighted;
    uint8_t colour;
  };
  for (const Case& c : {Case{true, false, FrameColour}, Case{true, true, LightColour},
                        Case{false, false, ShadowColour}, Case{false, true, FaceColour}}) {
    Blank();
    HotText("M", nullptr, r, c.enabled, c.highlighted);
    // Only the presence of the colour is tested here, not the shape of the letter.
    EXPECT_FALSE(PixelsOf(c.colour, 90, 90, 310, 140).empty()) << c.enabled << c.highlighted;
  }
  // A title starting with the check mark begins 2 pixels in, others 8.
  for (auto [first, start] : {std::pair{std::string("\x17"), 102}, std::pair{std::string("M"), 108}}) {
    Blank();
    HotText(first, nullptr, r, true, false);
    Pixels ink = PixelsOf(FrameColour, 90, 90, 310, 140);
    ASSERT_FALSE(ink.empty());
    Blank();
    // The reference sets its own colour and alignment, so it does not depend on the state HotText
    // left behind.
    SetDrawColour(FrameColour);
    SetTextAlign(LeftText, CenterText);
    DrawText(first, static_cast<int16_t>(start), 115);
    EXPECT_EQ(PixelsOf(FrameColour, 90, 90, 310, 140), ink) << start;
  }
  Blank();
  HotText("_", nullptr, r, true, false);
  // A lone underscore is a separator: a line over the full width, both edges included, on the
  // middle row (100 + 130) / 2 = 115.
  EXPECT_EQ(PixelsOf(FrameColour, 90, 90, 310, 140), Line(100, 115, 300, 115));
  Blank();
  HotText("", nullptr, r, true, false);
  EXPECT_TRUE(PixelsOf(FrameColour, 0, 0, 639, 479).empty());
  // A right text ends 8 pixels before the right edge.
  Blank();
  const std::string right = "F1";
  HotText("M", &right, r, true, false);
  // Starting at x = 200 keeps the "M", which begins at 108, out of the comparison; only the right
  // text is left.
  Pixels ink = PixelsOf(FrameColour, 200, 90, 310, 140);
  Blank();
  SetDrawColour(FrameColour);
  SetTextAlign(RightText, CenterText);
  DrawText(right, 292, 115);
  EXPECT_EQ(PixelsOf(FrameColour, 200, 90, 310, 140), ink);
}

}  // namespace
