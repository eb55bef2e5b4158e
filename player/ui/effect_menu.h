// The dialog that chooses the draw or the erase effect of the current slide:
// a radio group of the effects' menu items, OK and "Zpět".
#pragma once

#include "player/ui/view.h"

class RadioButtons;

class EffectMenu : public Dialog {
 public:
  // kind is DrawKind or EraseKind; the group starts at the current slide's
  // effect of that kind. Run it with ExecuteModal; after a result other than
  // CommandCancel StoreValue gives the chosen number (2 bytes).
  explicit EffectMenu(int kind);

  RadioButtons* Group() const { return group; }

 private:
  RadioButtons* group = nullptr;
};
