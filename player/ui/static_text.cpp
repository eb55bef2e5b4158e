/*
 * Draws a stored text downward from its anchor in one font, then selects the font that was current
 * before, unless its number was 0.
 */
#include "player/ui/static_text.h"

#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"

StaticText::StaticText(Point anchor, const std::string& staticText) : text(staticText) {
  bounds.x1 = anchor.x;
  bounds.y1 = anchor.y;
  font = DialogFont;
}

void StaticText::Draw() {
  SetDrawColour(FrameColour);
  uint8_t previousFont = CurrentFont();
  SelectFont(font);
  SetTextAlign(horizontalJustify, verticalJustify);
  int16_t y = bounds.y1;
  std::string line;
  for (char c : text) {
    // Character 13 ends a line and 10 is dropped, so both 13 alone and 13 with 10 break once.
    if (c == '\r') {
      DrawText(line, bounds.x1, y);
      line.clear();
      y = static_cast<int16_t>(y + Graphics.textHeight + 2);
    } else if (c != '\n') {
      line += c;
    }
  }
  DrawText(line, bounds.x1, y);
  if (previousFont != 0) SelectFont(previousFont);
}

void StaticText::Done(bool free) {
  text.clear();
  text.shrink_to_fit();
  View::Done(free);
}
