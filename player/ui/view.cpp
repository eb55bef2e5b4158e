#include "player/ui/view.h"

uint8_t BevelWidth = 0;
uint8_t ArrowWidth = 0;
uint8_t ArrowHeight = 0;
uint8_t MessageButtonHalfWidth = 0;
uint8_t MessageBottomMargin = 0;
int16_t ListLeft = 0;

Window::Window(const Rect& windowBounds) { bounds = windowBounds; }

Window::~Window() {
  if (lastChild == nullptr) return;
  lastChild->next = nullptr;  // break the ring
  View* child = firstChild;
  while (child != nullptr) {
    View* following = child->next;
    delete child;
    child = following;
  }
}

void Window::Insert(View* child) {
  child->next = firstChild;
  firstChild = child;
  if (lastChild == nullptr) lastChild = child;
  lastChild->next = firstChild;
  child->owner = this;
}

View* Window::PrevChild(View* view) const {
  View* step = view;
  while (step->next != view) step = step->next;
  return step;
}

bool Window::Contains(const View* view) const {
  if (firstChild == nullptr) return false;
  const View* step = firstChild;
  do {
    if (step == view) return true;
    step = step->next;
  } while (step != firstChild);
  return false;
}

Button::Button(uint16_t buttonCommand, uint16_t alternative, uint16_t help, const Rect& buttonBounds,
               uint16_t buttonOptions, const std::string& buttonTitle, int16_t icon)
    : alternativeCommand(alternative), title(buttonTitle.substr(0, 12)), iconNumber(icon) {
  command = buttonCommand;
  helpContext = help;
  bounds = buttonBounds;
  options = buttonOptions;
}
