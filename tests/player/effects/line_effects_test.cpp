// Orders of the row and strip patterns, recorded through a unit that notes
// each piece.
#include "player/effects/line_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// RecordPiece only appends to this list, so a test clears it before each run; otherwise the rows
// of the run before would be compared again.
std::vector<Rect> pieces;
Rect seenRegion;

void RecordPiece(const Rect& piece, const Rect& region) {
  pieces.push_back(piece);
  seenRegion = region;
}

// The row numbers (relative to the region's top) of the pieces, each checked
// to span the region's full width.
std::vector<int> RowsOf(const Rect& region) {
  std::vector<int> rows;
  for (const Rect& p : pieces) {
    // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
    EXPECT_EQ(p.y1, p.y2);
    EXPECT_EQ(p.x1, region.x1);
    EXPECT_EQ(p.x2, region.x2);
    rows.push_back(p.y1 - region.y1);
  }
  return rows;
}

struct RowCase {
  uint16_t effect;
  int rowCount;
  std::vector<int> rows;
};

TEST(RowPattern, VisitsTheRowsInTheEffectsOrder) {
  const RowCase cases[] = {
      {3, 5, {4, 0, 3, 1, 2, 2}},  // an odd count does the middle row twice
      {3, 4, {3, 0, 2, 1}},
      {3, 1, {0, 0}},
      {4, 5, {1, 2, 0, 3, 4}},     // the last step does only the bottom row
      {4, 4, {1, 2, 0, 3}},
      {4, 1, {0}},
      {5, 4, {3, 2, 1, 0}},
      {6, 4, {0, 1, 2, 3}},
      {12, 5, {3, 1, 0, 2, 4}},
      {12, 4, {3, 1, 0, 2}},
      {12, 1, {0}},
      {12, 2, {1, 0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect) + ", " + std::to_string(c.rowCount) + " rows");
    pieces.clear();
    // Rect ends are inclusive, hence the - 1: five rows give y 100 to 104. The left and top edges
    // are not zero, so a pattern that forgot the region's origin would fail in RowsOf or in the
    // comparison below.
    Rect region{40, 100, 139, static_cast<int16_t>(100 + c.rowCount - 1)};
    RunRowPattern(c.effect, region, RecordPiece);
    EXPECT_EQ(RowsOf(region), c.rows);
    EXPECT_EQ(seenRegion, region);
  }
}

TEST(RowPattern, FullScreenLineEffectsDoEveryRowOnce) {
  const Rect screen{0, 0, 639, 479};
  for (uint16_t effect : {4, 5, 6, 12}) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    pieces.clear();
    RunRowPattern(effect, screen, RecordPiece);
    std::vector<int> rows = RowsOf(screen);
    // A wrong count ends the test here. With 480 pieces and 480 counters of exactly 1 below, no
    // row is skipped and none is done twice.
    ASSERT_EQ(rows.size(), 480u);
    std::vector<int> seen(480, 0);
    for (int r : rows) ++seen[r];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 480);
  }
}

TEST(RowPattern, OtherNumbersDoNothing) {
  for (uint16_t effect : {0, 1, 2, 7, 8, 13, 65535}) {
    pieces.clear();
    RunRowPattern(effect, Rect{0, 0, 639, 479}, RecordPiece);
    EXPECT_TRUE(pieces.empty()) << "effect " << effect;
  }
}

TEST(StripPattern, StripsOf32ColumnsFromTheRightNeverLeftOfTheRegion) {
  struct StripCase {
    int width;
    // Both ends are inclusive and the order is that of the calls. Width 100 gives 68-99, 36-67 and
    // 4-35, then only the four columns left over, 0-3, instead of a strip that would start at -28.
    std::vector<std::pair<int, int>> strips;  // columns relative to the region
  };
  const StripCase cases[] = {
      {100, {{68, 99}, {36, 67}, {4, 35}, {0, 3}}},
      {65, {{33, 64}, {1, 32}, {0, 0}}},
      {64, {{32, 63}, {0, 31}}},
      {1, {{0, 0}}},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    pieces.clear();
    Rect region{264, 214, static_cast<int16_t>(264 + c.width - 1), 263};
    RunStripPattern(region, RecordPiece);
    std::vector<std::pair<int, int>> strips;
    for (const Rect& p : pieces) {
      EXPECT_EQ(p.y1, region.y1);
      EXPECT_EQ(p.y2, region.y2);
      strips.emplace_back(p.x1 - region.x1, p.x2 - region.x1);
    }
    EXPECT_EQ(strips, c.strips);
  }
}

TEST(StripPattern, FullScreenTakesTwentyStrips) {
  pieces.clear();
  RunStripPattern(Rect{0, 0, 639, 479}, RecordPiece);
  // 640 columns / 32 = 20 strips. This is an ASSERT because front() and back() are undefined on an
  // empty vector.
  ASSERT_EQ(pieces.size(), 20u);
  EXPECT_EQ(pieces.front(), (Rect{608, 0, 639, 479}));
  EXPECT_EQ(pieces.back(), (Rect{0, 0, 31, 479}));
}

}  // namespace
