// The effects that work on the palette: effect 1 shows the picture at once,
// effect 2 fades it in from black and fades the screen out to black.
#pragma once

#include "player/display/rect.h"

// Effect 1, draw: the picture drawn under a black palette, then its colours.
void DrawAtOnce(const Rect& region);
// Effect 2, draw: the picture drawn under a black palette, then 128 steps
// that bring WorkPalette up to PicturePalette.
void FadeIn(const Rect& region);
// Effect 2, erase: 128 steps that bring WorkPalette down to black, then the
// whole screen cleared to colour 0, whatever the region.
void FadeOut();
