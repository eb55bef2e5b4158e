#include "platform/host/display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/devices/mouse_driver.h"
#include "platform/host/frame_recorder.h"
#include "platform/host/sdl_window.h"
#include "platform/video/video_bios.h"
#include "tests/platform/video_test_machine.h"
#include "tests/test_support.h"

namespace {

struct Rgb {
  uint8_t red, green, blue;
};

constexpr Rgb Black{0, 0, 0}, Blue{0, 0, 170}, Brown{170, 85, 0}, Yellow{255, 255, 85}, White{255, 255, 255},
              Cyan{0, 170, 170}, LightBlue{85, 85, 255}, LightRed{255, 85, 85}, Red{170, 0, 0}, Green{0, 170, 0};

RgbImage ImageOf(int width, int height, const std::function<Rgb(int, int)>& colour) {
  RgbImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue});
    }
  }
  return image;
}

// The two graphics modes, with the adapter each needs.
struct AdapterCase {
  EmulatedAdapter adapter;
  GraphDriver driver;
  int height;
};
constexpr AdapterCase AdapterCases[] = {{EmulatedAdapter::Vga, GraphDriver::Vga, 480},
                                        {EmulatedAdapter::Ega, GraphDriver::Ega, 350}};

// A 16 x 2 image in the library's format: row 0 is colour 12 then colour 3,
// eight pixels each; row 1 is colour 9. Sections of colour bits 3, 2, 1, 0.
const uint8_t PatchImage[] = {15, 0, 1, 0,
                              0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF,
                              0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

// The test scene: a blue bar crossed by a white line in XOR mode, a brown
// bar, a yellow diagonal, a white frame, and the patch image put at (500, 10).
void DrawScene() {
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 99, 49);
  SetWriteMode(XorPut);
  SetColor(15);
  Line(0, 20, 99, 20);
  SetWriteMode(CopyPut);
  SetFillStyle(SolidFill, 6);
  Bar(101, 3, 203, 60);
  SetColor(14);
  Line(300, 100, 400, 200);
  SetColor(15);
  Rectangle(0, 300, 639, 349);
  PutImage(500, 10, PatchImage, CopyPut);
}

Rgb SceneColour(int x, int y) {
  if (x <= 99 && y == 20) return Yellow;  // 1 XOR 15 = 14
  if (x <= 99 && y <= 49) return Blue;
  if (x >= 500 && x <= 515 && y == 10) return x <= 507 ? LightRed : Cyan;
  if (x >= 500 && x <= 515 && y == 11) return LightBlue;
  if (x >= 101 && x <= 203 && y >= 3 && y <= 60) return Brown;
  if (x >= 300 && x <= 400 && y == x - 200) return Yellow;
  if ((y == 300 || y == 349) || (y > 300 && y < 349 && (x == 0 || x == 639))) return White;
  return Black;
}

class Display : public testing::Test {
 protected:
  void TearDown() override { StopVideoMachine(); }

  // Starts a machine with a script of the given text.
  void StartWithScript(const std::string& text) {
    StartVideoMachine();
    WriteHostFile(folder.File("script"), text);
    MutableMachine().scriptPath = folder.File("script");
    StartScript();
  }

  ScratchFolder folder;
};

std::vector<std::string> FilesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::stoul(a) < std::stoul(b);
  });
  return names;
}

TEST_F(Display, SnapshotHoldsTheScreenPixelForPixel) {
  for (const AdapterCase& c : AdapterCases) {
    StartVideoMachine(c.adapter);
    ASSERT_EQ(InitGraph(c.driver), GraphOk);
    DrawScene();
    const std::string path = folder.File("scene.png");
    ASSERT_TRUE(WriteSnapshot(path));
    RgbImage image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(CompareImages(ImageOf(640, c.height, SceneColour), image), "") << c.height << " lines";
  }
}

TEST_F(Display, SnapshotShowsTheDacColours) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  DrawScene();
  const uint8_t green[3] = {0, 31, 0};  // colour 6 reaches DAC register 20
  VideoRegisters regs;
  regs.ax = 0x1012;
  regs.bx = 20;
  regs.cx = 1;
  regs.esdx = green;
  VideoBios(regs);
  ASSERT_TRUE(WriteSnapshot(folder.File("green.png")));
  RgbImage image;
  ASSERT_TRUE(ReadPng(folder.File("green.png"), &image));
  EXPECT_EQ(CompareImages(ImageOf(640, 480,
                                  [](int x, int y) {
                                    const Rgb c = SceneColour(x, y);
                                    return c.red == Brown.red && c.green == Brown.green ? Rgb{0, 125, 0} : c;
                                  }),
                          image),
            "");
}

