// The display of the browser build: what display.h promises, with the web
// page's canvas as the window. Frames are presented when the program waits,
// at most once per 1/60 s of emulated time and only when something changed;
// the page's pause= setting stops the PC at an emulated moment with the
// screen as a snapshot of that moment shows it.
#include <cstdio>
#include <cstring>

#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "platform/host/browser_page.h"
#include "platform/host/cursor_overlay.h"
#include "platform/host/display.h"
#include "platform/host/screen_image.h"
#include "platform/host/sdl_window.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_pacing.h"

namespace {

constexpr uint64_t FramesPerSecond = 60;

struct Display {
  bool open = false;           // a graphics mode is shown on the page
  bool presented = false;      // a frame was presented since the display opened
  uint64_t frameSlot = 0;      // the 1/60 s of emulated time of the last frame
  uint32_t screenChanges = 0;  // ScreenChanges() at the last frame
  MouseCursorView cursor;      // the cursor in the last frame
  bool serving = false;        // input handling may wait and come back here
  int64_t pauseMs = -1;        // the page's pause= moment, -1 none
  std::vector<uint8_t> rgba;   // the frame handed to the page
};

Display display;

uint64_t FrameSlot(uint64_t ms) { return ms * FramesPerSecond / 1000; }

void ShowOnPage(const RgbFrame& frame) {
  const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
  display.rgba.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&display.rgba[i * 4], &frame.pixels[i * 3], 3);
    display.rgba[i * 4 + 3] = 255;
  }
  PresentPageFrame(display.rgba, frame.width, frame.height);
}

// A frame of the screen as it is now, with the mouse cursor.
void Present(uint64_t now, const MouseCursorView& cursor) {
  display.presented = true;
  display.frameSlot = FrameSlot(now);
  display.screenChanges = ScreenChanges();
  display.cursor = cursor;
  int width, height;
  if (!GraphicsScreenSize(&width, &height)) return;
  std::vector<uint8_t> values;
  ReadPixelValues(width, height, &values);
  DrawCursorOverlay(cursor, width, height, &values);
  RgbFrame frame;
  ColourPixelValues(values, width, height, &frame);
  ShowOnPage(frame);
}

void PresentWhenDue(uint64_t now) {
  if (display.presented && FrameSlot(now) == display.frameSlot) return;
  const bool screenChanged = ScreenChanges() != display.screenChanges;
  const MouseCursorView cursor = CurrentMouseCursor();
  if (display.presented && !screenChanged && SameCursor(cursor, display.cursor)) return;
  Present(now, cursor);
}

// The page's pause= moment has come: the screen as a snapshot takes it
// (without the mouse cursor), and the PC stops there.
[[noreturn]] void StopAtPause() {
  RgbFrame frame;
  if (CaptureScreen(&frame)) ShowOnPage(frame);
  StopForPage();
}

void OpenDisplay() {
  int width, height;
  if (!GraphicsScreenSize(&width, &height)) return;
  display.open = true;
  display.presented = false;
  OpenPageScreen(width, height);
  Present(EmulatedMs(), MouseCursorView{});
}

void CloseDisplay() {
  if (!ExitSnapshotPath().empty()) WriteSnapshot(ExitSnapshotPath());
  display.open = false;
  ClosePageScreen();
}

}  // namespace

void StartDisplay() {
  display = Display{};
  display.pauseMs = PagePauseMs();
  StartVideoPacing();
  VideoRegisters regs;
  regs.ax = VideoModeText;
  VideoBios(regs);
  SetVideoModeHandlers(CloseDisplay, OpenDisplay);
}

void ServiceDisplay() {
  if (display.serving) return;
  display.serving = true;
  if (display.open) HandlePageEvents();
  const uint64_t now = EmulatedMs();
  ScriptEvent snapshot;
  while (TakeDueSnapshot(now, &snapshot)) WriteSnapshot(snapshot.path);
  if (display.pauseMs >= 0 && now >= static_cast<uint64_t>(display.pauseMs)) StopAtPause();
  if (display.open) PresentWhenDue(now);
  display.serving = false;
  YieldToPage();
}

// The page writes no files: a snapshot of the script is said to be left out.
bool WriteSnapshot(const std::string& hostPath) {
  std::fprintf(stderr, "%s: snapshot %s: the browser player writes no pictures; the page's pause= shows the screen\n",
               ProgramName(), hostPath.c_str());
  return false;
}

// The page's canvas is the window: while a graphics mode is shown keys and
// clicks can come from it.
bool HostWindowOpen() { return display.open; }
