// A one-line field for a whole number: digits typed at a cursor, the text
// scrolled sideways when it is wider than the field, a value kept as a
// 6-byte real with an upper limit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/real6.h"
#include "player/ui/view.h"

class NumberField : public View {
 public:
  // Selectable, command CommandNumberField; no text until the first
  // LoadValue. The minimum is taken for the callers' sake but not used.
  NumberField(const Rect& fieldBounds, uint8_t maximumLength, Real6 minimum, Real6 maximum);

  void Draw() override;
  void HandleEvent() override;
  void ShowFocus() override;
  void HideFocus() override;
  // The value as the 6 bytes of the real; loading also writes it as the text,
  // zero-padded to the maximum length.
  void LoadValue(const uint8_t* buffer) override;
  void StoreValue(uint8_t* buffer) override;
  uint16_t ValueSize() const override;

  // Draws the visible text, the scroll marks and the cursor when something
  // changed since the last time.
  virtual void DrawFieldText();

  // LoadValue of a real.
  void LoadReal(Real6 newValue);
  void SetCommand(uint16_t newCommand) { command = newCommand; }
  Real6 Value() const { return value; }
  const std::string& Text() const { return text; }
  const std::string& VisibleText() const { return visibleText; }
  int16_t CursorPosition() const { return cursorPosition; }
  int16_t CursorX() const { return cursorX; }
  uint8_t FirstVisible() const { return firstVisible; }
  uint8_t HiddenOnRight() const { return hiddenOnRight; }
  bool CursorShown() const { return cursorShown; }

 private:
  void SetText(const std::string& newText);
  void RecomputeVisible();
  void ToggleCursor();
  void ShowCursor();
  void HideCursor();
  int16_t CharWidth(int16_t position) const;  // of the character at a 1-based position; 0 past the end
  // After the cursor moved right: scrolls until the cursor and the character
  // after it fit.
  void ScrollToCursor();
  void HandleMouse();
  // The edit of a key the field takes, the cursor hidden.
  void EditByKey(int16_t key);

  std::string text;
  int16_t textX = 0;    // x of the first visible character
  int16_t centreY = 0;
  std::string visibleText;
  int16_t cursorPosition = 1;  // 1-based index of the character the cursor stands before
  int16_t cursorX = 0;
  int16_t visibleWidth = 0;
  bool redrawNeeded = false;
  bool cursorShown = false;
  uint8_t firstVisible = 1;   // 1-based index of the first visible character
  uint8_t hiddenOnRight = 0;  // characters cut off at the right
  uint8_t maximumLength = 0;
  Real6 value;
  Real6 maximumValue;
};
