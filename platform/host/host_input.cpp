#include "platform/host/host_input.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/devices/bios_keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "platform/dos/text_screen.h"
#include "platform/host/sdl_window.h"
#include "platform/video/video_bios.h"

namespace {

// Key positions of SDL's physical scan codes on the PC keyboard.
struct ScancodeKey {
  SDL_Scancode scancode;
  PcKey key;
};
constexpr ScancodeKey ScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, {0x01, false}},    {SDL_SCANCODE_1, {0x02, false}},
    {SDL_SCANCODE_2, {0x03, false}},         {SDL_SCANCODE_3, {0x04, false}},
    {SDL_SCANCODE_4, {0x05, false}},         {SDL_SCANCODE_5, {0x06, false}},
    {SDL_SCANCODE_6, {0x07, false}},         {SDL_SCANCODE_7, {0x08, false}},
    {SDL_SCANCODE_8, {0x09, false}},         {SDL_SCANCODE_9, {0x0A, false}},
    {SDL_SCANCODE_0, {0x0B, false}},         {SDL_SCANCODE_MINUS, {0x0C, false}},
    {SDL_SCANCODE_EQUALS, {0x0D, false}},    {SDL_SCANCODE_BACKSPACE, {0x0E, false}},
    {SDL_SCANCODE_TAB, {0x0F, false}},       {SDL_SCANCODE_Q, {0x10, false}},
    {SDL_SCANCODE_W, {0x11, false}},         {SDL_SCANCODE_E, {0x12, false}},
    {SDL_SCANCODE_R, {0x13, false}},         {SDL_SCANCODE_T, {0x14, false}},
    {SDL_SCANCODE_Y, {0x15, false}},         {SDL_SCANCODE_U, {0x16, false}},
    {SDL_SCANCODE_I, {0x17, false}},         {SDL_SCANCODE_O, {0x18, false}},
    {SDL_SCANCODE_P, {0x19, false}},         {SDL_SCANCODE_LEFTBRACKET, {0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, false}}, {SDL_SCANCODE_RETURN, {0x1C, false}},
    {SDL_SCANCODE_LCTRL, {0x1D, false}},     {SDL_SCANCODE_A, {0x1E, false}},
    {SDL_SCANCODE_S, {0x1F, false}},         {SDL_SCANCODE_D, {0x20, false}},
    {SDL_SCANCODE_F, {0x21, false}},         {SDL_SCANCODE_G, {0x22, false}},
    {SDL_SCANCODE_H, {0x23, false}},         {SDL_SCANCODE_J, {0x24, false}},
    {SDL_SCANCODE_K, {0x25, false}},         {SDL_SCANCODE_L, {0x26, false}},
    {SDL_SCANCODE_SEMICOLON, {0x27, false}}, {SDL_SCANCODE_APOSTROPHE, {0x28, false}},
    {SDL_SCANCODE_GRAVE, {0x29, false}},     {SDL_SCANCODE_LSHIFT, {0x2A, false}},
    {SDL_SCANCODE_BACKSLASH, {0x2B, false}}, {SDL_SCANCODE_NONUSHASH, {0x2B, false}},
    {SDL_SCANCODE_Z, {0x2C, false}},         {SDL_SCANCODE_X, {0x2D, false}},
    {SDL_SCANCODE_C, {0x2E, false}},         {SDL_SCANCODE_V, {0x2F, false}},
    {SDL_SCANCODE_B, {0x30, false}},         {SDL_SCANCODE_N, {0x31, false}},
    {SDL_SCANCODE_M, {0x32, false}},         {SDL_SCANCODE_COMMA, {0x33, false}},
    {SDL_SCANCODE_PERIOD, {0x34, false}},    {SDL_SCANCODE_SLASH, {0x35, false}},
    {SDL_SCANCODE_RSHIFT, {0x36, false}},    {SDL_SCANCODE_KP_MULTIPLY, {0x37, false}},
    {SDL_SCANCODE_LALT, {0x38, false}},      {SDL_SCANCODE_SPACE, {0x39, false}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, false}},  {SDL_SCANCODE_F1, {0x3B, false}},
    {SDL_SCANCODE_F2, {0x3C, false}},        {SDL_SCANCODE_F3, {0x3D, false}},
    {SDL_SCANCODE_F4, {0x3E, false}},        {SDL_SCANCODE_F5, {0x3F, false}},
    {SDL_SCANCODE_F6, {0x40, false}},        {SDL_SCANCODE_F7, {0x41, false}},
    {SDL_SCANCODE_F8, {0x42, false}},        {SDL_SCANCODE_F9, {0x43, false}},
    {SDL_SCANCODE_F10, {0x44, false}},       {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, false}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46, false}}, {SDL_SCANCODE_KP_7, {0x47, false}},
    {SDL_SCANCODE_KP_8, {0x48, false}},      {SDL_SCANCODE_KP_9, {0x49, false}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, false}},  {SDL_SCANCODE_KP_4, {0x4B, false}},
    {SDL_SCANCODE_KP_5, {0x4C, false}},      {SDL_SCANCODE_KP_6, {0x4D, false}},
    {SDL_SCANCODE_KP_PLUS, {0x4E, false}},   {SDL_SCANCODE_KP_1, {0x4F, false}},
    {SDL_SCANCODE_KP_2, {0x50, false}},      {SDL_SCANCODE_KP_3, {0x51, false}},
    {SDL_SCANCODE_KP_0, {0x52, false}},      {SDL_SCANCODE_KP_PERIOD, {0x53, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, false}}, {SDL_SCANCODE_F11, {0x57, false}},
    {SDL_SCANCODE_F12, {0x58, false}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, true}},   {SDL_SCANCODE_RCTRL, {0x1D, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, true}},  {SDL_SCANCODE_RALT, {0x38, true}},
    {SDL_SCANCODE_HOME, {0x47, true}},       {SDL_SCANCODE_UP, {0x48, true}},
    {SDL_SCANCODE_PAGEUP, {0x49, true}},     {SDL_SCANCODE_LEFT, {0x4B, true}},
    {SDL_SCANCODE_RIGHT, {0x4D, true}},      {SDL_SCANCODE_END, {0x4F, true}},
    {SDL_SCANCODE_DOWN, {0x50, true}},       {SDL_SCANCODE_PAGEDOWN, {0x51, true}},
    {SDL_SCANCODE_INSERT, {0x52, true}},     {SDL_SCANCODE_DELETE, {0x53, true}},
};

