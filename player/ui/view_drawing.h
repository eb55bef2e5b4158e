// The toolkit's drawing routines: bevels, raised and sunken faces, the focus
// mark around the current view, and titles with an underlined hot letter.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/geometry.h"

// Glyph codes of the program's font that titles use.
constexpr uint8_t GlyphCheckMark = 23;
constexpr uint8_t GlyphUpArrow = 24, GlyphDownArrow = 25, GlyphRightArrow = 26, GlyphLeftArrow = 27;
constexpr uint8_t GlyphDigitBlank = 28;

// In colour c1 v vertical lines down the left and h horizontal lines along the
// top, each one shorter at its far end; then in c2 v vertical lines up the
// right and h horizontal lines along the bottom. A count of 0 draws none.
void Bevel(const Rect& r, uint8_t v, uint8_t h, uint8_t c1, uint8_t c2);
// Frame-colour sides without their corner pixels, the inside in the face
// colour, lit from the upper left (2 columns, BevelWidth rows).
void RaisedFace(const Rect& r);
// The same outline and fill, lit from the lower right by one pixel.
void SunkenFace(const Rect& r);
// The mark around the current view: the four corners, BevelWidth lines above
// and below, two columns each side. In the owner's background colour it
// erases the mark.
void FocusMark(const Rect& r, uint8_t colour);
// A title left-aligned in r and centred on its middle row, starting 8 pixels
// in (2 when it begins with the check mark); the letter after the first "~"
// is underlined and no "~" is drawn; "_" alone is a separator line. The
// colour tells enabled from disabled and highlighted from plain. A right text
// is drawn right-aligned 8 pixels before r's right edge.
void HotText(const std::string& text, const std::string* rightText, const Rect& r, bool enabled,
             bool highlighted);
