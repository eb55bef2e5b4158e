// The emulated PC as the input tests need it: virtual clock, memory, BIOS
// keyboard and mouse driver, a 640 x 480 screen in the drawing mirrors, and
// the input started with its defaults; helpers that type keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/devices/bios_keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/pc_keys.h"
#include "platform/machine/machine.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"

constexpr PcKey RightShiftKey{0x36, false}, NumLockKey{0x45, false}, CapsLockKey{0x3A, false};

inline void StartInputMachine(bool mouse = true) {
  MutableMachine().clock = ClockKind::Virtual;
  MutableMachine().mousePresent = mouse;
  StartClock();
  SetClockService(ServiceMachine);  // scripted input arrives while the program polls
  StartMemory(500000);
  StartBiosKeyboard();
  StartMouseDriver();
  Graphics = GraphicsState{};
  Graphics.largestX = 639;
  Graphics.largestY = 479;
  Graphics.viewportX2 = 639;
  Graphics.viewportY2 = 479;
  ScreenRect = Rect{0, 0, 639, 479};
  ResetPlayer();
  StartInput();
}

inline void TapPcKey(PcKey key) {
  PressPcKey(key);
  ReleasePcKey(key);
}

// The key position of a script key name.
inline PcKey NamedKey(const std::string& name) {
  PcKey key;
  bool shifted;
  EXPECT_TRUE(PcKeyFromName(name, &key, &shifted)) << name;
  return key;
}

// A BIOS key (scan code << 8 | character) for each character of text, as the
// US keys give them, put straight into the buffer.
inline void StoreText(const std::string& text) {
  for (char c : text) {
    PcKey key = NamedKey(std::string(1, c));
    StoreBiosKey(static_cast<uint16_t>(key.scanCode << 8 | static_cast<uint8_t>(c)));
  }
}
