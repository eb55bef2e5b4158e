/*
 * Keeps the mouse state over the driver's calls and turns button polling into tracked presses.
 * StartMouse must run first: it sets the present flag, without which hiding, showing, shaping,
 * confining and polling do nothing. The driver works in absolute screen coordinates, so the
 * viewport origin is added on the way in and subtracted on the way out. PollMouse alternates
 * between two states through the held flag, waiting for a press or following one until its
 * release.
 */
#include "player/input/mouse.h"

#include <cstdlib>

#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/text_screen.h"
#include "player/base/graphics_state.h"

const CursorShape ArrowCursor = {
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
     0x003F, 0x003F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
     0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
    0, 0, 2};

const CursorShape BusyCursor = {
    {0xFFFF, 0xFFFF, 0x03C0, 0x0180, 0x8001, 0x8001, 0x8001, 0x8001,
     0x8001, 0x8001, 0x8001, 0x8001, 0xC003, 0xE007, 0xFFFF, 0xFFFF},
    {0x0000, 0x0000, 0x0000, 0x5C3A, 0x2E74, 0x2E74, 0x2E74, 0x2E74,
     0x2E74, 0x2E74, 0x2E74, 0x2E74, 0x17E8, 0x0000, 0x0000, 0x0000},
    8, 8, 3};

namespace {

// The origin of the viewport, which positions of the event record are relative to.
Point ViewportOrigin() { return Point{Graphics.viewportX1, Graphics.viewportY1}; }

// Turns a button bit (1, 2, 4) into the driver's button number (0, 1, 2).
uint8_t ButtonIndex(uint8_t button) { return button == 1 ? 0 : button == 2 ? 1 : 2; }

uint16_t ClockHundredths() {
  DosDateTime now = GetDosDateTime();
  return static_cast<uint16_t>(now.second * 100 + now.hundredths);
}

}  // namespace

MouseStateRecord MouseState;
uint16_t MouseButtonOrder = 0;
// At 0 no press counts as double, since the time difference must be strictly smaller.
uint16_t DoubleClickTime = 0;

void ResetMouse() {
  MouseButtonOrder = 0;
  DoubleClickTime = 0;
  MouseState = MouseStateRecord{};
}

void StartMouse() {
  MouseState.held = 0;
  MouseState.heldButton = 255;
  MouseState.lastPressTime = 0;
  MouseState.previousButton = 255;
  MouseState.present = 0;
  if (MouseDriverInstalled()) MouseState.present = MouseReset() != 0;
  if (MouseState.present) {
    SetCursorShape(ArrowCursor);
    // The whole screen; the screen rectangle is set only after the input starts.
    LimitMouse(Rect{0, 0, Graphics.largestX, Graphics.largestY});
  }
  PlaceMouse(static_cast<int16_t>(Graphics.largestX / 2), static_cast<int16_t>(Graphics.largestY / 2));
  MouseState.visible = 0;
  // Depth 1 matches the hidden cursor after a reset, so one ShowMouse brings it up.
  MouseState.hideDepth = 1;
}

void HideMouse() {
  if (!MouseState.present) return;
  // Only the step from 0 to 1 reaches the driver. Hide, hide, show, show gives depths 1, 2, 1, 0
  // with one driver call each way.
  if (MouseState.hideDepth == 0) {
    MouseHideCursor();
    MouseState.visible = 0;
    MouseState.hideDepth = 1;
  } else {
    ++MouseState.hideDepth;
  }
}

void ShowMouse() {
  if (!MouseState.present) return;
  if (MouseState.hideDepth == 1) {
    MouseShowCursor();
    MouseState.visible = 1;
    MouseState.hideDepth = 0;
  } else {
    --MouseState.hideDepth;
    // More shows than hides: the depth stays negative, so the next hides
    // only bring it back towards 0.
    if (MouseState.hideDepth < 0) TextWrite("\a");
  }
}

