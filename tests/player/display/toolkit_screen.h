// Set-up shared by the tests of the toolkit's drawing operations: a headless
// machine in a 16-colour graphics mode with drive C: on a scratch folder and
// a memory arena, and a screen of varied colours to draw over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "player/display/drawing.h"
#include "tests/platform/video_test_machine.h"
#include "tests/test_support.h"

class ToolkitScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartMachine(EmulatedAdapter::Vga); }
  void TearDown() override {
    LeaveGraphics();
    StopVideoMachine();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  void StartMachine(EmulatedAdapter adapter) {
    StartVideoMachine(adapter);
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(200000);
    StartDrawing();
    ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
  }

  // Every pixel a colour of its own position, so that moves and changes show.
  static void PaintVariedScreen() {
    for (int y = 0; y <= GetMaxY(); ++y) {
      for (uint16_t column = 0; column < 80; ++column) {
        uint16_t offset = static_cast<uint16_t>(y * 80 + column);
        StorePlanes(offset, static_cast<uint8_t>(offset * 7 + y), static_cast<uint8_t>(offset * 13 + 5),
                    static_cast<uint8_t>(offset / 3 + y * 11), static_cast<uint8_t>(column * 37 + y / 2));
      }
    }
  }

  static std::vector<int> ScreenPixels() {
    std::vector<int> pixels;
    for (int y = 0; y <= GetMaxY(); ++y) {
      for (int x = 0; x < 640; ++x) pixels.push_back(PlanePixel(x, y));
    }
    return pixels;
  }

  ScratchFolder scratch;
};