TEST_F(Display, SnapshotsThatCannotBeWrittenSayWhyAndTheProgramGoesOn) {
  StartVideoMachine();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteSnapshot(folder.File("text.png")));  // text mode: no graphics screen
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  EXPECT_FALSE(WriteSnapshot(folder.File("missing/folder.png")));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("text.png: no graphics screen"), std::string::npos) << err;
  EXPECT_NE(err.find("missing/folder.png"), std::string::npos) << err;
  EXPECT_FALSE(HostFileExists(folder.File("text.png")));
  EXPECT_TRUE(WriteSnapshot(folder.File("after.png")));
}

TEST_F(Display, ScriptedSnapshotsAreTakenWhenDueAndTheExitSnapshotWhenGraphicsEnd) {
  StartWithScript("0.05 snapshot " + folder.File("early.png") + "\n0.2 snapshot " + folder.File("late.png") +
                  "\nexit snapshot " + folder.File("end.png") + "\n");
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  DrawScene();
  WaitUntilMs(49);
  ServiceDisplay();
  EXPECT_FALSE(HostFileExists(folder.File("early.png")));
  WaitUntilMs(60);
  ServiceDisplay();
  ClearDevice();
  WaitUntilMs(250);
  ServiceDisplay();
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 479);
  EXPECT_FALSE(HostFileExists(folder.File("end.png")));
  CloseGraph();
  RgbImage early, late, end;
  ASSERT_TRUE(ReadPng(folder.File("early.png"), &early));
  ASSERT_TRUE(ReadPng(folder.File("late.png"), &late));
  ASSERT_TRUE(ReadPng(folder.File("end.png"), &end));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, SceneColour), early), "");
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int, int) { return Black; }), late), "");
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int, int) { return White; }), end), "");
}

// Frames are presented at most once in each 1/60 s and only after a change;
// the record holds each one, named by its emulated ms.
TEST_F(Display, RecordHoldsEveryFramePresentedForAChange) {
  StartVideoMachine();
  const std::string record = folder.File("record");
  std::filesystem::create_directory(record);
  MutableMachine().recordFolder = record;
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);  // the first frame, black, at 0 ms
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 9, 9);
  WaitUntilMs(5);
  ServiceDisplay();  // still the first 1/60 s
  WaitUntilMs(17);
  ServiceDisplay();  // the second: the bar
  WaitUntilMs(40);
  ServiceDisplay();  // nothing changed
  Bar(10, 0, 19, 9);
  WaitUntilMs(41);
  ServiceDisplay();
  ServiceDisplay();
  FinishFrameRecorder();
  EXPECT_EQ(FilesIn(record), (std::vector<std::string>{"000000000.png", "000000017.png", "000000041.png"}));
  RgbImage first, second, third;
  ASSERT_TRUE(ReadPng(record + "/000000000.png", &first));
  ASSERT_TRUE(ReadPng(record + "/000000017.png", &second));
  ASSERT_TRUE(ReadPng(record + "/000000041.png", &third));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int, int) { return Black; }), first), "");
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int x, int y) { return x < 10 && y < 10 ? Blue : Black; }), second),
            "");
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int x, int y) { return x < 20 && y < 10 ? Blue : Black; }), third),
            "");
}

