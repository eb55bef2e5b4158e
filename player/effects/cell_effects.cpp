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
  // Along the current row to the target column, or down the current column
  // to the target row (and the same upwards); a leg that would run backwards
  // visits nothing. The walk stands at the target afterwards.
  void ColumnDownTo(int16_t target) {
    for (; col >= target; --col) Visit();
    col = target;
  }
  void ColumnUpTo(int16_t target) {
    for (; col <= target; ++col) Visit();
    col = target;
  }
  void RowDownTo(int16_t target) {
    for (; row >= target; --row) Visit();
    row = target;
  }
  void RowUpTo(int16_t target) {
    for (; row <= target; ++row) Visit();
    row = target;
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
      case 0: walk.RowDownTo(margin); break;
      case 1: walk.ColumnDownTo(margin); break;
      case 2:
        walk.RowUpTo(static_cast<int16_t>(LastCell - margin));
        ++margin;
        break;
      default: walk.ColumnUpTo(static_cast<int16_t>(LastCell - margin)); break;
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
      case 0: walk.ColumnDownTo(margin); break;
      case 1: walk.RowDownTo(margin); break;
      case 2:
        walk.ColumnUpTo(static_cast<int16_t>(LastCell - margin));
        if (margin > 0) --margin;
        break;
      default: walk.RowUpTo(static_cast<int16_t>(LastCell - margin)); break;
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
