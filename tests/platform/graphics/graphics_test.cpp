/*
 * Tests the 16-colour drawing library on an emulated display adapter. A typical test draws through
 * the library, then reads the video memory back and compares it with a colour computed for each
 * coordinate. PlanePixel and ScreenDiffers work in screen coordinates, while the drawing calls and
 * GetPixel count from the viewport's corner. The fixture enters VGA mode before each test, and a
 * test that needs another adapter or mode starts it itself. Viewport, colours, line style and
 * write mode stay set until changed, so the order of calls within a test matters.
 */
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/video_test_machine.h"

namespace {

class Graphics : public testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, which would have no graphics mode to draw
  // in.
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }
};

// Every pixel of the screen against the expected colours; empty when equal,
// else how many differ and the first.
std::string ScreenDiffers(const std::function<int(int, int)>& expected, int height = 480) {
  int differing = 0;
  std::ostringstream report;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int want = expected(x, y), got = PlanePixel(x, y);
      // The count goes up only on a mismatch, because && stops before it otherwise. The
      // post-increment is 0 for the first one alone, so just that pixel is described while all are
      // counted.
      if (want != got && differing++ == 0) report << "(" << x << ", " << y << ") is " << got << ", not " << want;
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, first " + report.str();
}

// Both corners belong to the box. One whose right end lies before its left, such as (0, 0, -1,
// -1), contains no pixel, and the tests use it to mean an empty screen.
std::function<int(int, int)> BoxOf(int x1, int y1, int x2, int y2, int colour) {
  return [=](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2 ? colour : 0; };
}

// Copies the visible part of each plane: 80 bytes a row times 480 rows is 38400. Two such copies
// are equal only if every pixel is.
std::vector<uint8_t> Planes() {
  std::vector<uint8_t> bytes;
  for (int p = 0; p < 4; ++p) bytes.insert(bytes.end(), VideoPlane(p), VideoPlane(p) + 38400);
  return bytes;
}

// A background with every colour: 16 columns of bars.
void DrawColourColumns() {
  // Column c covers x from 40 * c to 40 * c + 39, so tests can work out the background as x / 40.
  for (int colour = 0; colour < 16; ++colour) {
    SetFillStyle(SolidFill, colour);
    Bar(colour * 40, 0, colour * 40 + 39, 479);
  }
}

// The index port selects which register the data port shows, so it has to be written first.
uint8_t GcRegister(uint8_t index) {
  VgaOutPort(PortGraphicsIndex, index);
  return VgaInPort(PortGraphicsData);
}

TEST_F(Graphics, ModeSetResultsFollowTheAdapter) {
  struct Case {
    EmulatedAdapter adapter;
    GraphDriver driver;
    // For a refused mode maxY is -1 and is not compared, since there is no screen to measure.
    int result, maxY;
  } cases[] = {
      {EmulatedAdapter::Vga, GraphDriver::Vga, GraphOk, 479},
      {EmulatedAdapter::Vga, GraphDriver::Ega, GraphOk, 349},
      {EmulatedAdapter::Ega, GraphDriver::Ega, GraphOk, 349},
      {EmulatedAdapter::Ega, GraphDriver::Vga, GraphNotDetected, -1},
      {EmulatedAdapter::Cga, GraphDriver::Ega, GraphNotDetected, -1},
  };
  for (const Case& c : cases) {
    StartVideoMachine(c.adapter);
    EXPECT_EQ(InitGraph(c.driver), c.result) << static_cast<int>(c.adapter);
    EXPECT_EQ(GraphResult(), c.result);
    EXPECT_EQ(GraphResult(), GraphOk);  // reading the result resets it
    EXPECT_EQ(InGraphicsMode(), c.result == GraphOk);
    if (c.result == GraphOk) {
      EXPECT_EQ(GetMaxX(), 639);
      EXPECT_EQ(GetMaxY(), c.maxY);
    }
    // Also runs after a refused InitGraph, and graphics mode must read as off in either case.
    CloseGraph();
    EXPECT_FALSE(InGraphicsMode());
  }
}

