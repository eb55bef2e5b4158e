// A dialog with buttons, a static text and a scroll bar, and a message box
// over it, driven by a script; its snapshots are compared with the golden
// PNGs in golden/. Run with MRQ_UPDATE_GOLDEN=1 to write them anew (look at
// them before committing them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/codepage.h"
#include "platform/host/sdl_window.h"
#include "player/input/key_bindings.h"
#include "player/ui/button.h"
#include "player/ui/message_box.h"
#include "player/ui/scroll_bar.h"
#include "player/ui/static_text.h"
#include "player/ui/view.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

const std::string GoldenFolder = std::string(MRQ_TEST_SOURCE_DIR) + "/golden";

// The Czech and Slovak letters of the system's texts, small and capital.
const char* const Letters =
    "Příliš žluťoučký kůň úpěl ďábelské ódy\r"
    "ä ĺ ľ ô ŕ   Ä Ĺ Ľ Ô Ŕ   á č ď é ě í ň ó ř š ť ú ů ý ž\r"
    "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY";

struct Scene {
  const char* name;
  EmulatedAdapter adapter;
};

class ToolkitScene : public ToolkitTest, public ::testing::WithParamInterface<Scene> {
 protected:
  void SetUp() override {
    ToolkitMachine machine;
    machine.adapter = GetParam().adapter;
    if (std::getenv("MRQ_UI_WINDOW") != nullptr) machine.video = VideoOutput::Window;
    StartToolkit(machine);
    if (machine.video == VideoOutput::Window) {
      ASSERT_TRUE(HostWindowOpen()) << "no window: is DISPLAY set?";
    }
  }

  std::string Shot(int n) const { return scratch.File(std::string(GetParam().name) + "_" + std::to_string(n) + ".png"); }

  void ExpectGolden(int n) const {
    std::string golden = GoldenFolder + "/" + GetParam().name + "_" + std::to_string(n) + ".png";
    if (std::getenv("MRQ_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(GoldenFolder);
      std::filesystem::copy_file(Shot(n), golden, std::filesystem::copy_options::overwrite_existing);
    }
    RgbImage expected, actual;
    ASSERT_TRUE(ReadPng(golden, &expected)) << golden;
    ASSERT_TRUE(ReadPng(Shot(n), &actual)) << Shot(n);
    EXPECT_EQ(CompareImages(expected, actual), "") << golden;
  }
};

std::string At(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

TEST_P(ToolkitScene, DialogWithButtonsTextScrollBarAndMessageBox) {
  // The desktop: teal under a dark blue band.
  FillRectColour(6, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  FillRectColour(4, Rect{0, 0, Graphics.largestX, 20});
  std::vector<uint8_t> desktop = Screen();

  const int16_t w = 460, h = 260;
  Dialog* dialog = new Dialog(Rect{0, 0, w, h}, OptionCentred, Utf8ToKamenicky("Nastavení prezentace"));
  const Rect b = dialog->Bounds();
  dialog->Insert(new StaticText(Point{static_cast<int16_t>((w - 24) / 2), 80}, Utf8ToKamenicky(Letters)));
  ScrollBar* bar = new ScrollBar(Rect{static_cast<int16_t>(w - 26), 30, static_cast<int16_t>(w - 6),
                                      static_cast<int16_t>(h - 10)},
                                 OptionVerticalBar);
  bar->SetParams(20, 5, 5);
  dialog->Insert(bar);
  DisableCommand(120);
  auto button = [&](int16_t x, uint16_t command, uint16_t help, const char* title) {
    Button* made = new Button({.command = command,
                               .alternativeCommand = command,
                               .helpContext = help,
                               .bounds = Rect{x, static_cast<int16_t>(h - 50), static_cast<int16_t>(x + 100),
                                              static_cast<int16_t>(h - 22)},
                               .options = OptionTitle | OptionSelectable,
                               .title = Utf8ToKamenicky(title)});
    dialog->Insert(made);
    return made;
  };
  Button* ok = button(20, CommandOk, HelpOkButton, "~O~K");
  button(150, CommandEndSecond, 0, "~Z~práva");
  button(280, 120, 0, "~N~elze");
  dialog->MakeCurrent(ok);

  // 1: as opened. 2: after Tab, and a click below the bar's thumb. Then
  // "Zpráva" ends the run; 3: the message box over the dialog; Enter closes
  // it. 4: the dialog again, dragged by its title bar; Esc closes it.
  const int pageX = b.x1 + w - 16, pageY = b.y1 + 200;
  const int zpravaX = b.x1 + 200, zpravaY = b.y1 + h - 36;
  Script("0.1 snapshot " + Shot(1) + "\n" +
         "0.2 key Tab\n" +
         "0.3 down left" + At(pageX, pageY) + "0.32 up left" + At(pageX, pageY) +
         "0.5 snapshot " + Shot(2) + "\n" +
         "0.6 down left" + At(zpravaX, zpravaY) + "0.65 up left" + At(zpravaX, zpravaY) +
         "1.0 snapshot " + Shot(3) + "\n" +
         "1.1 key Enter\n" +
         "1.3 down left" + At(b.x1 + 200, b.y1 + 10) + "1.35 move" + At(b.x1 + 150, b.y1 + 60) +
         "1.4 up left" + At(b.x1 + 150, b.y1 + 60) +
         "1.6 snapshot " + Shot(4) + "\n" +
         "1.7 key Esc\n");
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandEndSecond);
  EXPECT_EQ(bar->Value(), 10);
  MessageBox(Utf8ToKamenicky("Soubor nelze přečíst.\rZkontrolujte jméno a zkuste to znovu."));
  EXPECT_EQ(dialog->ExecuteModal(dialog), CommandCancel);
  dialog->Done(true);
  EXPECT_EQ(Differences(desktop, Screen()), 0);
  DisabledCommands = {};

  for (int n = 1; n <= 4; ++n) ExpectGolden(n);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ToolkitScene,
                         ::testing::Values(Scene{"vga", EmulatedAdapter::Vga}, Scene{"ega", EmulatedAdapter::Ega}),
                         [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

// The same scene with the emulated screen in a window of a virtual X server.
TEST(ToolkitSceneWindow, SameSnapshotsInAWindow) {
  if (std::getenv("MRQ_UI_WINDOW") != nullptr) GTEST_SKIP() << "already in the window run";
  ProgramRun run;
  if (!RunSelfInVirtualDisplay("Adapters/ToolkitScene.*", {{"MRQ_UI_WINDOW", "1"}}, &run)) {
    GTEST_SKIP() << "needs xvfb-run";
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 2 tests."), std::string::npos) << run.out;
}

}  // namespace