bool PcKeyOfScancode(SDL_Scancode scancode, PcKey* key) {
  for (const ScancodeKey& entry : ScancodeKeys) {
    if (entry.scancode == scancode) {
      *key = entry.key;
      return true;
    }
  }
  return false;
}

bool MouseButtonOf(uint8_t sdlButton, MouseButton* button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: *button = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: *button = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: *button = MouseButton::Middle; return true;
    default: return false;
  }
}

constexpr uint16_t EscKey = 0x011B;  // scan code 1, character 27

// With the virtual clock and no window nobody can type once the script's
// input is over; this long after its last input the machine acts as if its
// window had been closed, so that a run waiting for a key still ends.
constexpr uint64_t IdleAfterScriptMs = 3600 * 1000;

// While the window or the terminal can bring keys, a busy wait under the
// virtual clock looks for them at least this often.
constexpr uint64_t HostKeysMs = 16;

// The bytes of an escape sequence from the terminal may come in separate
// reads; after this long without the rest, what came is taken as it stands.
constexpr int64_t SequenceWaitUs = 50000;
// The terminal is read at most this often (host time).
constexpr int64_t TerminalReadUs = 1000;

// The stages of a scripted key with modifiers.
enum class KeyStage { None, ModifiersDown, KeyDown };

struct HostInput {
  bool windowClosed = false;
  bool serving = false;        // a beep of the full buffer serves the machine again
  KeyStage stage = KeyStage::None;
  ScriptEvent typing;          // the scripted key being typed
  uint64_t stageMs = 0;        // emulated time of its last stage
  bool terminal = false;       // stdin is a terminal
  std::string terminalBytes;   // read from it, not yet decoded
  std::deque<TerminalKey> terminalKeys;  // decoded, waiting for the key being typed
  int64_t incompleteSinceUs = -1;
  int64_t terminalReadUs = -1;
};

HostInput host;

// A signal that ends the program (SIGINT is Ctrl-Break), taken at the next
// service; 0 for none.
volatile sig_atomic_t breakSignal = 0;
constexpr int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction textScreenActions[3];
bool handlersInstalled = false;