TEST_F(Graphics, ModeSetClearsTheScreenAndTheDrawingState) {
  // Each setting is moved off its default here, so that one surviving the second InitGraph shows
  // up below.
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 639, 479);
  SetViewPort(10, 10, 100, 100, false);
  SetColor(2);
  SetLineStyle(UserBitLine, 0x0F0F, NormalWidth);
  SetWriteMode(XorPut);
  SetTextJustify(CenterText, BottomText);
  MoveTo(5, 6);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 0, -1, -1, 0)), "");
  const ViewportSettings viewport = GetViewSettings();
  EXPECT_EQ(viewport.x1, 0);
  EXPECT_EQ(viewport.y2, 479);
  EXPECT_TRUE(viewport.clip);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetX(), 0);
  int horizontal, vertical;
  GetTextJustify(&horizontal, &vertical);
  EXPECT_EQ(horizontal, LeftText);
  EXPECT_EQ(vertical, TopText);
  Bar(0, 0, 9, 0);    // solid fill in colour 15
  Line(0, 1, 15, 1);  // solid line in copy mode
  // Repeated on purpose: if XOR mode were still on, the second line would erase the first.
  Line(0, 1, 15, 1);
  EXPECT_EQ(ScreenDiffers([](int x, int y) { return y <= 1 && x < (y == 0 ? 10 : 16) ? 15 : 0; }), "");
}

TEST_F(Graphics, BarFillsCornersIncludedInsideTheViewport) {
  SetViewPort(100, 50, 199, 149, true);
  SetFillStyle(SolidFill, 4);
  // In screen coordinates this runs from (90, 40) to (120, 80), and the viewport cuts it at x =
  // 100 and y = 50.
  Bar(-10, -10, 20, 30);
  EXPECT_EQ(ScreenDiffers(BoxOf(100, 50, 120, 80, 4)), "");
  Bar(105, 110, 90, 80);  // corners the other way round; clipped at the right and bottom
  // The reversed bar is (190, 130) to (205, 160) on the screen, cut at 199 and 149. The two boxes
  // do not overlap, so | simply joins them.
  EXPECT_EQ(ScreenDiffers([](int x, int y) {
              return BoxOf(100, 50, 120, 80, 4)(x, y) | BoxOf(190, 130, 199, 149, 4)(x, y);
            }),
            "");
  ClearDevice();
  SetViewPort(100, 50, 199, 149, false);  // no clipping: only the screen's edges
  // On the screen this is (-10, -10) to (5, 5), of which the part from (0, 0) on remains.
  Bar(-110, -60, -95, -45);
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 0, 5, 5, 4)), "");
}

TEST_F(Graphics, BarSpansCoverExactlyTheirPixelsAcrossByteEdges) {
  struct Case {
    // Chosen by where the ends fall in bytes of eight pixels: {5, 6} lies inside one byte, {7, 8}
    // takes one pixel from each of two, {0, 7} fills one exactly, and {1, 638} has partial bytes
    // at both ends of a run of whole ones.
    int x1, x2;
  } cases[] = {{3, 12}, {0, 7}, {8, 8}, {7, 8}, {5, 6}, {1, 638}, {632, 639}};
  for (const Case& c : cases) {
    ClearDevice();
    SetFillStyle(SolidFill, 9);
    Bar(c.x1, 20, c.x2, 21);
    EXPECT_EQ(ScreenDiffers(BoxOf(c.x1, 20, c.x2, 21, 9)), "") << c.x1 << ".." << c.x2;
  }
}

// The bar ignores the XOR write mode and fills in copy mode; an empty fill
// is the background colour 0.
TEST_F(Graphics, BarCopiesWhateverTheWriteModeAndEmptyFillErases) {
  SetFillStyle(SolidFill, 5);
  Bar(0, 0, 99, 99);
  SetWriteMode(XorPut);
  SetFillStyle(SolidFill, 3);
  // Overlaps the first bar from x = 50 to 99, where XOR would leave 5 ^ 3 = 6 instead of 3.
  Bar(50, 0, 149, 99);
  EXPECT_EQ(ScreenDiffers([](int x, int y) { return y < 100 && x < 150 ? (x < 50 ? 5 : 3) : 0; }), "");
  SetFillStyle(EmptyFill, 3);
  Bar(0, 0, 74, 99);
  EXPECT_EQ(ScreenDiffers([](int x, int y) { return y < 100 && x >= 75 && x < 150 ? 3 : 0; }), "");
}

