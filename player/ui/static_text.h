// A static text: lines separated by character 13, drawn in the frame colour
// around an anchor point in one of the bitmap fonts.
#pragma once

#include <cstdint>
#include <string>

#include "player/ui/view.h"

class StaticText : public View {
 public:
  // Centred both ways on the anchor, in the dialog font.
  StaticText(Point anchor, const std::string& text);

  void Draw() override;
  void Done(bool free) override;

  const std::string& Text() const { return text; }

 private:
  std::string text;
  int16_t horizontalJustify = 1;  // 1 centred
  int16_t verticalJustify = 1;    // 1 centred
  uint8_t font = 2;
};
