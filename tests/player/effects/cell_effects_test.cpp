// Visit orders, counts and clamping of the cell patterns on their grid fixed
// to the screen, recorded through a unit that notes each piece.
#include "player/effects/cell_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<Rect> pieces;

void RecordPiece(const Rect& piece, const Rect&) { pieces.push_back(piece); }

const Rect VgaScreen{0, 0, 639, 479};
const Rect EgaScreen{0, 0, 639, 349};

Rect SmallCell(int col, int row) {
  return Rect{static_cast<int16_t>(col * 32), static_cast<int16_t>(row * 24), static_cast<int16_t>(col * 32 + 31),
              static_cast<int16_t>(row * 24 + 23)};
}

std::vector<Rect> PiecesOf(uint16_t effect, const Rect& region) {
  pieces.clear();
  RunCellPattern(effect, region, RecordPiece);
  return pieces;
}

TEST(CellPattern, SpiralInwardsWalksEveryCellOnceFromTheBottomRight) {
  std::vector<Rect> got = PiecesOf(8, VgaScreen);
  ASSERT_EQ(got.size(), 400u);
  std::set<std::pair<int, int>> cells;
  for (const Rect& p : got) cells.emplace(p.x1, p.y1);
  EXPECT_EQ(cells.size(), 400u);
  // Up the right column, left along the top row, down the left column.
  EXPECT_EQ(got[0], SmallCell(19, 19));
  EXPECT_EQ(got[19], SmallCell(19, 0));
  EXPECT_EQ(got[20], SmallCell(18, 0));
  EXPECT_EQ(got[38], SmallCell(0, 0));
  EXPECT_EQ(got[39], SmallCell(0, 1));
  EXPECT_EQ(got[57], SmallCell(0, 19));
  EXPECT_EQ(got[58], SmallCell(1, 19));
  EXPECT_EQ(got[75], SmallCell(18, 19));
  EXPECT_EQ(got[76], SmallCell(18, 18));  // the second ring starts
  EXPECT_EQ(got.back(), SmallCell(9, 10));
}

TEST(CellPattern, SpiralInwardsOnEgaCountsTheCellsBelowTheScreenAndStillEnds) {
  // Grid rows 15 to 19 lie below the 350 rows: 100 empty visits are only
  // counted, and the walk still ends after 400 visits.
  std::vector<Rect> got = PiecesOf(8, EgaScreen);
  ASSERT_EQ(got.size(), 300u);
  for (const Rect& p : got) {
    EXPECT_LE(p.y2, 349);
    EXPECT_GE(p.y1, 0);
  }
  // Grid row 14 (rows 336 to 359) is cut at the bottom of the screen.
  EXPECT_EQ(got[0], (Rect{608, 336, 639, 349}));
  EXPECT_EQ(got.back(), SmallCell(9, 10));
}

TEST(CellPattern, SpiralOutwardsVisitsTheStartTwiceAndEndsBottomRight) {
  std::vector<Rect> got = PiecesOf(9, VgaScreen);
  ASSERT_EQ(got.size(), 401u);
  const std::vector<Rect> start = {SmallCell(9, 11),  SmallCell(9, 10),  SmallCell(9, 9), SmallCell(10, 9),
                                   SmallCell(10, 10), SmallCell(10, 11), SmallCell(9, 11), SmallCell(8, 11)};
  EXPECT_EQ(std::vector<Rect>(got.begin(), got.begin() + 8), start);
  std::set<std::pair<int, int>> cells;
  for (const Rect& p : got) cells.emplace(p.x1, p.y1);
  EXPECT_EQ(cells.size(), 400u);
  EXPECT_EQ(got.back(), SmallCell(19, 19));
}

TEST(CellPattern, ChessboardsDoTheEvenCellsThenTheOdd) {
  struct BoardCase {
    uint16_t effect;
    int cellWidth, cellHeight, columns;
  };
  for (const BoardCase& c : {BoardCase{10, 32, 24, 20}, BoardCase{11, 64, 48, 10}}) {
    SCOPED_TRACE("effect " + std::to_string(c.effect));
    std::vector<Rect> got = PiecesOf(c.effect, VgaScreen);
    size_t cells = static_cast<size_t>(c.columns * c.columns);
    ASSERT_EQ(got.size(), cells);
    std::vector<Rect> expected;
    for (int parity = 0; parity < 2; ++parity) {
      for (int row = 0; row < c.columns; ++row) {
        for (int col = 0; col < c.columns; ++col) {
          if ((col + row) % 2 != parity) continue;
          expected.push_back(Rect{static_cast<int16_t>(col * c.cellWidth), static_cast<int16_t>(row * c.cellHeight),
                                  static_cast<int16_t>(col * c.cellWidth + c.cellWidth - 1),
                                  static_cast<int16_t>(row * c.cellHeight + c.cellHeight - 1)});
        }
      }
    }
    EXPECT_EQ(got, expected);
  }
}

TEST(CellPattern, CellsAreClampedIntoTheRegionDownToOnePixel) {
  // The picture rectangle touches grid column 13 (416 to 447) in its last
  // column and grid row 8 (192 to 215) in its first row only.
  const Rect region{216, 215, 416, 263};
  std::vector<Rect> got = PiecesOf(10, region);
  std::set<std::pair<int, int>> columns, rows;
  for (const Rect& p : got) {
    EXPECT_GE(p.x1, region.x1);
    EXPECT_LE(p.x2, region.x2);
    EXPECT_GE(p.y1, region.y1);
    EXPECT_LE(p.y2, region.y2);
    columns.emplace(p.x1, p.x2);
    rows.emplace(p.y1, p.y2);
  }
  EXPECT_TRUE(columns.count({416, 416}));
  EXPECT_TRUE(columns.count({216, 223}));
  EXPECT_TRUE(rows.count({215, 215}));
  EXPECT_TRUE(rows.count({240, 263}));
  // Grid columns 6 to 13 and rows 8 to 10: every one of the 24 cells once.
  EXPECT_EQ(got.size(), 24u);
  long area = 0;
  for (const Rect& p : got) area += long{p.x2 - p.x1 + 1} * (p.y2 - p.y1 + 1);
  EXPECT_EQ(area, 201L * 49);
}

TEST(CellPattern, OtherNumbersDoNothing) {
  for (uint16_t effect : {0, 1, 7, 12, 13, 300}) EXPECT_TRUE(PiecesOf(effect, VgaScreen).empty()) << effect;
}

}  // namespace