TEST_F(Graphics, LinePatternsStartAtTheFirstPointWithBitFifteen) {
  struct Case {
    // Bit 15 is the first pixel drawn, and the 16 bits repeat. 0x8001 has bits 15 and 0 set, so
    // pixels 0, 15 and 16 of the line are lit. Drawn from x = 19 down to 4, its 16 pixels light
    // only the two ends.
    uint16_t pattern;
    int x1, x2;
    const char* pixels;  // x = 0 .. 19 on the row
  } cases[] = {
      {0xF0F0, 0, 19, "####....####....####"},
      {0xF0F0, 19, 0, "####....####....####"},  // from the right: the pattern's start is x = 19
      {0x8001, 0, 19, "#..............##..."},
      {0x8001, 19, 4, "....#..............#"},
      {0xFFFF, 2, 5, "..####.............."},
  };
  for (const Case& c : cases) {
    ClearDevice();
    SetColor(12);
    SetLineStyle(UserBitLine, c.pattern, NormalWidth);
    Line(c.x1, 7, c.x2, 7);
    std::string row;
    for (int x = 0; x < 20; ++x) row += PlanePixel(x, 7) == 12 ? '#' : '.';
    EXPECT_EQ(row, c.pixels) << std::hex << c.pattern << " from " << std::dec << c.x1;
  }
  // With SolidLine the pattern argument has no effect: 0 still draws.
  SetLineStyle(SolidLine, 0, NormalWidth);
  ClearDevice();
  Line(0, 0, 0, 0);
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 0, 0, 0, 12)), "");
}

TEST_F(Graphics, SlantedLinesHaveOnePixelPerStepOfTheLongerAxis) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 7, 7}, {10, 3, 2, 40}, {600, 100, 20, 110}, {5, 5, 5, 60}, {30, 9, 31, 200}};
  for (const Case& c : cases) {
    ClearDevice();
    SetColor(1);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PlanePixel(c.x1, c.y1), 1);
    EXPECT_EQ(PlanePixel(c.x2, c.y2), 1);
    const bool steep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
    // Both ends count, hence the + 1: from (10, 3) to (2, 40) the longer axis takes 37 steps and
    // the line has 38 pixels.
    const int length = std::max(std::abs(c.y2 - c.y1), std::abs(c.x2 - c.x1)) + 1;
    int total = 0;
    for (int y = 0; y < 480; ++y) {
      int inRow = 0;
      for (int x = 0; x < 640; ++x) inRow += PlanePixel(x, y) == 1;
      // A steep line has exactly one pixel in each row it passes. A flatter one may have several
      // in a row, so for those only the ends and the total are checked.
      if (steep && y >= std::min(c.y1, c.y2) && y <= std::max(c.y1, c.y2)) {
        EXPECT_EQ(inRow, 1) << "row " << y;
      }
      total += inRow;
    }
    EXPECT_EQ(total, length);
  }
}

TEST_F(Graphics, XorLinesDrawnTwiceRestoreTheScreen) {
  DrawColourColumns();
  const std::vector<uint8_t> before = Planes();
  SetWriteMode(XorPut);
  SetColor(6);
  for (int pass = 0; pass < 2; ++pass) {
    Line(3, 5, 630, 470);
    Line(0, 240, 639, 240);
    SetLineStyle(UserBitLine, 0xCCCC, NormalWidth);
    Line(600, 2, 10, 400);
    // Back to solid, so that the second pass draws its first two lines just as the first pass did.
    SetLineStyle(SolidLine, 0, NormalWidth);
    // Proves that the first pass changed the screen; lines that drew nothing would also pass the
    // final comparison. x = 100 lies in column 2, so the pixel is 2 ^ 6 = 4.
    if (pass == 0) {
      EXPECT_EQ(PlanePixel(100, 240), (100 / 40) ^ 6);
    }
  }
  EXPECT_EQ(Planes(), before);
}

TEST_F(Graphics, RectangleDrawsEachOutlinePixelOnce) {
  auto outline = [](int x, int y) {
    const bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 15;
    return inside && (x == 10 || x == 20 || y == 10 || y == 15);
  };
  SetColor(3);
  Rectangle(20, 15, 10, 10);
  EXPECT_EQ(ScreenDiffers([&](int x, int y) { return outline(x, y) ? 3 : 0; }), "");
  ClearDevice();
  DrawColourColumns();
  const std::vector<uint8_t> before = Planes();
  // XOR exposes pixels drawn twice: a corner shared by two sides would return to the background
  // colour and show as a gap.
  SetWriteMode(XorPut);
  SetColor(15);
  Rectangle(30, 10, 45, 11);  // two rows: no left or right side between them
  Rectangle(10, 10, 20, 15);
  EXPECT_EQ(ScreenDiffers([&](int x, int y) {
              const bool twoRows = x >= 30 && x <= 45 && y >= 10 && y <= 11;
              return (x / 40) ^ (outline(x, y) || twoRows ? 15 : 0);
            }),
            "");
  Rectangle(10, 10, 20, 15);
  Rectangle(30, 10, 45, 11);
  EXPECT_EQ(Planes(), before);
}