void SetCursorShape(const CursorShape& shape) {
  // Shapes are compared by identifier alone, so a new shape needs its own number or it is not
  // loaded.
  if (!MouseState.present || shape.identifier == MouseState.cursorShape.identifier) return;
  uint16_t masks[32];
  for (int row = 0; row < 16; ++row) {
    masks[row] = shape.screenMask[row];
    masks[16 + row] = shape.cursorMask[row];
  }
  MouseGraphicsCursor(shape.hotX, shape.hotY, masks);
  MouseState.cursorShape = shape;
}

void LimitMouse(const Rect& r) {
  if (!MouseState.present) return;
  Point origin = ViewportOrigin();
  MouseHorizontalRange(r.x1 + origin.x, r.x2 + origin.x);
  MouseVerticalRange(r.y1 + origin.y, r.y2 + origin.y);
}

void UnlimitMouse() {
  if (!MouseState.present) return;
  // Reads ScreenRect, so it is of use only once that rectangle has been set.
  MouseHorizontalRange(0, ScreenRect.x2);
  MouseVerticalRange(0, ScreenRect.y2);
}

void PlaceMouse(int16_t x, int16_t y) {
  Point origin = ViewportOrigin();
  // 16-bit coordinates, as the mouse state keeps them.
  int16_t absoluteX = static_cast<int16_t>(x + origin.x);
  int16_t absoluteY = static_cast<int16_t>(y + origin.y);
  if (MouseState.present) MouseSetPosition(absoluteX, absoluteY);
  MouseState.x = absoluteX;
  MouseState.y = absoluteY;
}


void PollMouse(uint8_t* buttons, bool* isDouble, Point* position) {
  *buttons = 0;
  *isDouble = false;
  if (!MouseState.present) return;
  Point origin = ViewportOrigin();
  if (!MouseState.held) {
    int x, y, bits;
    MouseGetPosition(&x, &y, &bits);
    position->x = static_cast<int16_t>(x - origin.x);
    position->y = static_cast<int16_t>(y - origin.y);
    *buttons = bits == 1 || bits == 2 || bits == 4 ? static_cast<uint8_t>(bits) : 0;
    if (*buttons != 0) {
      MouseState.held = 1;
      MouseState.heldButton = *buttons;
      ++MouseState.presses;
      uint16_t now = ClockHundredths();
      // The position compared is the one stored while the previous press was followed, up to its
      // release. With DoubleClickTime 50, presses at 1210 and 1240 differ by 30 and pass the time
      // test.
      if (MouseState.previousButton == MouseState.heldButton &&
          std::abs(now - MouseState.lastPressTime) < DoubleClickTime &&
          std::abs(MouseState.x - position->x) <= 4 && std::abs(MouseState.y - position->y) <= 4)
        *isDouble = true;
      MouseState.lastPressTime = now;
      MouseState.previousButton = MouseState.heldButton;
      // Reading the release data resets the driver's counters, so that an older release isn't
      // taken for the end of this press.
      for (int button = 0; button < 3; ++button) MouseReleaseData(button, &x, &y);
    }
  } else {
    int x, y;
    // The counter catches a release even between two polls. The button then stays 0, from which
    // GetEvent makes the release event.
    if (MouseReleaseData(ButtonIndex(MouseState.heldButton), &x, &y) > 0) {
      MouseState.held = 0;
    } else {
      int bits;
      // The release query has filled x and y with the place of a release, so the current position
      // is read again.
      MouseGetPosition(&x, &y, &bits);
      *buttons = MouseState.heldButton;
    }
    position->x = static_cast<int16_t>(x - origin.x);
    position->y = static_cast<int16_t>(y - origin.y);
    MouseState.x = position->x;
    MouseState.y = position->y;
  }
  // Swaps 1 and 2 (3 - 1 = 2) only in the result; heldButton keeps the physical button for the
  // release query.
  if (MouseButtonOrder == 2 && (*buttons == 1 || *buttons == 2)) *buttons = 3 - *buttons;
}
