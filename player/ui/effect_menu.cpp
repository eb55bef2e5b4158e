#include "player/ui/effect_menu.h"

#include <cstring>

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/rect.h"
#include "player/ui/button.h"
#include "player/ui/current_slide.h"
#include "player/ui/effect_names.h"
#include "player/ui/label.h"
#include "player/ui/layout.h"
#include "player/ui/radio_buttons.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// The erase menu reaches row 350, one past the EGA screen, where no viewport
// can be set: there it is raised by the rows it lacks.
Rect MenuBounds(int kind) {
  Rect r = kind == DrawKind ? Rect{370, 10, 630, 330} : Rect{260, 10, 520, 350};
  if (r.y2 > Graphics.largestY) MoveRect(0, S16(Graphics.largestY - r.y2), r);
  return r;
}

const char* MenuTitle(int kind) { return kind == DrawKind ? _("Nabídka efektů vykreslení") : _("Nabídka efektů smazání"); }

}  // namespace

EffectMenu::EffectMenu(int kind) : Dialog(MenuBounds(kind), 0, Utf8ToKamenicky(MenuTitle(kind))) {
  helpContext = HelpEffectMenu;
  int16_t n = kind == DrawKind ? 12 : 13;
  ItemNode* items = nullptr;
  for (int16_t i = n; i >= 1; --i) items = NewItem(EffectMenuItem(static_cast<uint16_t>(i), kind), items);
  int16_t fh = Graphics.textHeight, b = BevelWidth;
  group = new RadioButtons(Rect{20, 55, 150, S16(55 + n * (fh + 2 * b) + 2 * b)}, items);
  Insert(group);
  const SlideRecord* slide = CurrentSlide();
  int16_t effect = 1;
  if (slide != nullptr) {
    uint16_t number = kind == DrawKind ? slide->drawEffect : slide->eraseEffect;
    effect = static_cast<int16_t>(number);
  }
  uint8_t value[2];
  std::memcpy(value, &effect, sizeof value);
  group->LoadValue(value);

  // The label's bounds span a line of text centred on its row, so that a
  // click anywhere on its letters reaches it.
  Insert(new Label(Rect{15, S16(45 - fh / 2), 15, S16(45 + fh / 2)}, Utf8ToKamenicky(_("Nabíd~k~a:")), group));
  InsertOkAndBackButtons(*this, Rect{165, 55, 235, 83}, Rect{165, 100, 235, 128});
}
