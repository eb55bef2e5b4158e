#include "player/effects/cell_effects.h"

namespace {

// Cell (c, r) covers (c * w, r * h, c * w + w - 1, r * h + h - 1) of the screen.
struct Grid {
  int16_t cellWidth, cellHeight, columns, rows;
};
constexpr Grid SmallCells{32, 24, 20, 20};  // effects 8, 9, 10
constexpr Grid LargeCells{64, 48, 10, 10};  // effect 11

// The unit on the cell clamped into the region, when they share a pixel.
void VisitCell(const Grid& grid, int16_t col, int16_t row, const Rect& region, EffectUnit unit) {
  Rect cell{static_cast<int16_t>(col * grid.cellWidth), static_cast<int16_t>(row * grid.cellHeight),
            static_cast<int16_t>(col * grid.cellWidth + grid.cellWidth - 1),
            static_cast<int16_t>(row * grid.cellHeight + grid.cellHeight - 1)};
  if (cell.x2 < region.x1 || cell.x1 > region.x2 || cell.y2 < region.y1 || cell.y1 > region.y2) return;
  ClampRect(region, cell);
  unit(cell, region);
}

// A walk of the spirals: a step onto the cell just visited is not a visit;
// every other step is counted, also when the cell misses the region.
struct SpiralWalk {
  const Rect& region;
  EffectUnit unit;
  int16_t col, row;
  int16_t lastCol = 0, lastRow = 0;
  int count = 0;

  void Visit() {
    if (col == lastCol && row == lastRow) return;
    VisitCell(SmallCells, col, row, region, unit);
    ++count;
    lastCol = col;
    lastRow = row;
  }
  // Left or right along the current row to the target column, up or down
  // the current column to the target row (row 0 is the top); a leg that
  // would run the other way visits nothing. The walk stands at the target
  // afterwards.
  void LeftTo(int16_t targetCol) {
    for (; col >= targetCol; --col) Visit();
    col = targetCol;
  }
  void RightTo(int16_t targetCol) {
    for (; col <= targetCol; ++col) Visit();
    col = targetCol;
  }
  void UpTo(int16_t targetRow) {
    for (; row >= targetRow; --row) Visit();
    row = targetRow;
  }
  void DownTo(int16_t targetRow) {
    for (; row <= targetRow; ++row) Visit();
    row = targetRow;
  }
};

constexpr int16_t LastCell = 19;  // of the 20 x 20 grid

// From the bottom-right cell up the right column, left along the top row,
// down the left column, right along the bottom row, then ring by ring inwards.
void SpiralInwards(const Rect& region, EffectUnit unit) {
  SpiralWalk walk{region, unit, LastCell, LastCell};
  int16_t margin = 0;
  for (int leg = 0; walk.count < 400; leg = (leg + 1) % 4) {
    switch (leg) {
      case 0: walk.UpTo(margin); break;
      case 1: walk.LeftTo(margin); break;
      case 2:
        walk.DownTo(static_cast<int16_t>(LastCell - margin));
        ++margin;
        break;
      default: walk.RightTo(static_cast<int16_t>(LastCell - margin)); break;
    }
  }
}

// From (9, 11) left, up, right and down around the centre, winding outwards
// to (19, 19); the start cell is visited twice, 401 visits in all.
void SpiralOutwards(const Rect& region, EffectUnit unit) {
  SpiralWalk walk{region, unit, 9, 11};
  int16_t margin = 9;
  for (int leg = 0; walk.count < 401; leg = (leg + 1) % 4) {
    switch (leg) {
      case 0: walk.LeftTo(margin); break;
      case 1: walk.UpTo(margin); break;
      case 2:
        walk.RightTo(static_cast<int16_t>(LastCell - margin));
        if (margin > 0) --margin;
        break;
      default: walk.DownTo(static_cast<int16_t>(LastCell - margin)); break;
    }
  }
}

// Two passes, rows top to bottom and columns left to right: the cells whose
// column + row is even, then those where it is odd.
void Chessboard(const Grid& grid, const Rect& region, EffectUnit unit) {
  for (int parity = 0; parity < 2; ++parity) {
    for (int16_t row = 0; row < grid.rows; ++row) {
      for (int16_t col = 0; col < grid.columns; ++col) {
        if ((col + row) % 2 == parity) VisitCell(grid, col, row, region, unit);
      }
    }
  }
}

}  // namespace

void RunCellPattern(uint16_t effect, const Rect& region, EffectUnit unit) {
  switch (effect) {
    case 8: SpiralInwards(region, unit); break;
    case 9: SpiralOutwards(region, unit); break;
    case 10: Chessboard(SmallCells, region, unit); break;
    case 11: Chessboard(LargeCells, region, unit); break;
    default: break;
  }
}
