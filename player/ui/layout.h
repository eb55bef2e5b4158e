// The toolkit's layout metrics, read by the formulas of the views, and the one
// place where a program that draws views gives them their values.
#pragma once

#include <cstdint>

// Thickness of horizontal bevel lines and of the focus mark above and below a view.
extern uint8_t BevelWidth;
// Width of scroll-bar arrow buttons and of radio-button boxes.
extern uint8_t ArrowWidth;
// Height of scroll-bar arrow buttons.
extern uint8_t ArrowHeight;
// Half the width of the message box's OK button.
extern uint8_t MessageButtonHalfWidth;
// Extra space under the message box's OK button.
extern uint8_t MessageBottomMargin;
// The slide list view's left edge is ListLeft + 2.
extern int16_t ListLeft;

// Start-up step of the toolkit: every metric 0 (the player draws no view, so
// they stay so), no help viewer, no button icons.
void ResetToolkit();

// Start-up of a program that draws views, once the graphics mode is set and
// the fonts are open: the metrics the dialogs are laid out for, the default
// palette on the screen, the whole screen as the viewport, the dialog font
// selected.
void UseDialogLayout();
