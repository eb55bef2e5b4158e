// input_events: starts the emulated PC in graphics mode and the player's
// input, then prints each event of GetEvent as a line until Esc:
//   key CODE
//   mouse ACTION X Y
// Arguments (optional): KeyboardSetting, DoubleClickTime, MouseButtonOrder.
// Gives up after ten minutes of emulated time without Esc.
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/input_event.h"
#include "player/input/keyboard_layouts.h"
#include "player/input/mouse.h"

namespace {

constexpr uint64_t GiveUpMs = 600000;

uint16_t Argument(int argc, char** argv, int index, uint16_t fallback) {
  return index < argc ? static_cast<uint16_t>(std::strtoul(argv[index], nullptr, 10)) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  StartDrawing();
  SetInputDefaults();
  KeyboardSetting = Argument(argc, argv, 1, 5);
  DoubleClickTime = Argument(argc, argv, 2, 0);
  MouseButtonOrder = Argument(argc, argv, 3, 0);
  AdapterKind adapter = DetectAdapter();
  if (adapter == AdapterKind::None || EnterGraphics(adapter) != GraphOk) {
    std::fprintf(stderr, "input_events: no EGA or VGA adapter\n");
    DosExit(1);
  }
  ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};
  StartInput();
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    GetEvent();
    if (InputEvent.kind == EventKey) {
      std::printf("key %d\n", InputEvent.key);
    } else if (InputEvent.kind == EventMouse) {
      std::printf("mouse %d %d %d\n", InputEvent.mouseAction, InputEvent.x, InputEvent.y);
    }
    std::fflush(stdout);
    if (InputEvent.kind == EventKey && InputEvent.key == 27) break;
    if (EmulatedMs() > GiveUpMs) {
      std::printf("gave up\n");
      break;
    }
  }
  CloseGraph();
  DosExit(0);
}
