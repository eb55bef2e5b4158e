#include "player/display/bitmap_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos/codepage.h"
#include "platform/host/png_writer.h"
#include "platform/host/screen_image.h"
#include "player/base/directories.h"
#include "player/base/geometry.h"
#include "player/base/palettes.h"
#include "tests/player/display/toolkit_screen.h"

namespace {

struct Size {
  uint8_t widthBytes, height;
};

// A font file of four small fonts whose glyph bytes and advances are
// functions of font, character, column and row, written in the file's
// layout independently of the reader: the sizes, then per font the
// advance table and the glyphs, column by column.
constexpr Size TestSizes[4] = {{1, 5}, {2, 3}, {1, 7}, {2, 4}};
constexpr uint8_t FullColumn = 'I';  // a glyph whose first column is lit in every row, advance 9

uint8_t TestAdvance(int font, int c) { return c == FullColumn ? 9 : static_cast<uint8_t>((c * 3 + font) % 11 + 1); }

uint8_t TestGlyphByte(int font, int c, int column, int row, int variant) {
  if (c == FullColumn) return column == 0 ? 0x80 : 0;
  return static_cast<uint8_t>(c * 29 + font * 71 + column * 13 + row * 5 + variant * 101 + 1);
}

std::string TestFontFile(int variant = 0) {
  std::string file;
  for (const Size& s : TestSizes) {
    file.push_back(static_cast<char>(s.widthBytes));
    file.push_back(static_cast<char>(s.height));
  }
  for (int font = 1; font <= 4; ++font) {
    const Size& s = TestSizes[font - 1];
    for (int c = 0; c < 256; ++c) file.push_back(static_cast<char>(TestAdvance(font, c)));
    for (int c = 0; c < 256; ++c) {
      for (int column = 0; column < s.widthBytes; ++column) {
        for (int row = 0; row < s.height; ++row) file.push_back(static_cast<char>(TestGlyphByte(font, c, column, row, variant)));
      }
    }
  }
  return file;
}

class BitmapTextTest : public ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    StartBitmapText();
    WriteHostFile(scratch.File("FONTS.FNT"), TestFontFile());
    memoryBeforeFonts = FreeMemory();
    ASSERT_EQ(OpenBitmapFonts("C:\\FONTS.FNT"), FontOk);
    SetTextAlign(0, 2);  // left, top
    SetFillPattern(1, 3);
    FillBar(0, 0, 639, 479);
    SetDrawColour(9);
  }

  void TearDown() override {
    ReleaseBitmapText();
    EXPECT_EQ(FreeMemory(), memoryBeforeFonts) << "the fonts' blocks were not given back";
    ToolkitScreenTest::TearDown();
  }

  // The glyph of the test font at (x, y) in colour over colour 3; in opaque
  // mode the clear pixels of the advance in background.
  static void ExpectGlyph(int font, int c, int x, int y, int colour, int variant = 0, int background = -1) {
    const Size& s = TestSizes[font - 1];
    for (int column = 0; column < s.widthBytes; ++column) {
      for (int row = 0; row < s.height; ++row) {
        uint8_t bits = TestGlyphByte(font, c, column, row, variant);
        for (int bit = 0; bit < 8; ++bit) {
          int px = x + 8 * column + bit;
          bool set = (bits & (0x80 >> bit)) != 0;
          int expected = set ? colour : (background >= 0 && 8 * column + bit < TestAdvance(font, c)) ? background : 3;
          ASSERT_EQ(PlanePixel(px, y + row), expected) << "font " << font << " char " << c << " at " << px << "," << y + row;
        }
      }
    }
  }

  // The top-left lit pixel of colour 9 on the screen.
  static Point FirstLit() {
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (PlanePixel(x, y) == 9) return Point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
      }
    }
    return Point{-1, -1};
  }

  uint32_t memoryBeforeFonts = 0;
};

TEST_F(BitmapTextTest, EachFontsGlyphsComeFromTheirPlaceInTheFile) {
  struct Case {
    int font, c, x, y;
  };
  // x = 16 is byte aligned; x = 21 shifts every glyph byte across two screen bytes.
  const Case cases[] = {{1, 0, 16, 10}, {1, 'A', 21, 30}, {2, 'A', 16, 50}, {2, 255, 21, 70},
                        {3, 200, 16, 90}, {3, 'z', 21, 110}, {4, 1, 16, 130}, {4, 255, 21, 150}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.font);
    SelectFont(static_cast<uint8_t>(k.font));
    EXPECT_EQ(Graphics.textHeight, TestSizes[k.font - 1].height);
    DrawText(std::string(1, static_cast<char>(k.c)), static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
    ExpectGlyph(k.font, k.c, k.x, k.y, 9);
  }
  // The controller is back at its defaults for the library.
  SetFillPattern(1, 5);
  FillBar(300, 300, 301, 300);
  EXPECT_EQ(PlanePixel(300, 300), 5);
  EXPECT_EQ(PlanePixel(302, 300), 3);
}

