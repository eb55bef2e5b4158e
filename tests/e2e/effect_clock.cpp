// Runs draw and erase effects of the player on the emulated PC, configured by
// the MRQ_* variables as the player is, and prints for each how long it took:
// in emulated time and in host time, with the emulated time it started at.
//
//   effect_clock PICTURE [--key] draw|erase N [draw|erase N ...]
//
// One line per effect: "draw 3 start_us=... emulated_us=... host_us=...".
// Before a draw the screen is black with the picture's palette set; before an
// erase the picture is on the screen. --key puts a Space into the keyboard
// buffer before each effect, which the draws leave there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/devices/bios_keyboard.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "player/base/geometry.h"
#include "player/base/graphics_state.h"
#include "player/base/palettes.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "player/effects/effects.h"
#include "player/pictures/picture_loader.h"

namespace {

constexpr uint16_t SpaceKey = 0x3920;

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: effect_clock PICTURE [--key] draw|erase N [draw|erase N ...]\n");
  std::exit(2);
}

// Where the player puts a picture: centred, the left edge on a byte.
Rect PictureRect() {
  const PictureGeometry& geometry = StreamBuffer.geometry;
  int x = (Graphics.largestX - geometry.width) / 2;
  x = x > 0 ? x / 8 * 8 : 0;
  int y = Graphics.largestY - geometry.height;
  y = y > 0 ? y / 2 : 0;
  Rect rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + geometry.width - 1),
            static_cast<int16_t>(y + geometry.height - 1)};
  ClampRect(ScreenRect, rect);
  return rect;
}

}  // namespace

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  if (argc < 4) Usage();
  ResetPlayer();
  if (EnterGraphics(DetectAdapter()) != GraphOk) {
    std::fprintf(stderr, "effect_clock: no graphics mode\n");
    DosExit(1);
  }
  ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};
  OpenStreamBuffer(32000);
  OpenPictureStore("EFFCLOCK.TMP", 156000);
  if (LoadPicture(argv[1], false) != 0) {
    std::fprintf(stderr, "effect_clock: %s cannot be loaded\n", argv[1]);
    DosExit(1);
  }
  const Rect picture = PictureRect();
  int at = 2;
  const bool key = std::strcmp(argv[at], "--key") == 0;
  if (key) ++at;
  if ((argc - at) % 2 != 0) Usage();
  for (; at < argc; at += 2) {
    const bool draw = std::strcmp(argv[at], "draw") == 0;
    if (!draw && std::strcmp(argv[at], "erase") != 0) Usage();
    const uint16_t effect = static_cast<uint16_t>(std::atoi(argv[at + 1]));
    if (draw) {
      RunEraseEffect(1, ScreenRect);
      SetScreenPalette(PicturePalette);
    } else {
      RunDrawEffect(1, picture);
      WorkPalette = PicturePalette;
    }
    // The real clock may lag behind the host after the preparation; a pause
    // longer than that lag brings it to the host's time.
    PauseMs(25);
    ClearBiosKeyboard();
    if (key) StoreBiosKey(SpaceKey);
    const uint64_t startUs = EmulatedUs();
    const int64_t hostStartUs = HostMonotonicUs();
    if (draw) {
      RunDrawEffect(effect, picture);
    } else {
      RunEraseEffect(effect, ScreenRect);
    }
    const int64_t hostUs = HostMonotonicUs() - hostStartUs;
    std::printf("%s %u start_us=%llu emulated_us=%llu host_us=%lld\n", argv[at], effect,
                static_cast<unsigned long long>(startUs), static_cast<unsigned long long>(EmulatedUs() - startUs),
                static_cast<long long>(hostUs));
    std::fflush(stdout);
  }
  DisposePictureStore();
  DosExit(0);
}
