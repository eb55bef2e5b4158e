// The toolkit's view model: views with bounds and options, windows that own a
// ring of child views, and push buttons.
#pragma once

#include <cstdint>
#include <string>

#include "player/display/rect.h"

// Layout metrics of the toolkit. Nothing assigns them, so they keep 0.
extern uint8_t BevelWidth;
extern uint8_t ArrowWidth;
extern uint8_t ArrowHeight;
extern uint8_t MessageButtonHalfWidth;
extern uint8_t MessageBottomMargin;
extern int16_t ListLeft;

class Window;

class View {
 public:
  View() = default;
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect bounds{};
  uint16_t helpContext = 0;
  uint16_t command = 0;
  Window* owner = nullptr;
  View* next = nullptr;     // next sibling in the owner's child ring
  uint16_t options = 0;
  uint8_t kindFlags = 0;    // 0x40: receives broadcasts
};

class Window : public View {
 public:
  // The window constructor with bounds only (no screen area saved).
  explicit Window(const Rect& windowBounds);
  // Destroys every child; the screen under the window is not touched.
  ~Window() override;

  // Makes child the newest child of the ring.
  void Insert(View* child);
  // The child whose next is view.
  View* PrevChild(View* view) const;
  bool Contains(const View* view) const;

  uint8_t backgroundColour = 0;
  View* firstChild = nullptr;  // newest
  View* lastChild = nullptr;   // earliest; its next is firstChild
  View* currentChild = nullptr;
  Rect dragBar{};
};

class Button : public View {
 public:
  Button(uint16_t buttonCommand, uint16_t alternative, uint16_t help, const Rect& buttonBounds,
         uint16_t buttonOptions, const std::string& buttonTitle, int16_t icon);

  uint16_t alternativeCommand = 0;
  std::string title;         // at most 12 characters, "~" marks the hot letter
  int16_t iconNumber = -1;
  bool pressed = false;
};