TEST_F(BitmapTextTest, WidthIsTheSumOfTheCurrentAdvances) {
  SelectFont(3);
  EXPECT_EQ(TextWidth("Ab\x80"), TestAdvance(3, 'A') + TestAdvance(3, 'b') + TestAdvance(3, 0x80));
  EXPECT_EQ(TextWidth(""), 0);
  SelectFont(9);  // any number above 3 selects font 4
  EXPECT_EQ(CurrentFont(), 4);
  EXPECT_EQ(Graphics.textHeight, 4);
  EXPECT_EQ(TextWidth("Ab"), TestAdvance(4, 'A') + TestAdvance(4, 'b'));
}

TEST_F(BitmapTextTest, JustificationMovesTheTextsCorner) {
  SelectFont(3);  // height 7; "IIIII" is 45 pixels wide
  struct Case {
    int16_t horizontal, vertical;
    Point corner;
  };
  const Case cases[] = {
      {1, 2, {78, 200}},         // centred at x = 100: 100 - 45 div 2
      {2, 2, {55, 200}},         // right
      {0, 0, {100, 193}},        // bottom: y - height
      {0, 1, {100, 197}},        // vertical centre: y - height div 2
      {1, 1, {78, 197}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.horizontal << "," << k.vertical);
    SetFillPattern(1, 3);  // erasing the last text
    FillBar(0, 0, 639, 479);
    SetDrawColour(9);
    SetTextAlign(k.horizontal, k.vertical);
    DrawText("IIIII", 100, 200);
    EXPECT_EQ(FirstLit(), k.corner);
    EXPECT_EQ(PlanePixel(k.corner.x + 36, k.corner.y + 6), 9);  // the fifth I, bottom row
  }
}

TEST_F(BitmapTextTest, DrawCharAtPenUsesOnlyTheVerticalJustificationAndAdvances) {
  SelectFont(3);
  SetTextAlign(2, 0);  // right (ignored at the pen), bottom
  MovePen(40, 60);
  DrawCharAtPen(FullColumn);
  DrawCharAtPen(FullColumn);
  EXPECT_EQ(Graphics.penX, 58);
  EXPECT_EQ(FirstLit(), (Point{40, 53}));
  EXPECT_EQ(PlanePixel(49, 53), 9);
  EXPECT_EQ(PlanePixel(49, 59), 9);
  EXPECT_EQ(PlanePixel(48, 53), 3);
}

TEST_F(BitmapTextTest, ViewportOriginIsAdded) {
  SelectFont(1);
  SetViewport(100, 50, 300, 200, true);
  DrawText("I", 10, 5);
  SetViewport(0, 0, 639, 479, true);
  EXPECT_EQ(FirstLit(), (Point{110, 55}));
}

TEST_F(BitmapTextTest, OpaqueBackgroundCoversTheAdvanceAndSpacesDrawOnlyThen) {
  SetTextBackground(4, true);
  const int chars[] = {'A', 'B'};  // advances of 10 or 11 and of 2 or 3 pixels
  for (int c : chars) {
    SCOPED_TRACE(c);
    int16_t y = static_cast<int16_t>((c - 'A') * 20 + 20);
    SelectFont(2);
    DrawText(std::string(1, static_cast<char>(c)), 16, y);
    ExpectGlyph(2, c, 16, y, 9, 0, 4);
    SelectFont(1);
    DrawText(std::string(1, static_cast<char>(c)), 37, y);
    ExpectGlyph(1, c, 37, y, 9, 0, 4);
  }

  // A space: drawn like any glyph in opaque mode, nothing at all in transparent mode.
  SelectFont(1);
  DrawText(" ", 200, 100);
  ExpectGlyph(1, ' ', 200, 100, 9, 0, 4);
  SetTextBackground(0, false);
  DrawText(" ", 300, 100);
  for (int y = 100; y < 105; ++y) {
    for (int x = 300; x < 308; ++x) ASSERT_EQ(PlanePixel(x, y), 3);
  }
}

