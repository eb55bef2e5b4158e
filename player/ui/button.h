// The push button: a raised face with a title (its hot letter between "~"
// marks) or an icon, a pressed look, and the command it fires when clicked.
#pragma once

#include <cstdint>
#include <string>

#include "player/ui/view.h"

struct IconSet;

constexpr int16_t NoIcon = -1;
// Titles are cut to this many characters.
constexpr size_t ButtonTitleLength = 12;
// The close box's title: the two halves of its glyph.
inline const std::string CloseBoxTitle = "\x05\x06";

// What a button is made of, filled by field name so that the four numbers
// cannot change places unnoticed.
struct ButtonSetup {
  uint16_t command = 0;             // for the left button and for Enter or Space
  uint16_t alternativeCommand = 0;  // for the right button
  uint16_t helpContext = 0;
  Rect bounds{};
  uint16_t options = 0;
  std::string title;                // "~" marks the hot letter
  int16_t iconNumber = NoIcon;      // its low byte selects the icon
};

class Button : public View {
 public:
  explicit Button(const ButtonSetup& setup);

  void Draw() override;
  void HandleEvent() override;
  void ShowFocus() override;
  void HideFocus() override;

  // Draws the button pressed in, unless the mouse button being pressed would
  // fire a disabled command.
  void DrawPressed();
  // Draws it raised again.
  void Release();

  uint16_t AlternativeCommand() const { return alternativeCommand; }
  const std::string& Title() const { return title; }
  int16_t IconNumber() const { return iconNumber; }
  bool Pressed() const { return pressed; }

 private:
  void HandleMouse();
  void HandleKey();

  uint16_t alternativeCommand = 0;
  std::string title;
  int16_t iconNumber = NoIcon;
  bool pressed = false;
};

// The icons buttons with OptionIcon draw; none until a program sets them.
void SetButtonIcons(IconSet* icons);

// A dialog's "OK" button, made its current child, and its "Zpět" button.
void InsertOkAndBackButtons(Window& window, const Rect& okBounds, const Rect& backBounds);
