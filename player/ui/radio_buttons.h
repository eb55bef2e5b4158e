// A vertical group of exclusive choices: a box and a caption for each item,
// the chosen one marked with a dot. The focus mark and the choice are kept
// apart: arrows move the focus, Space, a click or a letter chooses.
#pragma once

#include <cstdint>
#include <string>

#include "player/ui/view.h"

// One item of a group. Lists are built from the last item backwards, so
// that they run in the order the texts are written.
struct ItemNode {
  std::string text;  // "~" marks the hot letter
  ItemNode* next = nullptr;
};

ItemNode* NewItem(const std::string& text, ItemNode* next);

class RadioButtons : public View {
 public:
  // Owns the items from first on; item 1 chosen and focused, framed,
  // selectable, command CommandRadioChoice.
  RadioButtons(const Rect& groupBounds, ItemNode* firstItem);

  void Draw() override;
  void HandleEvent() override;
  void Done(bool free) override;
  void ShowFocus() override;
  void HideFocus() override;
  // The value as a signed 16-bit number; loading it neither redraws nor
  // moves the focus.
  void LoadValue(const uint8_t* buffer) override;
  void StoreValue(uint8_t* buffer) override;
  uint16_t ValueSize() const override;

  ~RadioButtons() override;

  void SetCommand(uint16_t newCommand) { command = newCommand; }
  void SetHelpContext(uint16_t context) { helpContext = context; }
  int16_t Value() const { return value; }
  int16_t FocusedItem() const { return focusedItem; }
  int16_t ItemCount() const { return itemCount; }
  // The box of item i (1-based), in the owner's coordinates.
  Rect ItemBox(int16_t i) const;

 private:
  void FreeItems();
  void MarkChosen();
  // Makes item n the chosen and focused one and the event a command with the
  // new value; from the mouse it first waits for the left button's release.
  void Choose(int16_t n, bool waitForRelease);
  // Key handling of the current group: true when an item was chosen.
  bool HandleKey();

  int16_t value = 1;        // the chosen item, 1-based
  int16_t focusedItem = 1;  // the item with the focus mark, 1-based
  int16_t itemCount = 0;
  ItemNode* items = nullptr;
  bool framed = true;
};
