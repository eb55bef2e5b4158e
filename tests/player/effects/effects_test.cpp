// The draw and erase effects on the emulated screen: what lands in the planes,
// the pieces in order with the transfer buffer size at each, the emulated
// time the pauses and fades take, and the DAC after the palette effects.
#include "player/effects/effects.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/script.h"
#include "platform/graphics/graphics.h"
#include "platform/host/display.h"
#include "platform/video/dac.h"
#include "platform/video/video_memory.h"
#include "player/base/palettes.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "tests/test_support.h"

namespace {

// The picture: every pixel coloured 1 to 15 by its place, never 0.
int PictureColour(int x, int y) { return 1 + (x * 7 + y * 5 + x / 8) % 15; }

// A screen line is 80 bytes in each of four planes, with the leftmost pixel of a byte in its top
// bit. Plane p supplies bit p of the colour. For x = 216 that is byte 27 of the line, bit 7.
int ScreenPixel(int x, int y) {
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((VideoPlane(p)[y * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
  return colour;
}

// Keeps the buffer size as it was while the piece was handled. Reading it after the effect returns
// would not do, since the size is back at 32000 by then.
struct Piece {
  Rect rect;
  uint16_t transferSize;
};
std::vector<Piece> pieces;

void RecordPiece(const Rect& piece) { pieces.push_back(Piece{piece, StreamBuffer.size}); }

// The palette register value each colour reaches the DAC through.
constexpr uint8_t DacRegisterOf[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

class EffectsTest : public ::testing::TestWithParam<EmulatedAdapter> {
 protected:
  // The machine settings are filled in before the Start calls, and graphics mode is entered before
  // ScreenRect is taken from its limits. Adapter() is virtual and SetUp runs after construction,
  // so a derived fixture's choice of adapter is the one used.
  void SetUp() override {
    MutableMachine() = MachineConfig{};
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().adapter = Adapter();
    MutableMachine().clock = ClockKind::Virtual;
    MutableMachine().videoRate = 0;
    MutableMachine().drives = {{'C', scratch.path()}};
    StartClock();
    StartScript();
    StartDisplay();
    StartDosFiles();
    StartMemory(600000);
    ResetPlayer();
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_EQ(EnterGraphics(Adapter() == EmulatedAdapter::Ega ? AdapterKind::Ega : AdapterKind::Vga), GraphOk);
    ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};
    OpenStreamBuffer(32000);
    OpenPictureStore("C:\\picture.tmp", 156000);
    // The list is global and outlives each fixture, so pieces left by an earlier test are dropped
    // before the recorder is installed.
    pieces.clear();
    EffectPieceObserver = RecordPiece;
  }

  void TearDown() override {
    EffectPieceObserver = nullptr;
    DisposePictureStore();  // without a picture.tmp to delete this leaves an error pending
    // Takes the pending error so that it does not carry over into the next test.
    TakeIoError();
    FreeStreamBuffer();
    CloseGraph();
    // Puts the global configuration back to defaults, so that drive C: no longer points at this
    // fixture's scratch folder, which goes away with the fixture after TearDown.
    MutableMachine() = MachineConfig{};
    MutableMachine().video = VideoOutput::Headless;
    StartClock();
    StartDosFiles();
  }

  virtual EmulatedAdapter Adapter() const { return EmulatedAdapter::Vga; }

  // A width x height picture of PictureColour in the store.
  static void StorePicture(int width, int height) {
    // Rounds up to whole bytes: a width of 201 gives 26 bytes a plane and so 104 bytes a row, with
    // the four planes' parts stored one after another, plane 0 first.
    int planeBytes = (width + 7) / 8;
    std::vector<uint8_t> row(4 * planeBytes);
    RewritePictureStore();
    for (int y = 0; y < height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < width; ++x) {
        for (int p = 0; p < 4; ++p) {
          // The shift binds tighter than the &, so this tests bit p of the colour. Pixel 200 goes
          // to byte 25 of its plane's part, mask 0x80.
          if (PictureColour(x, y) >> p & 1) row[p * planeBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
      WritePictureStore(row.data(), static_cast<uint16_t>(row.size()));
    }
    EndPictureStoreAccess();
    StreamBuffer.geometry = PictureGeometry{static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0, 15, 4};
  }

  // Paints through Bar rather than an effect, so it adds nothing to the recorded pieces.
  static void FillScreen(int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(0, 0, Graphics.largestX, Graphics.largestY);
  }

  // Pixels of the screen that differ from the picture inside the region or
  // from the background outside it, counted, with the first one named.
  static std::string CheckDrawn(const Rect& region, int background) {
    long wrong = 0;
    std::string first;
    for (int y = 0; y <= Graphics.largestY; ++y) {
      for (int x = 0; x <= Graphics.largestX; ++x) {
        // Both corners are inclusive. Rect{-1, -1, -1, -1} therefore contains no screen pixel, and
        // passing it demands the background colour over the whole screen.
        bool inside = x >= region.x1 && x <= region.x2 && y >= region.y1 && y <= region.y2;
        int expected = inside ? PictureColour(x - region.x1, y - region.y1) : background;
        // The && short-circuits, so the count rises for wrong pixels alone, and the position is
        // kept just for the first of them.
        if (ScreenPixel(x, y) != expected && wrong++ == 0) {
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels wrong, first at " + first;
  }

  ScratchFolder scratch;
};

// The transfer buffer size each family works with.
uint16_t TransferSizeOf(uint16_t effect) {
  if (effect == 3 || effect == 4 || effect == 5 || effect == 6 || effect == 12) return 500;
  if (effect >= 8 && effect <= 11) return 7700;
  return 32000;
}

TEST_F(EffectsTest, EveryDrawEffectCopiesThePictureIntoTheRegionOnly) {
  const Rect region{216, 215, 416, 263};  // 201 x 49, left edge on a byte
  StorePicture(201, 49);
  for (uint16_t effect = 1; effect <= 12; ++effect) {
    SCOPED_TRACE("draw effect " + std::to_string(effect));
    // Without a fresh black screen the previous effect's picture would still be there and hide
    // pixels this effect failed to draw. The picture itself has no colour 0, so a missed pixel
    // shows.
    FillScreen(0);
    pieces.clear();
    RunDrawEffect(effect, region);
    EXPECT_EQ(CheckDrawn(region, 0), "");
    // Guards the loop below, which would pass without checking anything on an empty list.
    ASSERT_FALSE(pieces.empty());
    for (const Piece& p : pieces) {
      EXPECT_GE(p.rect.x1, region.x1);
      EXPECT_LE(p.rect.x2, region.x2);
      EXPECT_GE(p.rect.y1, region.y1);
      EXPECT_LE(p.rect.y2, region.y2);
      EXPECT_EQ(p.transferSize, TransferSizeOf(effect));
    }
    EXPECT_EQ(StreamBuffer.size, 32000);
  }
}

// The region meets the 32 x 24 grid's column 13 (416 to 447) in x = 416 and its row 8 (192 to 215)
// in y = 215. Clamping leaves pieces one pixel wide or high there. Screen column 416 is picture
// column 416 - 216 = 200, the last one.
TEST_F(EffectsTest, DrawEffectTenDrawsTheOnePixelColumnAndRowWhereTheRegionTouchesACell) {
  const Rect region{216, 215, 416, 263};
  StorePicture(201, 49);
  FillScreen(0);
  RunDrawEffect(10, region);
  for (int y = region.y1; y <= region.y2; ++y) {
    ASSERT_EQ(ScreenPixel(416, y), PictureColour(200, y - region.y1)) << y;
  }
  for (int x = region.x1; x <= region.x2; ++x) ASSERT_EQ(ScreenPixel(x, 215), PictureColour(x - region.x1, 0)) << x;
  std::set<std::pair<int, int>> columns, rows;
  for (const Piece& p : pieces) {
    columns.emplace(p.rect.x1, p.rect.x2);
    rows.emplace(p.rect.y1, p.rect.y2);
  }
  EXPECT_TRUE(columns.count({416, 416}));
  EXPECT_TRUE(rows.count({215, 215}));
}

TEST_F(EffectsTest, DrawNumbersOutsideOneToTwelveDrawNothing) {
  StorePicture(100, 50);
  for (uint16_t effect : {0, 13, 14, 99, 65535}) {
    FillScreen(0);
    // Read after the fill, so that just the effect's own time is measured.
    uint64_t before = EmulatedMs();
    RunDrawEffect(effect, Rect{264, 214, 363, 263});
    EXPECT_EQ(CheckDrawn(Rect{-1, -1, -1, -1}, 0), "") << effect;
    EXPECT_TRUE(pieces.empty()) << effect;
    EXPECT_EQ(EmulatedMs(), before) << effect;
  }
}

// The counts follow from the 640 x 480 screen: 480 single lines, 20 x 20 small cells or 10 x 10
// large ones. Effect 9 has 401 because its spiral visits the starting cell twice. Effect 2 is a
// fade and has its own test.
TEST_F(EffectsTest, EraseEffectsClearTheScreenPausingAMillisecondAPiece) {
  struct Case {
    uint16_t effect;
    size_t pieces;
    uint64_t ms;
  };
  const Case cases[] = {
      {1, 1, 0},  // in one step, no pause
      {3, 480, 480}, {4, 480, 480}, {5, 480, 480}, {6, 480, 480}, {12, 480, 480},
      {7, 20, 20},   {8, 400, 400}, {9, 401, 401}, {10, 400, 400}, {11, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("erase effect " + std::to_string(c.effect));
    FillScreen(9);
    pieces.clear();
    uint64_t before = EmulatedMs();
    RunEraseEffect(c.effect, ScreenRect);
    // The clock is virtual, so the pauses can be compared exactly instead of within a tolerance.
    EXPECT_EQ(EmulatedMs() - before, c.ms);
    EXPECT_EQ(pieces.size(), c.pieces);
    EXPECT_EQ(CheckDrawn(Rect{-1, -1, -1, -1}, 0), "");
    for (const Piece& p : pieces) EXPECT_EQ(p.transferSize, TransferSizeOf(c.effect));
    EXPECT_EQ(StreamBuffer.size, 32000);
  }
}

TEST_F(EffectsTest, EraseOfARegionLeavesTheRestOfTheScreen) {
  const Rect region{216, 215, 416, 263};
  // Effect 2 is left out because it clears the whole screen whatever region it is given.
  for (uint16_t effect : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    SCOPED_TRACE("erase effect " + std::to_string(effect));
    FillScreen(9);
    RunEraseEffect(effect, region);
    for (int y = 0; y <= Graphics.largestY; y += 1) {
      for (int x = 0; x <= Graphics.largestX; x += 1) {
        bool inside = x >= region.x1 && x <= region.x2 && y >= region.y1 && y <= region.y2;
        // ASSERT stops at the first wrong pixel instead of reporting up to 307200 of them, but it
        // also ends the test before the remaining effects.
        ASSERT_EQ(ScreenPixel(x, y), inside ? 0 : 9) << "(" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(EffectsTest, EraseThirteenAndOtherNumbersLeaveTheScreen) {
  for (uint16_t effect : {0, 13, 14, 256, 65535}) {
    FillScreen(9);
    // Taken after FillScreen, which itself writes to video memory.
    uint32_t changes = VideoMemoryChanges();
    uint64_t before = EmulatedMs();
    RunEraseEffect(effect, ScreenRect);
    EXPECT_EQ(VideoMemoryChanges(), changes) << effect;
    EXPECT_EQ(EmulatedMs(), before) << effect;
    EXPECT_TRUE(pieces.empty()) << effect;
  }
}

// A picture palette with the extremes the fades must reach.
void SetTestPalette() {
  for (int i = 0; i < 16; ++i) {
    // Red climbs from 0 to 255 (15 * 17), green falls from 255 to 240, and blue alternates between
    // 255 and 1, so neighbouring colours move by very different amounts during a fade.
    PicturePalette[i] = RgbColour{static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i),
                                  static_cast<uint8_t>(i % 2 == 0 ? 255 : 1)};
  }
}

// DAC components have 6 bits, hence the division by 4: 255 becomes 63, 240 becomes 60 and a blue
// of 1 becomes 0. Colours are looked up through their palette register, so colour 6 is read from
// DAC register 20.
void ExpectDacShows(const Palette& palette) {
  for (int i = 0; i < 16; ++i) {
    DacColour dac = GetDacColour(DacRegisterOf[i]);
    EXPECT_EQ(dac.red, palette[i].red / 4) << "colour " << i;
    EXPECT_EQ(dac.green, palette[i].green / 4) << "colour " << i;
    EXPECT_EQ(dac.blue, palette[i].blue / 4) << "colour " << i;
  }
}

TEST_F(EffectsTest, FadeInEndsOnThePicturePaletteAfter128RetracePeriods) {
  StorePicture(100, 50);
  SetTestPalette();
  // A marker outside the 16 picture colours, which shows whether the fade blackens the whole work
  // palette or just the part it uses.
  WorkPalette[200] = RgbColour{9, 9, 9};
  FillScreen(0);
  uint64_t before = EmulatedMs();
  RunDrawEffect(2, Rect{264, 214, 363, 263});
  // One palette setting under black and 128 steps, each after a retrace.
  uint64_t took = EmulatedMs() - before;
  // At 60 retraces a second the integer bounds come to 2133 and 2166 ms, which leaves room for a
  // first wait that starts partway through a period.
  EXPECT_GE(took, 128 * 1000 / 60);
  EXPECT_LE(took, 130 * 1000 / 60);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(WorkPalette[i], PicturePalette[i]) << i;
  EXPECT_EQ(WorkPalette[200], RgbColour{}) << "the whole work palette starts black";
  ExpectDacShows(PicturePalette);
  EXPECT_EQ(CheckDrawn(Rect{264, 214, 363, 263}, 0), "");
}

TEST_F(EffectsTest, DrawEffectOneShowsThePicturePalette) {
  StorePicture(100, 50);
  SetTestPalette();
  FillScreen(0);
  RunDrawEffect(1, Rect{264, 214, 363, 263});
  ExpectDacShows(PicturePalette);
  // Unlike the fade-in, which ends with both palettes equal, effect 1 puts the picture's colours
  // in the DAC while the work palette stays black.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(WorkPalette[i], RgbColour{}) << i;
}

TEST_F(EffectsTest, FadeOutDarkensEveryColourAndClearsTheWholeScreen) {
  SetTestPalette();
  // The fade starts from the work palette, so it is loaded with the colours that are to be
  // darkened.
  WorkPalette = PicturePalette;
  FillScreen(9);
  uint64_t before = EmulatedMs();
  // The region is deliberately smaller than the screen; the last check expects black outside it
  // too.
  RunEraseEffect(2, Rect{264, 214, 363, 263});
  uint64_t took = EmulatedMs() - before;
  EXPECT_GE(took, 127 * 1000 / 60);
  EXPECT_LE(took, 129 * 1000 / 60);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(WorkPalette[i], RgbColour{}) << i;
  for (int i = 0; i < 16; ++i) {
    DacColour dac = GetDacColour(DacRegisterOf[i]);
    EXPECT_EQ(dac.red + dac.green + dac.blue, 0) << i;
  }
  EXPECT_EQ(CheckDrawn(Rect{-1, -1, -1, -1}, 0), "") << "cleared beyond the region";
}

class EgaEffectsTest : public EffectsTest {
 protected:
  EmulatedAdapter Adapter() const override { return EmulatedAdapter::Ega; }
};

TEST_F(EgaEffectsTest, SpiralEraseCountsTheCellsBelowTheScreenWithoutPausing) {
  FillScreen(9);
  uint64_t before = EmulatedMs();
  RunEraseEffect(8, ScreenRect);
  EXPECT_EQ(pieces.size(), 300u);
  EXPECT_EQ(EmulatedMs() - before, 300u);
  EXPECT_EQ(CheckDrawn(Rect{-1, -1, -1, -1}, 0), "");
}

// The line count follows the height of the region, so the same effect that takes 480 pieces on VGA
// takes 350 here.
TEST_F(EgaEffectsTest, LineEraseDoesThe350Rows) {
  FillScreen(9);
  uint64_t before = EmulatedMs();
  RunEraseEffect(4, ScreenRect);
  EXPECT_EQ(pieces.size(), 350u);
  EXPECT_EQ(EmulatedMs() - before, 350u);
  EXPECT_EQ(CheckDrawn(Rect{-1, -1, -1, -1}, 0), "");
}

}  // namespace
