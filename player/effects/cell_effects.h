// The effects made of cells of a grid fixed to the screen: spirals inwards (8)
// and outwards (9) and chessboards of small (10) and large (11) cells.
#pragma once

#include <cstdint>

#include "player/effects/effects.h"

// Applies the unit to the cells of effect 8, 9, 10 or 11 in their order, each
// cell clamped into the region; cells that miss the region are passed over.
// Other numbers do nothing.
void RunCellPattern(uint16_t effect, const Rect& region, EffectUnit unit);
