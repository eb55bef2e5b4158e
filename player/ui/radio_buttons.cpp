/*
 * Shows a linked list of captions as boxes of which one is chosen. Draw and the hit tests both
 * take their geometry from ItemBox, so picture and mouse areas agree. Keys handled by HandleKey
 * move the focus or choose, while mouse presses and Alt letters are matched in HandleEvent. Every
 * choice goes through Choose, which moves the dot and turns the event into a command carrying the
 * new item number. value and focusedItem are 1-based and become equal only when a choice is made.
 */
#include "player/ui/radio_buttons.h"

#include <cstring>

#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/ui/hot_keys.h"
#include "player/input/key_codes.h"
#include "player/ui/layout.h"
#include "player/ui/view_drawing.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// The centred dot of the chosen item.
constexpr uint8_t GlyphChosenDot = 249;

uint8_t UpperCased(int16_t key) {
  // Alt codes are negative and cursor block codes lie above 255, so both become 0, which HandleKey
  // treats as no letter.
  if (key < 1 || key > 255) return 0;
  uint8_t c = static_cast<uint8_t>(key);
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

ItemNode* NewItem(const std::string& text, ItemNode* next) { return new ItemNode{text, next}; }

RadioButtons::RadioButtons(const Rect& groupBounds, ItemNode* firstItem) : items(firstItem) {
  bounds = groupBounds;
  for (const ItemNode* item = items; item != nullptr; item = item->next) ++itemCount;
  options |= OptionSelectable;
  command = CommandRadioChoice;
}

RadioButtons::~RadioButtons() { FreeItems(); }

void RadioButtons::FreeItems() {
  // The next pointer is read before its node is deleted. The list ends up null and the count 0, so
  // the destructor can call this again after Done.
  while (items != nullptr) {
    ItemNode* following = items->next;
    delete items;
    items = following;
  }
  itemCount = 0;
}

void RadioButtons::Done(bool free) {
  FreeItems();
  View::Done(free);
}

// The number is copied without a range check. MarkChosen and Choose therefore test it before they
// use it to find a box.
void RadioButtons::LoadValue(const uint8_t* buffer) { std::memcpy(&value, buffer, sizeof value); }

void RadioButtons::StoreValue(uint8_t* buffer) { std::memcpy(buffer, &value, sizeof value); }

uint16_t RadioButtons::ValueSize() const { return sizeof value; }

Rect RadioButtons::ItemBox(int16_t i) const {
  int16_t fh = Graphics.textHeight, b = BevelWidth;
  // With a text height of 16 and bevels of 2, item 1 spans 4 to 20 below the top and item 2 spans
  // 24 to 40. The gap of two bevels leaves room for the focus mark below one box and above the
  // next.
  return Rect{S16(bounds.x1 + 8), S16(bounds.y1 + 2 * b * i + fh * (i - 1)), S16(bounds.x1 + 8 + ArrowWidth),
              S16(bounds.y1 + 2 * b * i + fh * i)};
}

void RadioButtons::MarkChosen() {
  // A value loaded from outside the items marks nothing.
  if (value < 1 || value > itemCount) return;
  Rect box = ItemBox(value);
  SunkenFace(box);
  int16_t cx, cy;
  RectCentre(cx, cy, box);
  SetDrawColour(FrameColour);
  SetTextAlign(CenterText, CenterText);
  const char dot = static_cast<char>(GlyphChosenDot);
  DrawText(std::string_view(&dot, 1), cx, cy);
}

void RadioButtons::Draw() {
  if (HasOption(OptionDisabled)) {
    FillRectColour(Owner() != nullptr ? Owner()->BackgroundColour() : FaceColour, bounds);
    return;
  }
  if (framed) {
    // An etched frame: a shadow outline with a light one a pixel down and right.
    SetDrawColour(ShadowColour);
    FrameRect(Rect{bounds.x1, bounds.y1, S16(bounds.x2 - 1), S16(bounds.y2 - 1)});
    SetDrawColour(LightColour);
    FrameRect(Rect{S16(bounds.x1 + 1), S16(bounds.y1 + 1), bounds.x2, bounds.y2});
  }
  int16_t i = 1;
  for (const ItemNode* item = items; item != nullptr; item = item->next, ++i) {
    Rect box = ItemBox(i);
    RaisedFace(box);
    // The same rectangle now serves the caption, so the box face has to be drawn before it is
    // shifted.
    MoveRect(S16(ArrowWidth - 4), 0, box);
    HotText(item->text, nullptr, box, true, false);
  }
  if (IsCurrent()) ShowFocus();
  MarkChosen();
}

void RadioButtons::ShowFocus() { FocusMark(ItemBox(focusedItem), FrameColour); }

void RadioButtons::HideFocus() {
  // Erasing means painting the mark again in the colour behind the group; a group without an owner
  // falls back to the face colour.
  FocusMark(ItemBox(focusedItem), Owner() != nullptr ? Owner()->BackgroundColour() : FaceColour);
}

void RadioButtons::Choose(int16_t n, bool waitForRelease) {
  HideMouse();
  // The old box is raised again while value still names it; after the assignment its dot could no
  // longer be found and would stay on the screen.
  if (value >= 1 && value <= itemCount) RaisedFace(ItemBox(value));
  value = n;
  focusedItem = n;
  MarkChosen();
  ShowMouse();
  if (waitForRelease) {
    // Events of other kinds that arrive during the wait are read and dropped.
    do {
      GetEvent();
    } while (!(InputEvent.kind == EventMouse && InputEvent.mouseAction == MouseLeftUp));
  }
  ClearEvent(InputEvent);
  MakeCommandEvent(command, this, static_cast<uint16_t>(value));
}

bool RadioButtons::HandleKey() {
  // The mark must go before focusedItem changes, because HideFocus works out its box from that
  // field. HandleEvent draws it again at the end if the group is still current.
  HideFocus();
  int16_t key = InputEvent.key;
  switch (key) {
    case KeySpace:
      Choose(focusedItem, false);
      return true;
    case KeyEnter:
      InputEvent.kind = EventCommand;
      InputEvent.command = CommandOk;
      return false;
    case KeyUp:
    case KeyLeft:
      // The focus wraps round: up from item 1 goes to the last item, and down from the last goes
      // to item 1.
      focusedItem = focusedItem > 1 ? S16(focusedItem - 1) : itemCount;
      return false;
    case KeyDown:
    case KeyRight:
      focusedItem = focusedItem < itemCount ? S16(focusedItem + 1) : S16(1);
      return false;
    case KeyPgDn:
    case KeyEnd:
      focusedItem = itemCount;
      return false;
    case KeyPgUp:
    case KeyHome:
      focusedItem = 1;
      return false;
    default:
      break;
  }
  // A letter chooses the item it is the hot letter of; the last one when
  // several share it.
  uint8_t letter = UpperCased(key);
  int16_t match = 0, i = 1;
  for (const ItemNode* item = items; item != nullptr; item = item->next, ++i) {
    if (letter != 0 && HotKeyLetter(item->text) == letter) match = i;
  }
  if (match == 0) return false;
  // Choose replaces the key event by a command, and the true result keeps HandleEvent from looking
  // for an Alt letter as well.
  Choose(match, false);
  return true;
}

void RadioButtons::HandleEvent() {
  // An empty group has to stop here, since the arrows would otherwise move the focus to an item 0
  // and Space would choose it.
  if (HasOption(OptionDisabled) || itemCount == 0) return;
  if (InputEvent.kind == EventMouse) {
    uint8_t action = InputEvent.mouseAction;
    if (action == MouseMiddleDown) {
      MakeCommandEvent(CommandHelp, this, helpContext);
      return;
    }
    if (action == MouseRightDouble || action == MouseRightDown || action == MouseRightUp) return;
    int16_t i = 1;
    for (const ItemNode* item = items; item != nullptr; item = item->next, ++i) {
      Rect box = ItemBox(i);
      // The sensitive strip runs from the box to 8 pixels before the group's right edge, so a
      // click on the caption counts as well as one on the box.
      if (!MouseInside(Rect{box.x1, box.y1, S16(bounds.x2 - 8), box.y2})) continue;
      HideFocus();
      // Only a press of the left button is still held and waits for its release.
      Choose(i, action == MouseLeftDown || action == MouseLeftDouble);
      ShowFocus();
      return;
    }
    return;
  }
  if (InputEvent.kind != EventKey) return;
  bool chosen = false;
  if (IsCurrent()) chosen = HandleKey();
  // The kind is tested again because HandleKey may have turned Enter into an OK command, which
  // must pass on unchanged.
  if (!chosen && InputEvent.kind == EventKey && InputEvent.alt != 0) {
    int16_t i = 1, match = 0;
    for (const ItemNode* item = items; item != nullptr; item = item->next, ++i) {
      int16_t code = HotKeyCode(item->text);
      if (code != -1 && code == InputEvent.key) match = i;
    }
    if (match != 0) {
      if (Owner() != nullptr) Owner()->MakeCurrent(this);
      Choose(match, false);
    }
  }
  // The focus mark comes back also after a choice, so that the current
  // group always shows where the focus is.
  if (IsCurrent()) ShowFocus();
}
