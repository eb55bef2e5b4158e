// The emulated PC as the toolkit tests need it: headless VGA or EGA graphics
// on the virtual clock, the restore store on a scratch drive C:, the input
// started, the build's font file and the dialog layout; input from scripts,
// and the screen read back from the planes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices/bios_keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/script.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/display.h"
#include "platform/host/host_input.h"
#include "platform/host/screen_image.h"
#include "platform/machine/machine.h"
#include "player/base/directories.h"
#include "player/core/player_reset.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/icons.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "player/display/restore_store.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/ui/layout.h"
#include "tests/test_support.h"

struct ToolkitMachine {
  EmulatedAdapter adapter = EmulatedAdapter::Vga;
  uint32_t memory = 500000;
  int32_t restoreBudget = 100000;  // heap bytes the restore store may keep
  VideoOutput video = VideoOutput::Headless;
  ClockKind clock = ClockKind::Virtual;
};

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { StartToolkit(ToolkitMachine{}); }
  void TearDown() override { StopToolkit(); }

  void StartToolkit(const ToolkitMachine& machine) {
    MutableMachine().drives = {{'C', scratch.path()}, {'D', "/"}};
    MutableMachine().video = machine.video;
    MutableMachine().adapter = machine.adapter;
    MutableMachine().clock = machine.clock;
    MutableMachine().mousePresent = true;
    MutableMachine().scriptPath.clear();
    StartDosFiles();
    StartMemory(machine.memory);
    StartClock();
    StartTextScreenForTest(true, CollectText, "");
    StartSpeaker();
    StartBiosKeyboard();
    StartMouseDriver();
    StartScript();
    StartHostInput();
    StartDisplay();
    SetClockService(ServiceMachine);
    SetInputHorizon(NextHostInputMs);
    ResetPlayer();
    ResetToolkit();
    ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
    ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};
    TempDirectory = "C:\\";
    OpenStreamBuffer(32000);  // as the player does before it opens the restore store
    OpenRestoreStore(machine.restoreBudget, "restore.tmp", RestoreStore);
    StartInput();
    StartBitmapText();
    StartIcons();
    std::string fonts = std::filesystem::absolute(std::string(MRQ_BIN_DIR) + "/" + FontFileName).string();
    ASSERT_EQ(OpenBitmapFonts(DosPathOfHost(fonts)), FontOk) << fonts;
    UseDialogLayout();
    ClearDevice();
  }

  void StopToolkit() {
    CloseRestoreStore(RestoreStore);
    FreeStreamBuffer();
    ReleaseBitmapText();
    ReleaseIconBuffer();
    LeaveGraphics();
    MutableMachine().video = VideoOutput::Headless;
    ResetToolkit();
    MutableMachine().scriptPath.clear();
    StartScript();
    MutableMachine().clock = ClockKind::Real;
    StartClock();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // Input from now on: one script event a line, times in seconds after now.
  void Script(const std::string& lines) {
    std::string text;
    double now = static_cast<double>(EmulatedMs()) / 1000.0;
    size_t start = 0;
    while (start < lines.size()) {
      size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      std::string line = lines.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      size_t space = line.find(' ');
      char time[32];
      std::snprintf(time, sizeof time, "%.3f", now + std::stod(line.substr(0, space)));
      text += std::string(time) + line.substr(space) + "\n";
    }
    WriteHostFile(scratch.File("input.script"), text);
    MutableMachine().scriptPath = scratch.File("input.script");
    StartScript();
  }

  // Waits (polling, as a program does) until the next event of the script
  // has arrived in InputEvent.
  static void NextEvent() {
    for (int polls = 0; polls < 100000; ++polls) {
      GetEvent();
      if (InputEvent.kind != EventNothing) return;
    }
    ADD_FAILURE() << "no event came";
  }

  // The pixel values 0..15 of the whole screen, from the planes.
  static std::vector<uint8_t> Screen() {
    std::vector<uint8_t> values;
    ReadPixelValues(Graphics.largestX + 1, Graphics.largestY + 1, &values);
    return values;
  }
  static uint8_t Pixel(int x, int y) {
    std::vector<uint8_t> values = Screen();
    return values[static_cast<size_t>(y) * (Graphics.largestX + 1) + x];
  }
  // Pixels that differ between two screens.
  static int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }

  // A screen of stripes in every colour, so that a background put back in
  // the wrong place shows.
  static void PaintBackground() {
    for (int y = 0; y <= Graphics.largestY; ++y) {
      SetFillPattern(SolidFill, static_cast<uint16_t>((y / 3 + y / 50) % 16));
      Bar(0, y, Graphics.largestX, y);
    }
    for (int x = 0; x <= Graphics.largestX; x += 7) {
      SetDrawColour(static_cast<int16_t>(x % 13));
      DrawLine(static_cast<int16_t>(x), 0, static_cast<int16_t>(x), Graphics.largestY);
    }
  }

  static void CollectText(std::string_view bytes) { textOutput.append(bytes); }
  static inline std::string textOutput;

  ScratchFolder scratch;
};