// A program that hides the mouse cursor around its drawing is halfway
// through a step until it shows the cursor again: a snapshot due meanwhile
// and the frames of that time wait for the end of the drawing, unless the
// program pauses on purpose. A program that keeps the cursor hidden all the
// time (the player's show) is recorded as it draws.
TEST_F(Display, SnapshotsAndFramesWaitForTheEndOfADrawingStep) {
  StartWithScript("0.05 snapshot " + folder.File("mid.png") + "\n0.15 snapshot " + folder.File("held.png") + "\n");
  StartMouseDriver();
  const std::string record = folder.File("record");
  std::filesystem::create_directory(record);
  MutableMachine().recordFolder = record;
  SetClockService(ServiceDisplay);  // every wait, poll and work serves the display
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  ASSERT_EQ(MouseReset(), 3);
  MouseShowCursor();
  int x, y, buttons;
  MouseGetPosition(&x, &y, &buttons);  // waiting for input, the cursor shown

  MouseHideCursor();  // a step draws: the left half, work, the right half
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 319, 479);
  SpendNs(80000000);
  SetFillStyle(SolidFill, 4);
  Bar(320, 0, 639, 479);
  MouseShowCursor();
  MouseGetPosition(&x, &y, &buttons);
  EXPECT_TRUE(HostFileExists(folder.File("mid.png")));

  MouseHideCursor();  // a step that holds what it drew for a while
  SetFillStyle(SolidFill, 2);
  Bar(0, 0, 639, 479);
  WaitUntilMs(160);
  MouseShowCursor();
  CloseGraph();
  SetClockService(nullptr);

  RgbImage mid, held;
  ASSERT_TRUE(ReadPng(folder.File("mid.png"), &mid));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int px, int) { return px < 320 ? Blue : Red; }), mid), "");
  ASSERT_TRUE(ReadPng(folder.File("held.png"), &held));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int, int) { return Green; }), held), "");
  for (const std::string& name : FilesIn(record)) {
    RgbImage frame;
    ASSERT_TRUE(ReadPng(record + "/" + name, &frame));
    EXPECT_NE(CompareImages(ImageOf(640, 480, [](int px, int) { return px < 320 ? Blue : Black; }), frame), "")
        << name << " shows the step halfway";
  }
}

TEST_F(Display, PaletteChangesAloneMakeFrames) {
  StartVideoMachine();
  const std::string record = folder.File("record");
  std::filesystem::create_directory(record);
  MutableMachine().recordFolder = record;
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  VgaOutPort(PortDacWriteIndex, 0);
  for (int i = 0; i < 3; ++i) VgaOutPort(PortDacData, 63);
  WaitUntilMs(20);
  ServiceDisplay();
  FinishFrameRecorder();
  EXPECT_EQ(FilesIn(record), (std::vector<std::string>{"000000000.png", "000000020.png"}));
  RgbImage frame;
  ASSERT_TRUE(ReadPng(record + "/000000020.png", &frame));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int, int) { return White; }), frame), "");
}

TEST_F(Display, ARecordFolderThatCannotBeWrittenIsReportedOnce) {
  StartVideoMachine();
  MutableMachine().recordFolder = folder.File("no-such-folder");
  testing::internal::CaptureStderr();
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  for (int i = 1; i <= 5; ++i) {
    PutPixel(i, i, 3);
    WaitUntilMs(20 * i);
    ServiceDisplay();
  }
  FinishFrameRecorder();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("MRQ_RECORD"), std::string::npos) << err;
}

// What the frame observer was given, call by call.
struct ObservedCall {
  uint64_t first, count, nowMs;
  bool leaving, changed;
  int bluePixels;  // pixels of value 1 in the screen it was given
};
std::vector<ObservedCall> observedCalls;

void Observe(const ShownFrames& frames) {
  const int blue = static_cast<int>(std::count(frames.values->begin(), frames.values->end(), 1));
  observedCalls.push_back({frames.first, frames.count, frames.nowMs, frames.leaving, frames.changed, blue});
}

