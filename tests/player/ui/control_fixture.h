// The controls' tests: a window over the whole screen in the face colour
// that holds the controls under test; keys handed to it as the
// keyboard would give them, and the beeps they cause counted on the virtual
// clock (a refusal beep is a tone of 5 ms, and nothing else in a key's
// handling takes emulated time).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_clock.h"
#include "player/input/key_codes.h"
#include "player/ui/view.h"
#include "tests/player/ui/toolkit_machine.h"

class ControlTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    window = new Window(Rect{0, 0, Graphics.largestX, Graphics.largestY}, 0);
  }
  void TearDown() override {
    window->Done(true);
    ToolkitTest::TearDown();
  }

  template <typename V>
  V* Add(V* view) {
    window->Insert(view);
    return view;
  }

  // The window gets the key (with Alt or Ctrl held when asked); returns the
  // number of refusal beeps it caused.
  int Press(int16_t key, bool alt = false, bool ctrl = false) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    InputEvent.alt = alt ? 1 : 0;
    InputEvent.ctrl = ctrl ? 1 : 0;
    uint64_t before = EmulatedMs();
    window->HandleEvent();
    InputEvent.alt = InputEvent.ctrl = 0;
    return static_cast<int>((EmulatedMs() - before) / RefusalBeepMs);
  }
  // Types the characters one by one; returns the beeps.
  int Type(const std::string& keys) {
    int beeps = 0;
    for (char c : keys) beeps += Press(static_cast<int16_t>(static_cast<uint8_t>(c)));
    return beeps;
  }

  static constexpr uint64_t RefusalBeepMs = 5;
  Window* window = nullptr;
};
