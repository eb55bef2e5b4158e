// The effect menus' and the time dialog's tests: the emulated PC with the
// one slide list view, whose current slide the dialogs edit, over a desktop
// the dialogs must leave as it was; snapshots compared with the golden PNGs
// in golden/ (MRQ_UPDATE_GOLDEN=1 writes them anew: look at them before
// committing them).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player/ui/slide_list_view.h"
#include "tests/player/ui/toolkit_machine.h"

class SlideDialogTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitMachine machine;
    machine.adapter = adapter;
    machine.clock = clock;
    StartToolkit(machine);
    Prepare();
  }
  void TearDown() override {
    DisposeSlideListView();
    ToolkitTest::TearDown();
  }

  SlideRecord& Slide() { return TheSlideListView->currentNode->record; }

  std::string Shot(const std::string& name) const { return scratch.File(name + ".png"); }
  void ExpectGolden(const std::string& name) const {
    const std::string folder = std::string(MRQ_TEST_SOURCE_DIR) + "/golden";
    std::string golden = folder + "/" + name + ".png";
    if (std::getenv("MRQ_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::copy_file(Shot(name), golden, std::filesystem::copy_options::overwrite_existing);
    }
    RgbImage expected, actual;
    ASSERT_TRUE(ReadPng(golden, &expected)) << golden;
    ASSERT_TRUE(ReadPng(Shot(name), &actual)) << Shot(name);
    EXPECT_EQ(CompareImages(expected, actual), "") << golden;
  }

  // A fixture for the EGA screen sets it in its constructor.
  EmulatedAdapter adapter = EmulatedAdapter::Vga;
  // A fixture for the real clock sets it in its constructor.
  ClockKind clock = ClockKind::Virtual;
  std::vector<uint8_t> desktop;

 private:
  // A teal desktop under a dark blue band, and a slide list view holding
  // the blank slide as its current one.
  void Prepare() {
    FillRectColour(6, Rect{0, 0, Graphics.largestX, Graphics.largestY});
    FillRectColour(4, Rect{0, 0, Graphics.largestX, 20});
    desktop = Screen();
    CreateSlideListView();
    ASSERT_NE(TheSlideListView->currentNode, nullptr);
  }
};
