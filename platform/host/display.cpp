#include "platform/host/display.h"

#include <SDL.h>

#include <cstdio>

#include "platform/devices/mouse_driver.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "platform/host/cursor_overlay.h"
#include "platform/host/frame_recorder.h"
#include "platform/host/host_input.h"
#include "platform/host/png_writer.h"
#include "platform/host/screen_image.h"
#include "platform/host/sdl_window.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_pacing.h"

namespace {

constexpr uint64_t FramesPerSecond = 60;

struct Display {
  bool windowWanted = false;   // the output is a window (MRQ_VIDEO, or a display was found)
  bool open = false;           // a graphics mode is shown
  bool presented = false;      // a frame was presented since the display opened
  uint64_t frameSlot = 0;      // the 1/60 s of emulated time of the last frame
  uint32_t screenChanges = 0;  // ScreenChanges() at the last frame
  MouseCursorView cursor;      // the cursor in the last window frame
  bool serving = false;        // input handling may wait and come back here
  FrameObserver observer = nullptr;
  uint64_t nextObservedFrame = 0;       // the first frame of the grid not yet given to the observer
  bool observedValid = false;           // observedValues hold the screen of observedChanges
  uint32_t observedChanges = 0;
  std::vector<uint8_t> observedValues;
  ScreenColours observedColours{};
};

Display display;

uint64_t FrameSlot(uint64_t ms) { return ms * FramesPerSecond / 1000; }

// The record's file of a frame: its emulated ms in nine digits (11 days).
std::string RecordPath(uint64_t now) {
  char name[32];
  std::snprintf(name, sizeof name, "/%09llu.png", static_cast<unsigned long long>(now));
  return Machine().recordFolder + name;
}

// A frame of the screen as it is now: into the record when the screen
// changed, and with the mouse cursor into the window.
void Present(uint64_t now, bool screenChanged, const MouseCursorView& cursor) {
  display.presented = true;
  display.frameSlot = FrameSlot(now);
  display.screenChanges = ScreenChanges();
  display.cursor = cursor;
  const bool record = screenChanged && !Machine().recordFolder.empty();
  int width, height;
  if ((!record && !HostWindowOpen()) || !GraphicsScreenSize(&width, &height)) return;
  std::vector<uint8_t> values;
  ReadPixelValues(width, height, &values);
  if (record) RecordFrame(RecordPath(now), width, height, values, CurrentScreenColours());
  if (HostWindowOpen()) {
    DrawCursorOverlay(cursor, width, height, &values);
    RgbFrame frame;
    ColourPixelValues(values, width, height, &frame);
    PresentHostFrame(frame);
  }
}

// The frames of the 1/60 s grid that came due by now, to the observer; the
// planes are read again only when the screen changed.
void ObserveFrames(uint64_t now, bool leaving) {
  int width, height;
  if (display.observer == nullptr || !GraphicsScreenSize(&width, &height)) return;
  const uint64_t lastDue = now * FramesPerSecond / 1000;
  const uint64_t count = lastDue >= display.nextObservedFrame ? lastDue - display.nextObservedFrame + 1 : 0;
  if (count == 0 && !leaving) return;
  ShownFrames frames;
  frames.first = display.nextObservedFrame;
  frames.count = count;
  frames.nowMs = now;
  frames.leaving = leaving;
  frames.changed = !display.observedValid || ScreenChanges() != display.observedChanges ||
                   display.observedValues.size() != static_cast<size_t>(width) * height;
  if (frames.changed) {
    ReadPixelValues(width, height, &display.observedValues);
    display.observedColours = CurrentScreenColours();
    display.observedChanges = ScreenChanges();
    display.observedValid = true;
  }
  frames.width = width;
  frames.height = height;
  frames.values = &display.observedValues;
  frames.colours = display.observedColours;
  display.nextObservedFrame += count;
  display.observer(frames);
}

void PresentWhenDue(uint64_t now) {
  if (display.presented && FrameSlot(now) == display.frameSlot) return;
  const bool screenChanged = ScreenChanges() != display.screenChanges;
  MouseCursorView cursor;
  if (HostWindowOpen()) cursor = CurrentMouseCursor();
  if (display.presented && !screenChanged && SameCursor(cursor, display.cursor)) return;
  Present(now, screenChanged, cursor);
}

void HandleWindowEvents() {
  SDL_Event event;
  while (HostWindowOpen() && SDL_PollEvent(&event)) {
    const bool uncovered = event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
    if (uncovered || event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      RepaintHostWindow();
    }
    MouseEventToScreen(&event);
    HandleHostEvent(event);
  }
}

void OpenDisplay() {
  int width, height;
  if (!GraphicsScreenSize(&width, &height)) return;
  display.open = true;
  display.presented = false;
  if (display.windowWanted) {
    std::string reason;
    if (!StartHostVideo(&reason) || !OpenHostWindow(width, height, &reason)) {
      std::fprintf(stderr, "%s: no window can be opened (%s), running without one\n", ProgramName(), reason.c_str());
      display.windowWanted = false;
    }
  }
  const uint64_t now = EmulatedMs();
  Present(now, true, MouseCursorView{});
  // The grid starts again with the first frame at or after the opening.
  display.nextObservedFrame = (now * FramesPerSecond + 999) / 1000;
  display.observedValid = false;
  ObserveFrames(now, false);
}

void CloseDisplay() {
  if (!ExitSnapshotPath().empty()) WriteSnapshot(ExitSnapshotPath());
  if (display.open) ObserveFrames(EmulatedMs(), true);
  display.open = false;
  CloseHostWindow();
  FinishFrameRecorder();
}

}  // namespace

void StartDisplay() {
  StopHostVideo();
  StartFrameRecorder();
  display = Display{};
  StartVideoPacing();
  VideoRegisters regs;
  regs.ax = VideoModeText;
  VideoBios(regs);
  SetVideoModeHandlers(CloseDisplay, OpenDisplay);
  display.windowWanted = Machine().video == VideoOutput::Window;
  if (display.windowWanted && Machine().videoExplicit) {
    std::string reason;
    if (!StartHostVideo(&reason)) {
      std::fprintf(stderr, "%s: MRQ_VIDEO=window: no window can be opened (%s)\n", ProgramName(), reason.c_str());
      DosExit(2);
    }
  }
}

void ServiceDisplay() {
  if (display.serving) return;
  display.serving = true;
  HandleWindowEvents();
  // Snapshots and frames show whole steps: while the program draws with the
  // mouse cursor hidden (and is not holding a pause) they wait for the end
  // of its drawing.
  if (!MouseHiddenForDrawing() || ClockHolding()) {
    const uint64_t now = EmulatedMs();
    ScriptEvent snapshot;
    while (TakeDueSnapshot(now, &snapshot)) WriteSnapshot(snapshot.path);
    if (display.open) {
      ObserveFrames(now, false);
      PresentWhenDue(now);
    }
  }
  display.serving = false;
}

void SetFrameObserver(FrameObserver observer) { display.observer = observer; }

bool WriteSnapshot(const std::string& hostPath) {
  RgbFrame frame;
  if (!CaptureScreen(&frame)) {
    std::fprintf(stderr, "%s: snapshot %s: no graphics screen is shown\n", ProgramName(), hostPath.c_str());
    return false;
  }
  std::string reason;
  if (!WritePngFile(hostPath, frame, &reason)) {
    std::fprintf(stderr, "%s: snapshot %s: %s\n", ProgramName(), hostPath.c_str(), reason.c_str());
    return false;
  }
  return true;
}