// Frame n is the screen at n/60 s as the first presenting step at or after
// that moment finds it: a jump of time gives every frame it passed, all of
// the screen at the step, and the moment a script snapshot of that time is
// taken too.
TEST_F(Display, TheFrameObserverGetsEveryFrameOfTheGridOnce) {
  StartWithScript("0.05 snapshot " + folder.File("at50.png") + "\n");
  observedCalls.clear();
  SetFrameObserver(Observe);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);  // frame 0 at 0 ms, black
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 9, 9);
  WaitUntilMs(16);
  ServiceDisplay();  // frame 1 (16.7 ms) is not due yet
  WaitUntilMs(17);
  ServiceDisplay();  // frame 1, with the bar
  ServiceDisplay();  // nothing new is due
  Bar(10, 0, 19, 9);
  WaitUntilMs(50);
  ServiceDisplay();  // frames 2 and 3 (50 ms exactly), with both bars
  WaitUntilMs(51);
  CloseGraph();      // leaving at 51 ms: nothing more came due
  const std::vector<std::vector<uint64_t>> expected = {
      {0, 1, 0, 0, 1, 0}, {1, 1, 17, 0, 1, 100}, {2, 2, 50, 0, 1, 200}, {4, 0, 51, 1, 0, 200}};
  ASSERT_EQ(observedCalls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ObservedCall& call = observedCalls[i];
    EXPECT_EQ((std::vector<uint64_t>{call.first, call.count, call.nowMs, call.leaving, call.changed,
                                     static_cast<uint64_t>(call.bluePixels)}),
              expected[i]);
  }
  RgbImage at50;
  ASSERT_TRUE(ReadPng(folder.File("at50.png"), &at50));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int x, int y) { return x < 20 && y < 10 ? Blue : Black; }), at50),
            "");
  SetFrameObserver(nullptr);
}

TEST_F(Display, TheRecordWaitsForItsWriterAndDropsNoFrame) {
  StartVideoMachine();
  const std::string record = folder.File("record");
  std::filesystem::create_directory(record);
  MutableMachine().recordFolder = record;
  for (ClockKind clock : {ClockKind::Virtual, ClockKind::Real}) {
    SCOPED_TRACE(clock == ClockKind::Real ? "real clock" : "virtual clock");
    std::filesystem::remove_all(record);
    std::filesystem::create_directory(record);
    MutableMachine().clock = clock;
    testing::internal::CaptureStderr();
    // Frames far faster than PNG files can be written: the queue fills.
    std::vector<uint8_t> values(640 * 480, 0);
    const ScreenColours colours = CurrentScreenColours();
    for (int i = 0; i < 100; ++i) {
      values[static_cast<size_t>(i)] = 15;
      RecordFrame(record + "/" + std::to_string(1000 + i) + ".png", 640, 480, values, colours);
    }
    FinishFrameRecorder();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FilesIn(record).size(), 100u);
    // Only a real-clock show is slowed by the wait, and says so once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), clock == ClockKind::Real ? 1 : 0) << err;
    RgbImage last;
    ASSERT_TRUE(ReadPng(record + "/1099.png", &last));
    EXPECT_EQ(CompareImages(ImageOf(640, 480, [](int x, int y) { return y == 0 && x < 100 ? White : Black; }), last),
              "");
    StartFrameRecorder();
  }
}