// In a graphics mode the program ends at the next service of the machine.
// In text mode the text screen handles the signal as it always does: ^C at
// its next write or key read, the terminal put back on the others.
void OnBreakSignal(int signalNumber) {
  if (CurrentVideoMode() != VideoModeText) {
    breakSignal = signalNumber;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (BreakSignals[i] != signalNumber) continue;
    void (*handler)(int) = textScreenActions[i].sa_handler;
    if (handler == SIG_IGN) return;
    if (handler != SIG_DFL) {
      handler(signalNumber);
      return;
    }
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallBreakHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnBreakSignal;
  for (int i = 0; i < 3; ++i) sigaction(BreakSignals[i], &action, &textScreenActions[i]);
}

// Ctrl-Break as the PC gives it: the BIOS empties the keyboard buffer and
// stores the key 0000h, and the break handler ends the program, which
// leaves the graphics mode and the temporary files as they are, exit code 255.
[[noreturn]] void TakeBreak() {
  breakSignal = 0;
  ClearBiosKeyboard();
  StoreBiosKey(0x0000);
  DosExit(255);
}

// No window, a graphics mode, and a terminal on stdin: what is typed there is
// typed on the PC's keyboard. (In text mode the text screen reads it.)
bool TerminalTypes() {
  return host.terminal && CurrentVideoMode() != VideoModeText && !HostWindowOpen();
}

void ReadTerminalKeys() {
  const int64_t now = HostMonotonicUs();
  if (host.terminalReadUs >= 0 && now - host.terminalReadUs < TerminalReadUs) return;
  host.terminalReadUs = now;
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) {
    char chunk[256];
    ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0) host.terminalBytes.append(chunk, static_cast<size_t>(got));
  }
  while (!host.terminalBytes.empty()) {
    bool complete = host.incompleteSinceUs >= 0 && now - host.incompleteSinceUs >= SequenceWaitUs;
    TerminalKey key;
    size_t used = DecodeTerminalInput(host.terminalBytes, complete, &key);
    if (used == 0) {
      if (host.incompleteSinceUs < 0) host.incompleteSinceUs = now;
      return;
    }
    host.incompleteSinceUs = -1;
    host.terminalBytes.erase(0, used);
    if (key.bios == 3) {
      breakSignal = SIGINT;  // Ctrl-C that came as a byte
    } else if (key.position.scanCode != 0 || key.bios != 0) {
      host.terminalKeys.push_back(key);
    }
  }
}

constexpr struct {
  uint8_t flag;
  PcKey key;
} ModifierKeys[] = {{ScriptShift, PcKeyLeftShift}, {ScriptCtrl, PcKeyLeftCtrl}, {ScriptAlt, PcKeyLeftAlt}};

void PressModifiers(uint8_t modifiers) {
  for (const auto& modifier : ModifierKeys)
    if (modifiers & modifier.flag) PressPcKey(modifier.key);
}

void ReleaseModifiers(uint8_t modifiers) {
  for (int i = 2; i >= 0; --i)
    if (modifiers & ModifierKeys[i].flag) ReleasePcKey(ModifierKeys[i].key);
}

// Moves the scripted key being typed on by one stage when its time has
// come; false while it is still being typed.
bool ContinueTyping(uint64_t now) {
  switch (host.stage) {
    case KeyStage::None:
      return true;
    case KeyStage::ModifiersDown:
      if (now < host.stageMs + ModifierLeadMs) return false;
      PressPcKey(host.typing.key);
      host.stage = KeyStage::KeyDown;
      host.stageMs = now;
      return false;
    case KeyStage::KeyDown:
      if (now < host.stageMs + KeyHoldMs) return false;
      ReleasePcKey(host.typing.key);
      ReleaseModifiers(host.typing.modifiers);
      host.stage = KeyStage::None;
      return true;
  }
  return true;
}

// A key typed with modifiers held around it, in the stages of ContinueTyping.
void TypeKey(const ScriptEvent& event, uint64_t now) {
  if (event.modifiers == 0) {
    PressPcKey(event.key);
    ReleasePcKey(event.key);
  } else {
    PressModifiers(event.modifiers);
    host.typing = event;
    host.stage = KeyStage::ModifiersDown;
    host.stageMs = now;
  }
}

