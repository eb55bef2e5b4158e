/*
 * Paints the shared look of the controls from lines and filled rectangles: bevelled faces, the
 * focus mark and captions with a hot key. RaisedFace and SunkenFace first draw an outlined face,
 * then pass its inner rectangle to Bevel, differing in line widths and in which side gets the
 * light colour. The routines leave their draw colour set, so callers choose their own afterwards.
 */
#include "player/ui/view_drawing.h"

#include "platform/graphics/graphics.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/mouse.h"
#include "player/ui/layout.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// The frame-colour outline without its corner pixels and the face inside.
Rect FaceOutline(const Rect& r) {
  // The lines start and stop one pixel short of the corners, which makes the face look rounded;
  // FocusMark fills these four pixels.
  SetDrawColour(FrameColour);
  DrawLine(r.x1, S16(r.y1 + 1), r.x1, S16(r.y2 - 1));
  DrawLine(S16(r.x1 + 1), r.y1, S16(r.x2 - 1), r.y1);
  DrawLine(r.x2, S16(r.y1 + 1), r.x2, S16(r.y2 - 1));
  DrawLine(S16(r.x1 + 1), r.y2, S16(r.x2 - 1), r.y2);
  Rect inner = r;
  GrowRect(-1, -1, inner);
  FillRectColour(FaceColour, inner);
  return inner;
}

}  // namespace

// The first colour takes the left and top, the second the right and bottom. Later lines get
// shorter so that the colours meet on a diagonal: with widths of 2, column x1 + 1 ends at y2 - 1
// and row y2 - 1 starts at x1 + 2.
void Bevel(const Rect& r, uint8_t v, uint8_t h, uint8_t c1, uint8_t c2) {
  SetDrawColour(c1);
  for (int i = 0; i < v; ++i) DrawLine(S16(r.x1 + i), r.y1, S16(r.x1 + i), S16(r.y2 - i));
  for (int j = 0; j < h; ++j) DrawLine(r.x1, S16(r.y1 + j), S16(r.x2 - j), S16(r.y1 + j));
  SetDrawColour(c2);
  for (int k = 0; k < v; ++k) DrawLine(S16(r.x2 - k), S16(r.y1 + k + 1), S16(r.x2 - k), r.y2);
  for (int l = 0; l < h; ++l) DrawLine(S16(r.x1 + l + 1), S16(r.y2 - l), r.x2, S16(r.y2 - l));
}

void RaisedFace(const Rect& r) { Bevel(FaceOutline(r), 2, BevelWidth, LightColour, ShadowColour); }

void SunkenFace(const Rect& r) { Bevel(FaceOutline(r), 1, 1, ShadowColour, LightColour); }

void FocusMark(const Rect& r, uint8_t colour) {
  HideMouse();
  SetDrawMode(CopyPut);
  PutPixel(r.x1, r.y1, colour);
  PutPixel(r.x2, r.y1, colour);
  PutPixel(r.x1, r.y2, colour);
  PutPixel(r.x2, r.y2, colour);
  SetDrawColour(colour);
  for (int i = 1; i <= BevelWidth; ++i) {
    DrawLine(r.x1, S16(r.y1 - i), r.x2, S16(r.y1 - i));
    DrawLine(r.x1, S16(r.y2 + i), r.x2, S16(r.y2 + i));
  }
  // The side lines taper outward: for y from 10 to 30 the first column runs from 9 to 31, the
  // second from 10 to 30.
  for (int i = 1; i <= 2; ++i) {
    DrawLine(S16(r.x2 + i), S16(r.y1 + i - 2), S16(r.x2 + i), S16(r.y2 - i + 2));
    DrawLine(S16(r.x1 - i), S16(r.y1 + i - 2), S16(r.x1 - i), S16(r.y2 - i + 2));
  }
  ShowMouse();
}

void HotText(const std::string& text, const std::string* rightText, const Rect& r, bool enabled,
             bool highlighted) {
  if (text.empty()) return;
  int16_t cx, cy;
  RectCentre(cx, cy, r);
  if (text == "_") {
    SetDrawColour(FrameColour);
    DrawLine(r.x1, cy, r.x2, cy);
    return;
  }
  int16_t underlineRow = S16(cy + Graphics.textHeight / 2 - 1);
  if (enabled) {
    SetDrawColour(highlighted ? LightColour : FrameColour);
  } else {
    SetDrawColour(highlighted ? FaceColour : ShadowColour);
  }
  SetTextAlign(LeftText, CenterText);
  // A leading check mark starts further left, in the margin that other captions leave free.
  MovePen(S16(r.x1 + (static_cast<uint8_t>(text[0]) == GlyphCheckMark ? 2 : 8)), cy);
  bool underlined = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '~') {
      DrawCharAtPen(static_cast<uint8_t>(text[i]));
      continue;
    }
    // In "~N~astavit" the first tilde underlines N and the second is just skipped. The line is
    // drawn before the letter, while the pen still marks its left edge, and reaches one pixel
    // beyond on the left.
    if (!underlined && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) != GlyphDigitBlank) {
      int16_t x = Graphics.penX;
      DrawLine(S16(x - 1), underlineRow, S16(x + TextWidth(text.substr(i + 1, 1))), underlineRow);
    }
    underlined = true;
  }
  if (rightText != nullptr) {
    SetTextAlign(RightText, CenterText);
    DrawText(*rightText, S16(r.x2 - 8), cy);
  }
}
