#include "player/display/icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/player/display/toolkit_screen.h"

namespace {

constexpr int IconWidth = 10, IconHeight = 6;

// The 2-bit pixel value of icon n at (x, y) in the test's icon file.
int TestPixel(int n, int x, int y, int variant) { return (x * 3 + y * 5 + n * 7 + variant) & 3; }

// An icon file of count icons of width x height: the count, then one
// record per icon (width - 1, height - 1, rows of four pixels a byte,
// the leftmost in the top bits).
std::string TestIconFile(int count, int width = IconWidth, int height = IconHeight, int variant = 0) {
  std::string file(1, static_cast<char>(count));
  for (int n = 1; n <= count; ++n) {
    file.push_back(static_cast<char>(width - 1));
    file.push_back(static_cast<char>(height - 1));
    for (int y = 0; y < height; ++y) {
      for (int byte = 0; byte < (width + 3) / 4; ++byte) {
        int packed = 0;
        for (int i = 0; i < 4; ++i) {
          int x = byte * 4 + i;
          packed |= (x < width ? TestPixel(n, x, y, variant) : 0) << (6 - 2 * i);
        }
        file.push_back(static_cast<char>(packed));
      }
    }
  }
  return file;
}

class IconsTest : public ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    StartIcons();
    WriteHostFile(scratch.File("ICONS.ICO"), TestIconFile(3));
    memoryBefore = FreeMemory();
    SetFillPattern(1, 3);
    FillBar(0, 0, 639, 479);
  }
  void TearDown() override {
    CloseIconSet(set);
    ReleaseIconBuffer();
    EXPECT_EQ(FreeMemory(), memoryBefore) << "the icons' blocks were not given back";
    ToolkitScreenTest::TearDown();
  }

  // Icon n centred on (cx, cy) in the colour roles 0, 13, 14, 15, colour 3 around it.
  static void ExpectIcon(int n, int cx, int cy, int variant) {
    const int colourOf[4] = {0, 13, 14, 15};
    int left = cx - IconWidth / 2, top = cy - IconHeight / 2;
    for (int y = top - 1; y <= top + IconHeight; ++y) {
      for (int x = left - 1; x <= left + IconWidth; ++x) {
        bool inside = x >= left && x < left + IconWidth && y >= top && y < top + IconHeight;
        int expected = inside ? colourOf[TestPixel(n, x - left, y - top, variant)] : 3;
        ASSERT_EQ(PlanePixel(x, y), expected) << "icon " << n << " at " << x << "," << y;
      }
    }
  }

  IconSet set;
  uint32_t memoryBefore = 0;
};

TEST_F(IconsTest, IconsAreDrawnCentredInTheColourRoles) {
  ASSERT_EQ(OpenIconSet(set, "C:\\ICONS.ICO", 2), IconOk);
  EXPECT_EQ(set.count, 3);
  EXPECT_EQ(set.width, IconWidth);
  EXPECT_EQ(set.height, IconHeight);
  EXPECT_EQ(set.recordSize, 2 + 3 * IconHeight);
  DrawIcon(100, 50, 1, set);
  DrawIcon(203, 77, 3, set);
  ExpectIcon(1, 100, 50, 0);
  ExpectIcon(3, 203, 77, 0);
  // Relative to the viewport, like the library's drawing.
  SetViewport(300, 200, 500, 400, true);
  DrawIcon(20, 20, 2, set);
  SetViewport(0, 0, 639, 479, true);
  ExpectIcon(2, 320, 220, 0);
}

TEST_F(IconsTest, NumbersOutsideTheSetDrawNothing) {
  ASSERT_EQ(OpenIconSet(set, "C:\\ICONS.ICO", 1), IconOk);
  std::vector<int> before = ScreenPixels();
  DrawIcon(100, 50, 0, set);
  DrawIcon(100, 50, 4, set);
  DrawIcon(100, 50, 255, set);
  EXPECT_EQ(ScreenPixels(), before);
}

TEST_F(IconsTest, TheCacheKeepsItsIconsAndReusesItsFirstNode) {
  ASSERT_EQ(OpenIconSet(set, "C:\\ICONS.ICO", 2), IconOk);  // icons 1 and 2 read now
  WriteHostFile(scratch.File("ICONS.ICO"), TestIconFile(3, IconWidth, IconHeight, 1));
  DrawIcon(20, 20, 1, set);
  DrawIcon(40, 20, 2, set);
  ExpectIcon(1, 20, 20, 0);  // from the cache
  ExpectIcon(2, 40, 20, 0);
  DrawIcon(60, 20, 3, set);  // read into the first node, in place of icon 1
  ExpectIcon(3, 60, 20, 1);
  DrawIcon(80, 20, 1, set);  // read again
  ExpectIcon(1, 80, 20, 1);
  DrawIcon(100, 20, 2, set);  // the second node was never reused
  ExpectIcon(2, 100, 20, 0);

  // An icon that cannot be read draws nothing; the set still works after it.
  std::filesystem::remove(scratch.File("ICONS.ICO"));
  std::vector<int> before = ScreenPixels();
  DrawIcon(120, 20, 3, set);
  EXPECT_EQ(ScreenPixels(), before);
  DrawIcon(140, 20, 2, set);
  ExpectIcon(2, 140, 20, 0);
}

TEST_F(IconsTest, BadIconFilesAreRefusedAndNothingIsKept) {
  std::string good = TestIconFile(3);
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t memory;
    uint8_t result;
  };
  const Case cases[] = {
      {"missing", "", 200000, IconFileError},
      {"the count alone", TestIconFile(3).substr(0, 1), 200000, IconFileInvalid},
      {"no icons", TestIconFile(0) + std::string(20, '\0'), 200000, IconFileInvalid},
      {"a record short", good.substr(0, good.size() - 1), 200000, IconFileInvalid},
      // 4 + 4 * 8 * 16 bytes of image: more than the 500-byte image buffer.
      {"too large for the image buffer", TestIconFile(1, 64, 16), 200000, IconFileInvalid},
      {"largest that fits", TestIconFile(1, 64, 15), 200000, IconOk},
      {"no memory for the cache", good, 16, IconNoMemory},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StartMemory(k.memory);
    std::filesystem::remove(scratch.File("ICONS.ICO"));
    if (!k.bytes.empty()) WriteHostFile(scratch.File("ICONS.ICO"), k.bytes);
    EXPECT_EQ(OpenIconSet(set, "C:\\ICONS.ICO", 2), k.result);
    if (k.result != IconOk) {
      EXPECT_EQ(set.count, 0);
      EXPECT_EQ(set.cache, nullptr);
      EXPECT_EQ(FreeMemory(), k.memory);
    }
    CloseIconSet(set);
    EXPECT_EQ(FreeMemory(), k.memory);
  }
  StartMemory(200000);
  memoryBefore = FreeMemory();
}

TEST_F(IconsTest, TheImageBufferIsTakenAtTheFirstIconAndGivenBack) {
  ASSERT_EQ(OpenIconSet(set, "C:\\ICONS.ICO", 1), IconOk);
  uint32_t withSet = FreeMemory();
  DrawIcon(20, 20, 1, set);
  EXPECT_EQ(FreeMemory(), withSet - IconImageBufferBytes - 12);  // 500 bytes in whole paragraphs
  ReleaseIconBuffer();
  EXPECT_EQ(FreeMemory(), withSet);
}

}  // namespace