// A key from the terminal: its key position typed as from the window, or a
// character that no key gives put into the buffer as it is.
void TypeTerminalKey(const TerminalKey& key, uint64_t now) {
  static_assert(TerminalShift == ScriptShift && TerminalCtrl == ScriptCtrl && TerminalAlt == ScriptAlt);
  if (key.position.scanCode == 0) {
    StoreBiosKey(key.bios);
    return;
  }
  ScriptEvent event;
  event.key = key.position;
  event.modifiers = key.modifiers;
  TypeKey(event, now);
}

void FeedScriptEvent(const ScriptEvent& event, uint64_t now) {
  switch (event.action) {
    case ScriptAction::Key:
      TypeKey(event, now);
      break;
    case ScriptAction::Hold: PressPcKey(event.key); break;
    case ScriptAction::Release: ReleasePcKey(event.key); break;
    case ScriptAction::Down: HostMouseButton(event.button, true, event.x, event.y); break;
    case ScriptAction::Up: HostMouseButton(event.button, false, event.x, event.y); break;
    case ScriptAction::Move: HostMouseMove(event.x, event.y); break;
    case ScriptAction::Snapshot: break;
  }
}

}  // namespace

void StartHostInput() {
  host = HostInput{};
  host.terminal = isatty(STDIN_FILENO) == 1;
  breakSignal = 0;
  InstallBreakHandlers();
  SetInputHorizon(NextHostInputMs);
}

void HandleHostEvent(const SDL_Event& event) {
  PcKey key;
  MouseButton button;
  switch (event.type) {
    case SDL_KEYDOWN:
      // Repeats of a held key come in as further presses, as the typematic
      // keyboard sends them.
      if (PcKeyOfScancode(event.key.keysym.scancode, &key)) PressPcKey(key);
      break;
    case SDL_KEYUP:
      if (PcKeyOfScancode(event.key.keysym.scancode, &key)) ReleasePcKey(key);
      break;
    case SDL_MOUSEMOTION:
      HostMouseMove(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (MouseButtonOf(event.button.button, &button))
        HostMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
      break;
    case SDL_QUIT:
      host.windowClosed = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) host.windowClosed = true;
      break;
    default:
      break;
  }
  if (host.windowClosed && BiosKeyCount() == 0) StoreBiosKey(EscKey);
}

void ServiceHostInput() {
  if (host.serving) return;
  host.serving = true;
  uint64_t now = EmulatedMs();
  ScriptEvent event;
  while (ContinueTyping(now) && TakeDueInputEvent(now, &event)) FeedScriptEvent(event, now);
  if (TerminalTypes()) ReadTerminalKeys();
  while (ContinueTyping(now) && !host.terminalKeys.empty()) {
    TypeTerminalKey(host.terminalKeys.front(), now);
    host.terminalKeys.pop_front();
  }
  if (breakSignal != 0) TakeBreak();
  uint64_t lastInput = 0;
  if (!host.windowClosed && Machine().clock == ClockKind::Virtual && !HostWindowOpen() &&
      ScriptInputOver(&lastInput) && now > lastInput + IdleAfterScriptMs) {
    std::fprintf(stderr, "%s: no input for an hour of emulated time after the script; ending as with Esc\n",
                 ProgramName());
    host.windowClosed = true;
  }
  // After the window is closed the program sees Esc whenever it looks,
  // even after emptying the buffer.
  if (host.windowClosed && BiosKeyCount() == 0) StoreBiosKey(EscKey);
  host.serving = false;
}

bool HostWindowClosed() { return host.windowClosed; }

uint64_t NextHostInputMs() {
  const uint64_t now = EmulatedMs();
  uint64_t next = NoInputDue;
  auto sooner = [&next](uint64_t ms) {
    if (ms < next) next = ms;
  };
  if (host.stage == KeyStage::ModifiersDown) sooner(host.stageMs + ModifierLeadMs);
  if (host.stage == KeyStage::KeyDown) sooner(host.stageMs + KeyHoldMs);
  // Scripted events come at whole ms; one that is due is taken at the next
  // service.
  uint64_t lastInput = 0;
  if (!ScriptInputOver(&lastInput)) sooner(std::max(NextScriptInputMs(), now + 1));
  if (!host.windowClosed) sooner(lastInput + IdleAfterScriptMs + 1);
  if (HostWindowOpen() || TerminalTypes()) sooner(now + HostKeysMs);
  return next;
}