TEST_F(BitmapTextTest, GlyphsAreReadOnlyWhenAnotherFontsGlyphIsDrawn) {
  SelectFont(2);
  DrawText("A", 16, 10);
  // The file changes under the loaded font: the buffer still holds the old glyphs.
  WriteHostFile(scratch.File("FONTS.FNT"), TestFontFile(1));
  DrawText("A", 16, 30);
  ExpectGlyph(2, 'A', 16, 30, 9, 0);
  // Selecting alone reads nothing; drawing in another font and back does.
  SelectFont(1);
  SelectFont(2);
  DrawText("A", 16, 50);
  ExpectGlyph(2, 'A', 16, 50, 9, 0);
  SelectFont(4);
  DrawText("A", 16, 70);
  ExpectGlyph(4, 'A', 16, 70, 9, 1);
  SelectFont(2);
  DrawText("A", 16, 90);
  ExpectGlyph(2, 'A', 16, 90, 9, 1);

  // A font that cannot be read draws nothing; the others still work after it.
  std::filesystem::remove(scratch.File("FONTS.FNT"));
  SelectFont(3);
  DrawText("A", 16, 110);
  for (int x = 16; x < 24; ++x) ASSERT_EQ(PlanePixel(x, 110), 3);
  WriteHostFile(scratch.File("FONTS.FNT"), TestFontFile());
  DrawText("A", 16, 130);
  ExpectGlyph(3, 'A', 16, 130, 9, 0);
}

TEST_F(BitmapTextTest, BadFontFilesAreRefusedAndNothingIsKept) {
  ReleaseBitmapText();
  std::string good = TestFontFile();
  std::string tooLarge = good;
  tooLarge[2] = 2;  // font 2: 2 x 23 bytes a glyph, more than the glyph buffer
  tooLarge[3] = 23;
  std::string empty = good;
  empty[6] = 0;  // font 4 without rows
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t memory;
    uint8_t result;
  };
  const Case cases[] = {
      {"missing", "", 200000, FontFileError},
      {"shorter than the sizes", good.substr(0, 7), 200000, FontFileInvalid},
      {"sizes only", good.substr(0, 8), 200000, FontFileInvalid},
      {"one byte short", good.substr(0, good.size() - 1), 200000, FontFileInvalid},
      {"too large", tooLarge, 200000, FontFileInvalid},
      {"no rows", empty, 200000, FontFileInvalid},
      {"memory short of the glyph buffer", good, 11000, FontNoMemory},
      {"enough memory", good, 13000, FontOk},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StartMemory(k.memory);
    std::filesystem::remove(scratch.File("FONTS.FNT"));
    if (!k.bytes.empty()) WriteHostFile(scratch.File("FONTS.FNT"), k.bytes);
    EXPECT_EQ(OpenBitmapFonts("C:\\FONTS.FNT"), k.result);
    EXPECT_EQ(BitmapFontsOpen(), k.result == FontOk);
    if (k.result != FontOk) {
      EXPECT_EQ(FreeMemory(), k.memory);
      SelectFont(2);
      EXPECT_EQ(TextWidth("AB"), 0);
      DrawText("AB", 16, 16);
      EXPECT_EQ(FirstLit(), (Point{-1, -1}));
    }
    ReleaseBitmapText();
    EXPECT_EQ(FreeMemory(), k.memory);
  }
  StartMemory(200000);
  memoryBeforeFonts = FreeMemory();
}

TEST_F(BitmapTextTest, StartingAgainOnANewArenaForgetsTheFonts) {
  StartMemory(200000);  // the blocks of the fonts belonged to the arena before
  StartBitmapText();
  EXPECT_FALSE(BitmapFontsOpen());
  SelectFont(2);
  EXPECT_EQ(TextWidth("AB"), 0);
  ReleaseBitmapText();  // frees nothing of the arena before
  EXPECT_EQ(FreeMemory(), 200000u);
  memoryBeforeFonts = FreeMemory();
}

// The font file the build makes: every letter of the code page and every
// sign the toolkit draws has its glyph in each of the four fonts.
class FontFileTest : public ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    StartBitmapText();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
    // The font file lies beside the programs.
    ProgramDirectory = DosPathOfHost(std::filesystem::absolute(MRQ_BIN_DIR).string());
    EnsureTrailingBackslash(ProgramDirectory);
    ASSERT_EQ(OpenProgramFonts(), FontOk) << ProgramDirectory;
    SetTextAlign(0, 2);
  }
  void TearDown() override {
    ReleaseBitmapText();
    ToolkitScreenTest::TearDown();
  }

  // Pixels of colour 15 that character c draws on a cleared screen.
  static int LitPixels(uint8_t c) {
    ClearDevice();
    SetDrawColour(15);
    DrawText(std::string(1, static_cast<char>(c)), 40, 40);
    int lit = 0;
    for (int y = 40; y < 40 + Graphics.textHeight; ++y) {
      for (int x = 40; x < 80; ++x) lit += PlanePixel(x, y) == 15;
    }
    return lit;
  }
};