TEST_F(Graphics, ViewportClipsLinesAndPixelsAndOffsetsThem) {
  SetViewPort(10, 10, 19, 19, true);
  SetColor(7);
  // The viewport's corner is added to each point, so this lies on screen row 15 and is cut to x =
  // 10 to 19. Of the pixels below, (-1, 0) and (10, 9) fall one step outside and must vanish,
  // while (9, 9) lands on the last pixel inside.
  Line(-5, 5, 30, 5);
  PutPixel(-1, 0, 7);
  PutPixel(0, 0, 7);
  PutPixel(9, 9, 7);
  PutPixel(10, 9, 7);
  EXPECT_EQ(ScreenDiffers([](int x, int y) {
              return (y == 15 && x >= 10 && x <= 19) || (x == 10 && y == 10) || (x == 19 && y == 19) ? 7 : 0;
            }),
            "");
  EXPECT_EQ(GetPixel(0, 5), 7);
  EXPECT_EQ(GetPixel(-10, -10), 0);
  ClearDevice();
  SetViewPort(10, 10, 19, 19, false);
  Line(-20, 0, 700, 0);  // only the screen's edges clip
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 10, 639, 10, 7)), "");
}

TEST_F(Graphics, ViewportsOutsideTheScreenAreRefused) {
  // The refused calls below must leave this viewport as it is.
  SetViewPort(5, 6, 7, 8, true);
  struct Case {
    // One case for each rule: left edge below 0, right edge past 639, bottom past 479, and left or
    // top beyond its opposite edge.
    int x1, y1, x2, y2;
  } cases[] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}, {0, 20, 10, 10}};
  for (const Case& c : cases) {
    SetViewPort(c.x1, c.y1, c.x2, c.y2, false);
    EXPECT_EQ(GraphResult(), GraphError);
    const ViewportSettings viewport = GetViewSettings();
    EXPECT_EQ(viewport.x1, 5);
    EXPECT_EQ(viewport.y2, 8);
  }
  // Moves off the corner first, so that the zeros read below come from the new viewport.
  MoveTo(3, 4);
  SetViewPort(0, 0, 639, 479, true);
  EXPECT_EQ(GraphResult(), GraphOk);
  EXPECT_EQ(GetX(), 0);  // a new viewport starts at its corner
  EXPECT_EQ(GetY(), 0);
}

TEST_F(Graphics, GetPixelReadsTheFourPlanes) {
  // A row takes 80 bytes and the top bit is the leftmost pixel, so byte 80 * 3 + 2 holds x = 16 to
  // 23 of row 3. The arguments after the offset go to planes 0 to 3, worth 1, 2, 4 and 8.
  StorePlanes(80 * 3 + 2, 0x80, 0x80, 0x00, 0x80);  // x = 16: colours 1 + 2 + 8
  StorePlanes(80 * 3 + 3, 0x00, 0x00, 0x01, 0x00);  // x = 31: colour 4
  EXPECT_EQ(GetPixel(16, 3), 11);
  EXPECT_EQ(GetPixel(17, 3), 0);
  EXPECT_EQ(GetPixel(31, 3), 4);
  EXPECT_EQ(GetPixel(640, 3), 0);
  SetViewPort(16, 3, 100, 100, true);
  EXPECT_EQ(GetPixel(0, 0), 11);
}

TEST_F(Graphics, ImagesHoldFourPlaneSectionsARowWithBitThreeFirst) {
  const int colours[10] = {8, 4, 2, 1, 0, 0, 0, 0, 0, 15};
  for (int i = 0; i < 10; ++i) PutPixel(5 + i, 40, colours[i]);
  PutPixel(5, 41, 3);
  // A 4-byte header, then for each row four planes of whole bytes: 10 pixels need 2 bytes a plane,
  // so 4 + 2 * 4 * 2 = 20.
  ASSERT_EQ(ImageSize(5, 40, 14, 41), 20u);
  uint8_t image[20];
  GetImage(14, 41, 5, 40, image);  // corners in any order
  // The header is two 16-bit numbers, low byte first. In row 0 the plane of bit 3 holds the first
  // pixel (colour 8) as 0x80 and the tenth (colour 15) as 0x40 in its second byte.
  const uint8_t expected[20] = {9,    0,    1,    0,                                        // width - 1, height - 1
                                0x80, 0x40, 0x40, 0x40, 0x20, 0x40, 0x10, 0x40,             // row 0: bits 3, 2, 1, 0
                                0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00};            // row 1
  for (int i = 0; i < 20; ++i) EXPECT_EQ(image[i], expected[i]) << "byte " << i;
  struct Size {
    int x1, y1, x2, y2;
    // Widths round up to whole bytes in each plane: 8 pixels give 4 + 4 = 8 bytes, and 9 pixels
    // give 4 + 8 = 12.
    uint32_t bytes;
  } sizes[] = {{0, 0, 0, 0, 8}, {0, 0, 7, 0, 8}, {0, 0, 8, 0, 12}, {0, 0, 639, 479, 4 + 320 * 480}};
  for (const Size& s : sizes) EXPECT_EQ(ImageSize(s.x1, s.y1, s.x2, s.y2), s.bytes);
}

