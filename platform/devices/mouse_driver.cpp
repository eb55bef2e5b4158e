#include "platform/devices/mouse_driver.h"

#include <algorithm>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/video/video_bios.h"

namespace {

// The arrow the driver shows after a reset, before a program loads its own.
constexpr uint16_t DefaultCursorMasks[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7FC0, 0x7C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

struct ButtonReleases {
  int count = 0;
  int x = 0, y = 0;  // position of the last release
};

struct MouseDriver {
  bool installed = false;
  int x = 0, y = 0;
  int buttons = 0;      // bit 0 left, 1 right, 2 middle
  // A press the program has not yet seen through service 3, and the
  // releases that came before it did, with their positions. The host may
  // deliver a short click's press and release together (a busy machine, a
  // touchpad tap), where a real mouse's interrupts would have shown the
  // button down in between; such a release waits for the service 3 call
  // after the one that shows the press.
  int unseenPresses = 0;
  int heldReleases = 0;
  int heldReleaseX[3] = {}, heldReleaseY[3] = {};
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  int cursorCounter = -1;  // the cursor shows at 0; each hide takes one off
  int counterAtPoll = -1;  // cursorCounter at the last service 3 call
  int hotX = 0, hotY = 0;
  uint16_t masks[32] = {};
  ButtonReleases releases[3];
};

MouseDriver driver;

// Button index goes up, with a release counted at the given position.
void Release(int index, int x, int y) {
  driver.buttons &= ~(1 << index);
  ButtonReleases& release = driver.releases[index];
  ++release.count;
  release.x = x;
  release.y = y;
}

void ClampPosition() {
  driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
  driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
}

}  // namespace

void StartMouseDriver() {
  driver = MouseDriver{};
  driver.installed = Machine().mousePresent;
  std::copy(std::begin(DefaultCursorMasks), std::end(DefaultCursorMasks), driver.masks);
}

bool MouseDriverInstalled() { return driver.installed; }

int MouseReset() {
  if (!driver.installed) return 0;
  // The ranges become the whole screen of the current mode: the graphics
  // modes' pixels, or the 640 x 200 virtual screen of the text mode.
  driver.minX = 0;
  driver.minY = 0;
  int width = 640, height = 200;
  GraphicsScreenSize(&width, &height);
  driver.maxX = width - 1;
  driver.maxY = height - 1;
  driver.x = (driver.maxX + 1) / 2;
  driver.y = (driver.maxY + 1) / 2;
  driver.cursorCounter = -1;
  driver.counterAtPoll = -1;
  driver.hotX = 0;
  driver.hotY = 0;
  std::copy(std::begin(DefaultCursorMasks), std::end(DefaultCursorMasks), driver.masks);
  for (ButtonReleases& release : driver.releases) release = ButtonReleases{};
  return 3;
}

void MouseShowCursor() {
  if (driver.installed && driver.cursorCounter < 0) ++driver.cursorCounter;
}

void MouseHideCursor() {
  if (driver.installed) --driver.cursorCounter;
}

bool MouseHiddenForDrawing() { return driver.installed && driver.cursorCounter < driver.counterAtPoll; }

void MouseGetPosition(int* x, int* y, int* buttons) {
  driver.counterAtPoll = driver.cursorCounter;
  NotePoll();
  // The held releases of presses an earlier call showed come first, so that
  // a program clearing the release data when it sees a press keeps them.
  for (int index = 0; index < 3; ++index) {
    const int bit = 1 << index;
    if ((driver.heldReleases & bit) && !(driver.unseenPresses & bit)) {
      Release(index, driver.heldReleaseX[index], driver.heldReleaseY[index]);
      driver.heldReleases &= ~bit;
    }
  }
  *x = driver.installed ? driver.x : 0;
  *y = driver.installed ? driver.y : 0;
  *buttons = driver.installed ? driver.buttons : 0;
  driver.unseenPresses = 0;
}

void MouseSetPosition(int x, int y) {
  if (!driver.installed) return;
  driver.x = x;
  driver.y = y;
  ClampPosition();
}

int MouseReleaseData(int button, int* x, int* y) {
  *x = 0;
  *y = 0;
  if (!driver.installed || button < 0 || button > 2) return 0;
  ButtonReleases& release = driver.releases[button];
  int count = release.count;
  *x = release.x;
  *y = release.y;
  release.count = 0;
  return count;
}

void MouseHorizontalRange(int x1, int x2) {
  if (!driver.installed) return;
  driver.minX = std::min(x1, x2);
  driver.maxX = std::max(x1, x2);
  ClampPosition();
}

void MouseVerticalRange(int y1, int y2) {
  if (!driver.installed) return;
  driver.minY = std::min(y1, y2);
  driver.maxY = std::max(y1, y2);
  ClampPosition();
}

void MouseGraphicsCursor(int hotX, int hotY, const uint16_t masks[32]) {
  if (!driver.installed) return;
  driver.hotX = hotX;
  driver.hotY = hotY;
  std::copy(masks, masks + 32, driver.masks);
}

void HostMouseMove(int x, int y) {
  driver.x = x;
  driver.y = y;
  ClampPosition();
}

void HostMouseButton(MouseButton button, bool down, int x, int y) {
  HostMouseMove(x, y);
  int index = static_cast<int>(button);
  int bit = 1 << index;
  if (down) {
    // A second press before the program looked: the first click's release
    // is counted, and the button stays down.
    if (driver.heldReleases & bit) Release(index, driver.heldReleaseX[index], driver.heldReleaseY[index]);
    driver.heldReleases &= ~bit;
    driver.buttons |= bit;
    driver.unseenPresses |= bit;
  } else if ((driver.buttons & bit) && (driver.unseenPresses & bit)) {
    driver.heldReleases |= bit;
    driver.heldReleaseX[index] = driver.x;
    driver.heldReleaseY[index] = driver.y;
  } else if (driver.buttons & bit) {
    Release(index, driver.x, driver.y);
  }
}

MouseCursorView CurrentMouseCursor() {
  MouseCursorView view;
  view.visible = driver.installed && driver.cursorCounter == 0;
  view.x = driver.x;
  view.y = driver.y;
  view.hotX = driver.hotX;
  view.hotY = driver.hotY;
  std::copy(driver.masks, driver.masks + 16, view.screenMask);
  std::copy(driver.masks + 16, driver.masks + 32, view.cursorMask);
  return view;
}
