// The effects made of whole rows (3 top and bottom, 4 from the middle, 5 from
// the bottom, 6 from the top, 12 blinds) and of vertical strips (7).
#pragma once

#include <cstdint>

#include "player/effects/effects.h"

// Applies the unit to the rows of the region in the order of effect 3, 4, 5,
// 6 or 12; other numbers do nothing.
void RunRowPattern(uint16_t effect, const Rect& region, EffectUnit unit);
// Effect 7: full-height strips 32 columns wide from the right edge; the last
// one is narrower and never reaches left of the region.
void RunStripPattern(const Rect& region, EffectUnit unit);
