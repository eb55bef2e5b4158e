#include "player/effects/line_effects.h"

namespace {

constexpr int16_t StripWidth = 32;

// Row k of the region, counted from its top. Coordinates are 16-bit.
void DoRow(int16_t k, const Rect& region, EffectUnit unit) {
  int16_t y = static_cast<int16_t>(region.y1 + k);
  unit(Rect{region.x1, y, region.x2, y}, region);
}

}  // namespace

void RunRowPattern(uint16_t effect, const Rect& region, EffectUnit unit) {
  const int16_t n = static_cast<int16_t>(region.y2 - region.y1);  // the region has n + 1 rows
  switch (effect) {
    case 3: {  // from the top and the bottom towards the middle; an odd count does the middle twice
      int16_t b = n, t = 0;
      while (b >= t) {
        DoRow(b, region, unit);
        --b;
        DoRow(t, region, unit);
        ++t;
      }
      break;
    }
    case 4: {  // from the middle outwards, every row once
      int16_t u = static_cast<int16_t>((n + 1) / 2 - 1), d = static_cast<int16_t>((n + 1) / 2);
      do {
        if (u >= 0) DoRow(u, region, unit);
        --u;
        if (d <= n) DoRow(d, region, unit);
        ++d;
      } while (!(u < 0 && d > n));
      break;
    }
    case 5:
      for (int16_t k = n; k >= 0; --k) DoRow(k, region, unit);
      break;
    case 6:
      for (int16_t k = 0; k <= n; ++k) DoRow(k, region, unit);
      break;
    case 12: {  // blinds: the odd rows from the bottom up, then the even rows from the top down
      for (int16_t k = static_cast<int16_t>(n % 2 == 1 ? n : n - 1); k >= 1; k = static_cast<int16_t>(k - 2)) {
        DoRow(k, region, unit);
      }
      for (int16_t k = 0; k <= n; k = static_cast<int16_t>(k + 2)) DoRow(k, region, unit);
      break;
    }
    default:
      break;
  }
}

void RunStripPattern(const Rect& region, EffectUnit unit) {
  const int16_t m = static_cast<int16_t>(region.x2 - region.x1);  // the region has m + 1 columns
  for (int16_t b = m; b >= 0; b = static_cast<int16_t>(b - StripWidth)) {
    int16_t left = static_cast<int16_t>(b - (StripWidth - 1));
    if (left < 0) left = 0;
    unit(Rect{static_cast<int16_t>(region.x1 + left), region.y1, static_cast<int16_t>(region.x1 + b), region.y2},
         region);
  }
}