TEST_F(FontFileTest, EveryLetterAndSignHasItsGlyph) {
  std::vector<uint8_t> codes = {5, 6, 16, 17, 23, 24, 25, 26, 27, 249};
  for (int c = 33; c < 127; ++c) codes.push_back(static_cast<uint8_t>(c));
  for (int c = 128; c < 172; ++c) codes.push_back(static_cast<uint8_t>(c));  // the Czech and Slovak letters
  for (uint8_t font = 1; font <= 4; ++font) {
    SCOPED_TRACE(testing::Message() << "font " << int{font});
    SelectFont(font);
    for (uint8_t c : codes) {
      EXPECT_GT(TextWidth(std::string(1, static_cast<char>(c))), 0) << int{c};
      EXPECT_GT(LitPixels(c), 0) << int{c};
    }
    EXPECT_EQ(TextWidth("\x1C"), TextWidth("0")) << "the blank is as wide as a digit";
    EXPECT_EQ(TextWidth("0123456789"), 10 * TextWidth("0")) << "digits line up in columns";
    EXPECT_LT(TextWidth("i"), TextWidth("m")) << "proportional, as the source is";
    EXPECT_EQ(LitPixels(28), 0);
    EXPECT_EQ(LitPixels(' '), 0);
  }
  SelectFont(HelpLineFont);
  EXPECT_LE(Graphics.textHeight, 17) << "the help's lines are 17 pixels apart";
  SelectFont(SmallFont);
  uint8_t small = Graphics.textHeight;
  SelectFont(DialogFont);
  EXPECT_GT(Graphics.textHeight, small);
}

// A sample of the four fonts on VGA and EGA, compared with the images kept
// beside this test. The image drawn is written to test_output/ in the build
// folder; after looking at it, copy it over the kept one to accept a change.
TEST_F(FontFileTest, SampleLooksAsKept) {
  const EmulatedAdapter adapters[] = {EmulatedAdapter::Vga, EmulatedAdapter::Ega};
  for (EmulatedAdapter adapter : adapters) {
    const char* name = adapter == EmulatedAdapter::Vga ? "text_sample_vga.png" : "text_sample_ega.png";
    SCOPED_TRACE(name);
    ReleaseBitmapText();
    LeaveGraphics();
    StartMachine(adapter);
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
    ASSERT_EQ(OpenProgramFonts(), FontOk);
    Palette palette{};
    std::copy(DefaultPalette.begin(), DefaultPalette.end(), palette.begin());
    SetScreenPalette(palette);
    SetFillPattern(1, 14);
    FillBar(0, 0, 639, GetMaxY());
    SetDrawColour(0);
    SetTextAlign(0, 2);
    const char* lines[] = {
        "Příliš žluťoučký kůň úpěl ďábelské ódy",
        "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ äĺľôŕ ÄĹĽÔŔ öüÖÜ 0123456789",
    };
    int16_t y = 8;
    for (uint8_t font = 1; font <= 4; ++font) {
      SelectFont(font);
      for (const char* line : lines) {
        DrawText(Utf8ToKamenicky(line), 8, y);
        y = static_cast<int16_t>(y + Graphics.textHeight + 1);
      }
      // The signs: close box, triangles, check mark, arrows, the dot, and
      // the digit blank between two bars.
      DrawText(std::string("\x05\x06 \x10 \x11 \x17 \x18 \x19 \x1A \x1B \xF9 |\x1C|"), 8, y);
      y = static_cast<int16_t>(y + Graphics.textHeight + 4);
    }
    RgbFrame frame;
    ASSERT_TRUE(CaptureScreen(&frame));
    std::string outputFolder = std::string(MRQ_BIN_DIR) + "/../test_output";
    std::filesystem::create_directories(outputFolder);
    std::string reason;
    ASSERT_TRUE(WritePngFile(outputFolder + "/" + name, frame, &reason)) << reason;
    RgbImage kept, drawn;
    ASSERT_TRUE(ReadPng(std::string(MRQ_TEST_SOURCE_DIR) + "/" + name, &kept))
        << "no kept image: look at " << outputFolder << "/" << name << " and copy it to " << MRQ_TEST_SOURCE_DIR;
    ASSERT_TRUE(ReadPng(outputFolder + "/" + name, &drawn));
    EXPECT_EQ(CompareImages(kept, drawn), "");
  }
}

}  // namespace