// Without a display SDL is not asked for a video driver it cannot have, so
// that the only line is the program's own (the Wayland library would add its
// complaint about XDG_RUNTIME_DIR).
TEST_F(Display, NoDisplayGivesOneLineWhateverTheEnvironmentLacks) {
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
  std::map<std::string, std::string> saved;
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) saved[name] = value;
  }
  struct Case {
    const char* display;  // nullptr: unset
    const char* reason;
  };
  for (const Case& c : {Case{nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"}, Case{":97", "x11"}}) {
    SCOPED_TRACE(c.display != nullptr ? c.display : "no DISPLAY");
    for (const char* name : names) unsetenv(name);
    if (c.display != nullptr) setenv("DISPLAY", c.display, 1);
    StartVideoMachine();
    MutableMachine().video = VideoOutput::Window;  // chosen without MRQ_VIDEO: a fallback is allowed
    StartDisplay();
    testing::internal::CaptureStderr();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(HostWindowOpen());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    CloseGraph();
  }
  for (const char* name : names) unsetenv(name);
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(Display, AScreenWithoutAWindowTurnsHeadlessWithOneLine) {
  StartVideoMachine();
  MutableMachine().video = VideoOutput::Window;  // chosen without MRQ_VIDEO: a fallback is allowed
  StartDisplay();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(HostWindowOpen());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  DrawScene();
  ASSERT_TRUE(WriteSnapshot(folder.File("scene.png")));
  RgbImage image;
  ASSERT_TRUE(ReadPng(folder.File("scene.png"), &image));
  EXPECT_EQ(CompareImages(ImageOf(640, 480, SceneColour), image), "");
}

// The window test needs an X display: it runs itself again under xvfb-run
// when that is there, else on the display it has, else it is skipped.
constexpr const char* WindowChildVariable = "MRQ_DISPLAY_TEST_IN_XVFB";

// True when the test ran in a child under xvfb-run; it then has judged it.
bool RanUnderXvfb(const std::string& filter) {
  if (std::getenv(WindowChildVariable) != nullptr) return false;
  ProgramRun run;
  if (!RunSelfInVirtualDisplay(filter, {{WindowChildVariable, "1"}}, &run)) return false;
  if (run.out.find("[  SKIPPED ]") != std::string::npos) {
    std::printf("window test skipped under xvfb-run:\n%s\n", run.out.c_str());
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
  return true;
}

TEST(DisplayWindow, WindowShowsTheSnapshotPixelsAndTheCursorOnlyInTheWindow) {
  if (RanUnderXvfb("DisplayWindow.WindowShowsTheSnapshotPixelsAndTheCursorOnlyInTheWindow")) return;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no X display and no xvfb-run: the window cannot be tested here";
  }
  ScratchFolder folder;
  for (const AdapterCase& c : AdapterCases) {
    // The headless snapshot.
    StartVideoMachine(c.adapter);
    ASSERT_EQ(InitGraph(c.driver), GraphOk);
    DrawScene();
    ASSERT_TRUE(WriteSnapshot(folder.File("headless.png")));

    // The same in a window, first with the mouse cursor hidden.
    StartVideoMachine(c.adapter);
    MutableMachine().video = VideoOutput::Window;
    MutableMachine().videoExplicit = true;
    MutableMachine().scale = 1;
    StartDisplay();
    StartMouseDriver();
    ASSERT_EQ(InitGraph(c.driver), GraphOk);
    if (!HostWindowOpen()) GTEST_SKIP() << "no window could be opened on this display";
    DrawScene();
    WaitUntilMs(20);
    ServiceDisplay();
    RgbFrame shown;
    ASSERT_TRUE(ReadHostWindowFrame(&shown));
    ASSERT_TRUE(WriteSnapshot(folder.File("window.png")));
    RgbImage headless, windowSnapshot, windowFrame{shown.width, shown.height, shown.pixels};
    ASSERT_TRUE(ReadPng(folder.File("headless.png"), &headless));
    ASSERT_TRUE(ReadPng(folder.File("window.png"), &windowSnapshot));
    EXPECT_EQ(CompareImages(headless, windowFrame), "") << c.height << " lines";
    EXPECT_EQ(CompareImages(headless, windowSnapshot), "") << c.height << " lines";

    // With the cursor shown the window differs where the cursor is; a
    // snapshot does not show it.
    ASSERT_GT(MouseReset(), 0);
    MouseSetPosition(50, 20);  // in the blue bar: the arrow's tip clears pixels
    MouseShowCursor();
    WaitUntilMs(40);
    ServiceDisplay();
    ASSERT_TRUE(ReadHostWindowFrame(&shown));
    windowFrame = RgbImage{shown.width, shown.height, shown.pixels};
    const std::string difference = CompareImages(headless, windowFrame);
    EXPECT_NE(difference.find("first at (50, 20)"), std::string::npos) << difference;
    ASSERT_TRUE(WriteSnapshot(folder.File("cursor.png")));
    ASSERT_TRUE(ReadPng(folder.File("cursor.png"), &windowSnapshot));
    EXPECT_EQ(CompareImages(headless, windowSnapshot), "");

    // Window positions (scale 1: 640 x 480, the 350 lines stretched to it)
    // reach the input side as screen pixels.
    struct Position {
      int windowX, windowY, x, y;
    } positions[] = {
        {0, 0, 0, 0}, {639, 479, 639, c.height - 1}, {320, 240, 320, c.height / 2}, {-5, 900, 0, c.height - 1}};
    for (const Position& p : positions) {
      SDL_Event event{};
      event.type = SDL_MOUSEBUTTONDOWN;
      event.button.x = p.windowX;
      event.button.y = p.windowY;
      MouseEventToScreen(&event);
      EXPECT_EQ(event.button.x, p.x) << p.windowX << ", " << p.windowY;
      EXPECT_EQ(event.button.y, p.y) << p.windowX << ", " << p.windowY;
    }
    CloseGraph();
    EXPECT_FALSE(HostWindowOpen());
  }
  StopVideoMachine();
}

}  // namespace
