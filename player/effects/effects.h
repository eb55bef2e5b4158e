// The draw and erase effects by number: a slide comes onto the screen piece by
// piece in one of twelve patterns and leaves it the same way, or stays (13).
#pragma once

#include <cstdint>

#include "player/display/rect.h"

// Draws the stored picture into the region (its top-left pixel at the region's
// top-left corner) with effect 1 to 12; any other number draws nothing.
void RunDrawEffect(uint16_t effect, const Rect& region);
// Erases the region to colour 0 with effect 1 to 12; 13 and any other number
// leave the screen as it is.
void RunEraseEffect(uint16_t effect, const Rect& region);

// What a pattern applies to each of its pieces: the draw unit or the erase unit.
using EffectUnit = void (*)(const Rect& piece, const Rect& region);

// Copies the picture area that belongs at the piece (its corner taken relative
// to the region's) onto the screen.
void DrawUnit(const Rect& piece, const Rect& region);
// Fills the piece with colour 0, then pauses 1 millisecond.
void EraseBar(const Rect& piece, const Rect& region);

// When set, called with the rectangle of every piece an effect draws or fills,
// in order, before the piece is done (the effects' tests watch the order).
extern void (*EffectPieceObserver)(const Rect& piece);
