#include "player/ui/layout.h"

#include "player/base/palettes.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/ui/button.h"
#include "player/ui/press_repeat.h"
#include "player/ui/view.h"

uint8_t BevelWidth = 0;
uint8_t ArrowWidth = 0;
uint8_t ArrowHeight = 0;
uint8_t MessageButtonHalfWidth = 0;
uint8_t MessageBottomMargin = 0;
int16_t ListLeft = 0;

void ResetToolkit() {
  BevelWidth = 0;
  ArrowWidth = 0;
  ArrowHeight = 0;
  MessageButtonHalfWidth = 0;
  MessageBottomMargin = 0;
  ListLeft = 0;
  SetHelpViewer(HelpViewer{});
  SetButtonIcons(nullptr);
  ResetPressRepeat();
}

void UseDialogLayout() {
  // A vertical scroll bar as wide as the slide list view leaves for it (20
  // pixels), arrows a little less high, two-pixel bevels; the OK button of a
  // message box 80 pixels wide and high enough for a line of the dialog font.
  BevelWidth = 2;
  ArrowWidth = 20;
  ArrowHeight = 18;
  MessageButtonHalfWidth = 40;
  MessageBottomMargin = 22;
  ListLeft = 78;
  Palette palette{};
  for (size_t i = 0; i < DefaultPalette.size(); ++i) palette[i] = DefaultPalette[i];
  SetScreenPalette(palette);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  SelectFont(DialogFont);
}