TEST_F(Graphics, ImagesComeBackWhereverTheyArePut) {
  // The colour depends on both x and y, so a row or column out of place shows. The image is 37
  // pixels wide and taken from x = 3, so neither its width nor its start fits whole bytes.
  auto pattern = [](int x, int y) { return (x * 7 + y * 3 + x * y) % 16; };
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 37; ++x) PutPixel(3 + x, 100 + y, pattern(x, y));
  std::vector<uint8_t> image(ImageSize(3, 100, 39, 112));
  GetImage(3, 100, 39, 112, image.data());
  struct Case {
    // x = 21 needs a shift within the byte, 0 and 8 need none, and at (603, 467) the image ends
    // exactly in the last pixel, (639, 479).
    int x, y;
  } places[] = {{21, 200}, {0, 0}, {8, 5}, {603, 467}};
  for (const Case& at : places) {
    ClearDevice();
    PutImage(at.x, at.y, image.data(), CopyPut);
    EXPECT_EQ(ScreenDiffers([&](int x, int y) {
                const bool in = x >= at.x && x < at.x + 37 && y >= at.y && y < at.y + 13;
                return in ? pattern(x - at.x, y - at.y) : 0;
              }),
              "")
        << "at " << at.x << ", " << at.y;
  }
}

TEST_F(Graphics, PutOperationsCombineImageAndScreen) {
  // The image: colour x % 16 in each column; the screen: colour y in each row.
  for (int x = 0; x < 16; ++x) {
    SetColor(x);
    Line(x, 300, x, 315);
  }
  std::vector<uint8_t> image(ImageSize(0, 300, 15, 315));
  GetImage(0, 300, 15, 315, image.data());
  struct Case {
    int operation;
    int (*combine)(int screen, int image);
  } cases[] = {
      {CopyPut, [](int, int i) { return i; }},
      {XorPut, [](int s, int i) { return s ^ i; }},
      {OrPut, [](int s, int i) { return s | i; }},
      {AndPut, [](int s, int i) { return s & i; }},
      {NotPut, [](int, int i) { return ~i & 15; }},
  };
  for (const Case& c : cases) {
    // The background is drawn anew for each operation, as the previous one changed it. Rows of
    // colour y under columns of colour x cover all 256 pairs.
    for (int y = 0; y < 16; ++y) {
      SetFillStyle(SolidFill, y);
      Bar(3, 10 + y, 18, 10 + y);
    }
    PutImage(3, 10, image.data(), c.operation);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(PlanePixel(3 + x, 10 + y), c.combine(y, x))
            << "operation " << c.operation << " at " << x << ", " << y;
    // Columns 2 and 19 flank the image at 3 to 18 and share bytes with its edges, so they stay 0
    // only if those bytes are written in part.
    EXPECT_EQ(PlanePixel(2, 10), 0);
    EXPECT_EQ(PlanePixel(19, 10), 0);
  }
}

TEST_F(Graphics, PutImageClipsToTheViewportAndTheScreen) {
  SetFillStyle(SolidFill, 10);
  Bar(0, 0, 19, 19);
  std::vector<uint8_t> image(ImageSize(0, 0, 19, 19));
  GetImage(0, 0, 19, 19, image.data());
  ClearDevice();
  // Of the 20 by 20 image, 10 by 10 pixels fit here. At (-15, -5) its columns 15 to 19 and rows 5
  // to 19 remain, which is 5 by 15 on the screen.
  PutImage(630, 470, image.data(), CopyPut);
  PutImage(-15, -5, image.data(), CopyPut);
  EXPECT_EQ(ScreenDiffers([](int x, int y) {
              return BoxOf(630, 470, 639, 479, 10)(x, y) | BoxOf(0, 0, 4, 14, 10)(x, y);
            }),
            "");
  ClearDevice();
  SetViewPort(100, 100, 109, 104, true);
  // Starts at (97, 97) on the screen and reaches past the viewport on all sides, so exactly the
  // viewport is filled.
  PutImage(-3, -3, image.data(), CopyPut);
  EXPECT_EQ(ScreenDiffers(BoxOf(100, 100, 109, 104, 10)), "");
}

