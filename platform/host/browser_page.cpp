#include "platform/host/browser_page.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstring>
#include <ctime>

#include "platform/dos/dos_clock.h"
#include "platform/host/host_input.h"

namespace {

// The program may keep the browser this long before it gives it a turn.
constexpr int64_t LongestRunUs = 8000;

int64_t lastTurnUs = 0;

// KeyboardEvent.code names the key's position as SDL's scan codes do; the
// input side maps the scan codes to the PC's keys as it does for the window.
constexpr struct {
  const char* code;
  SDL_Scancode scancode;
} PageKeys[] = {
    {"Escape", SDL_SCANCODE_ESCAPE}, {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3}, {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6}, {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9}, {"Digit0", SDL_SCANCODE_0}, {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS}, {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB},
    {"KeyQ", SDL_SCANCODE_Q}, {"KeyW", SDL_SCANCODE_W}, {"KeyE", SDL_SCANCODE_E}, {"KeyR", SDL_SCANCODE_R},
    {"KeyT", SDL_SCANCODE_T}, {"KeyY", SDL_SCANCODE_Y}, {"KeyU", SDL_SCANCODE_U}, {"KeyI", SDL_SCANCODE_I},
    {"KeyO", SDL_SCANCODE_O}, {"KeyP", SDL_SCANCODE_P}, {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Enter", SDL_SCANCODE_RETURN},
    {"ControlLeft", SDL_SCANCODE_LCTRL}, {"KeyA", SDL_SCANCODE_A}, {"KeyS", SDL_SCANCODE_S},
    {"KeyD", SDL_SCANCODE_D}, {"KeyF", SDL_SCANCODE_F}, {"KeyG", SDL_SCANCODE_G}, {"KeyH", SDL_SCANCODE_H},
    {"KeyJ", SDL_SCANCODE_J}, {"KeyK", SDL_SCANCODE_K}, {"KeyL", SDL_SCANCODE_L},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"Backslash", SDL_SCANCODE_BACKSLASH}, {"KeyZ", SDL_SCANCODE_Z},
    {"KeyX", SDL_SCANCODE_X}, {"KeyC", SDL_SCANCODE_C}, {"KeyV", SDL_SCANCODE_V}, {"KeyB", SDL_SCANCODE_B},
    {"KeyN", SDL_SCANCODE_N}, {"KeyM", SDL_SCANCODE_M}, {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD}, {"Slash", SDL_SCANCODE_SLASH}, {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY}, {"AltLeft", SDL_SCANCODE_LALT}, {"Space", SDL_SCANCODE_SPACE},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Numpad7", SDL_SCANCODE_KP_7}, {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS}, {"Numpad4", SDL_SCANCODE_KP_4}, {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6}, {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2}, {"Numpad3", SDL_SCANCODE_KP_3}, {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12}, {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"ControlRight", SDL_SCANCODE_RCTRL}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"AltRight", SDL_SCANCODE_RALT}, {"Home", SDL_SCANCODE_HOME}, {"ArrowUp", SDL_SCANCODE_UP},
    {"PageUp", SDL_SCANCODE_PAGEUP}, {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"End", SDL_SCANCODE_END}, {"ArrowDown", SDL_SCANCODE_DOWN}, {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Insert", SDL_SCANCODE_INSERT}, {"Delete", SDL_SCANCODE_DELETE},
};

EM_JS(void, PageOpen, (int width, int height), { Module.mrqPage.open(width, height); });
EM_JS(void, PageClose, (), { Module.mrqPage.close(); });
EM_JS(void, PagePresent, (const uint8_t* rgba, int width, int height),
      { Module.mrqPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(double, PagePause, (), { return Module.mrqPage.pauseMs; });
EM_JS(void, PageStopped, (), { Module.mrqPage.stopped(); });

// The page's event queue: the kind of the oldest event (taking it off), its
// numbers and, for a key, its code.
enum PageEventKind { PageNoEvent = 0, PageKeyEvent = 1, PageMoveEvent = 2, PageButtonEvent = 3 };
EM_JS(int, PageNextEvent, (int* numbers, char* code, int codeSize), {
  const event = Module.mrqPage.events.shift();
  if (!event) return 0;
  for (let i = 0; i < 4; ++i) HEAP32[(numbers >> 2) + i] = event.numbers[i] | 0;
  stringToUTF8(event.code || "", code, codeSize);
  return event.kind;
});

SDL_Scancode ScancodeOfCode(const char* code) {
  for (const auto& key : PageKeys)
    if (std::strcmp(key.code, code) == 0) return key.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

void OpenPageScreen(int width, int height) { PageOpen(width, height); }

void ClosePageScreen() { PageClose(); }

void PresentPageFrame(const std::vector<uint8_t>& rgba, int width, int height) {
  PagePresent(rgba.data(), width, height);
}

int64_t PagePauseMs() {
  const double ms = PagePause();
  return ms >= 0 ? static_cast<int64_t>(ms) : -1;
}

void StopForPage() {
  PageStopped();
  for (;;) emscripten_sleep(1000000);
}

void YieldToPage() {
  const int64_t now = HostMonotonicUs();
  if (now - lastTurnUs < LongestRunUs) return;
  emscripten_sleep(0);
  lastTurnUs = HostMonotonicUs();
}

// The program's sleeps (the clock's waits under the real clock) become waits
// on the page's timer, so that the browser runs meanwhile and a hidden tab
// costs nothing; the link wraps nanosleep with this.
extern "C" int __wrap_nanosleep(const timespec* length, timespec* left) {
  const int64_t ms = int64_t{length->tv_sec} * 1000 + length->tv_nsec / 1000000;
  emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
  lastTurnUs = HostMonotonicUs();
  if (left != nullptr) *left = timespec{};
  return 0;
}

// The page has no terminal: the text screen writes plain lines, which the
// page shows at the end, and nobody types into stdin. The link wraps isatty
// with this.
extern "C" int __wrap_isatty(int) { return 0; }

void HandlePageEvents() {
  int numbers[4];
  char code[32];
  for (;;) {
    const int kind = PageNextEvent(numbers, code, sizeof code);
    if (kind == PageNoEvent) return;
    SDL_Event event{};
    if (kind == PageKeyEvent) {
      const SDL_Scancode scancode = ScancodeOfCode(code);
      if (scancode == SDL_SCANCODE_UNKNOWN) continue;
      event.type = numbers[0] ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.keysym.scancode = scancode;
    } else if (kind == PageMoveEvent) {
      event.type = SDL_MOUSEMOTION;
      event.motion.x = numbers[0];
      event.motion.y = numbers[1];
    } else {
      // MouseEvent.button: 0 left, 1 middle, 2 right.
      static constexpr uint8_t SdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
      if (numbers[0] < 0 || numbers[0] > 2) continue;
      event.type = numbers[1] ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.button = SdlButtons[numbers[0]];
      event.button.x = numbers[2];
      event.button.y = numbers[3];
    }
    HandleHostEvent(event);
  }
}