TEST_F(Graphics, ClearDeviceClearsTheWholeScreenAndKeepsTheViewport) {
  DrawColourColumns();
  SetViewPort(10, 10, 20, 20, true);
  MoveTo(4, 4);
  // The viewport does not limit the clearing, but the current position returns to its corner.
  ClearDevice();
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 0, -1, -1, 0)), "");
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetViewSettings().x1, 10);
}

// The program's own routines leave the adapter in other states (scrolling
// leaves write mode 1); the library sets what it needs and leaves its
// defaults behind.
TEST_F(Graphics, DrawingDoesNotDependOnTheRegistersItFinds) {
  // Leaves states that spoil a draw relying on defaults: write mode 1 copies the latches instead
  // of the data, a bit mask of 0 lets no new bits through, and map mask 1 opens plane 0 alone. It
  // is called again before each operation, because the one before has put the defaults back.
  auto disturb = [] {
    SetGc(GcMode, 0x09);
    SetGc(GcEnableSetReset, 0x0F);
    SetGc(GcSetReset, 0x05);
    SetGc(GcDataRotate, 0x1B);
    SetGc(GcBitMask, 0x00);
    SetGc(GcReadMapSelect, 2);
    SetMapMask(0x01);
  };
  disturb();
  SetFillStyle(SolidFill, 12);
  Bar(1, 1, 10, 2);
  disturb();
  PutPixel(20, 1, 6);
  disturb();
  SetColor(9);
  Line(30, 1, 40, 1);
  disturb();
  EXPECT_EQ(GetPixel(20, 1), 6);
  // Only GetPixel ran since the last disturb, so these checks show that even a read leaves the
  // defaults behind.
  EXPECT_EQ(GcRegister(GcMode), 0x00);
  EXPECT_EQ(GcRegister(GcBitMask), 0xFF);
  EXPECT_EQ(GcRegister(GcDataRotate), 0x00);
  EXPECT_EQ(SequencerMapMask(), 0x0F);
  std::vector<uint8_t> image(ImageSize(0, 0, 47, 3));
  disturb();
  GetImage(0, 0, 47, 3, image.data());
  ClearDevice();
  disturb();
  PutImage(0, 0, image.data(), CopyPut);
  EXPECT_EQ(ScreenDiffers([](int x, int y) {
              if (y == 1 && x == 20) return 6;
              if (y == 1 && x >= 30 && x <= 40) return 9;
              return BoxOf(1, 1, 10, 2, 12)(x, y);
            }),
            "");
}

TEST_F(Graphics, EgaModeDrawsIn350Lines) {
  // The fixture has started a VGA, so the machine is started again as an EGA.
  StartVideoMachine(EmulatedAdapter::Ega);
  ASSERT_EQ(InitGraph(GraphDriver::Ega), GraphOk);
  SetFillStyle(SolidFill, 2);
  Bar(0, 340, 639, 999);
  // Looks at 351 rows, one more than the mode shows, so a bar running past the bottom is seen in
  // the memory behind the screen.
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 340, 639, 349, 2), 351), "");
  EXPECT_EQ(PlaneByte(1, 80 * 350), 0);
}

TEST_F(Graphics, NothingIsDrawnOutsideGraphicsMode) {
  CloseGraph();
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 479);
  PutPixel(1, 1, 15);
  Line(0, 0, 100, 100);
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 0, -1, -1, 0)), "");
}

TEST_F(Graphics, HugeCoordinatesEndQuickly) {
  SetColor(4);
  // The ends are 4000000000 apart, more than a signed 32-bit int can hold, and visiting that many
  // pixels would take very long. The line has to be cut to the screen without doing either.
  Line(-2000000000, 10, 2000000000, 10);
  EXPECT_EQ(ScreenDiffers(BoxOf(0, 10, 639, 10, 4)), "");
  SetFillStyle(SolidFill, 4);
  Bar(-2000000000, 20, 2000000000, 20);
  EXPECT_EQ(PlanePixel(639, 20), 4);
}

}  // namespace
