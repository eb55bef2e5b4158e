// The player end to end: mrq plays presentations written by mrqtool make,
// headless on the virtual clock with scripted input; its snapshots and
// recorded frames are compared with screens built here from mrqtool render
// output, placed as the centring rule says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace {

using Colour = std::array<uint8_t, 3>;

// The 16 colours of the 16-colour test pictures, black among them so that
// the colour nearest black, which the erases show, is black.
const std::array<Colour, 16> TestColours = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0},
    {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85},
    {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

// A picture to be written as a PCX file: 1 bit (set bits white) or 16
// colours in four planes.
struct TestPicture {
  int width = 0, height = 0;
  int bits = 4;
  std::vector<uint8_t> pixels;  // colour index of each pixel, rows top first
  std::array<Colour, 16> palette = TestColours;
};

template <typename Pattern>
TestPicture MakePicture(int width, int height, int bits, Pattern pattern) {
  TestPicture picture{width, height, bits, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<size_t>(y) * width + x] = pattern(x, y);
  }
  return picture;
}

void Put16(std::string& bytes, size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// A version 5 PCX file, each plane line run-length coded byte by byte.
std::string PcxFile(const TestPicture& picture) {
  const int planes = picture.bits == 4 ? 4 : 1;
  const int bytesPerLine = (picture.width + 15) / 16 * 2;
  std::string bytes(128, '\0');
  bytes[0] = 10;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 1;
  Put16(bytes, 8, picture.width - 1);
  Put16(bytes, 10, picture.height - 1);
  Put16(bytes, 12, 75);
  Put16(bytes, 14, 75);
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) bytes[16 + i * 3 + c] = static_cast<char>(picture.palette[i][c]);
  }
  bytes[65] = static_cast<char>(planes);
  Put16(bytes, 66, bytesPerLine);
  Put16(bytes, 68, 1);
  for (int y = 0; y < picture.height; ++y) {
    for (int p = 0; p < planes; ++p) {
      std::vector<uint8_t> line(bytesPerLine, 0);
      for (int x = 0; x < picture.width; ++x) {
        uint8_t index = picture.pixels[static_cast<size_t>(y) * picture.width + x];
        bool set = picture.bits == 4 ? (index >> p & 1) != 0 : index != 0;
        if (set) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      for (uint8_t b : line) {
        if (b >= 0xC0) bytes += static_cast<char>(0xC1);
        bytes += static_cast<char>(b);
      }
    }
  }
  return bytes;
}

// A DAC component of 6 bits shows as round(v * 255 / 63); the palette sets
// it to the 8-bit component divided by 4.
uint8_t Shown(uint8_t component) {
  int v = component / 4;
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

RgbImage BlackScreen(int height) {
  RgbImage screen;
  screen.width = 640;
  screen.height = height;
  screen.pixels.assign(static_cast<size_t>(640) * height * 3, 0);
  return screen;
}

// The rendered picture put on the screen with its top-left corner at (x, y),
// in the colours the display shows, cut at the screen's edges.
void Paste(RgbImage& screen, const RgbImage& rendered, int x, int y) {
  for (int py = 0; py < rendered.height && y + py < screen.height; ++py) {
    for (int px = 0; px < rendered.width && x + px < screen.width; ++px) {
      for (int c = 0; c < 3; ++c) {
        screen.pixels[(static_cast<size_t>(y + py) * screen.width + x + px) * 3 + c] =
            Shown(rendered.pixels[(static_cast<size_t>(py) * rendered.width + px) * 3 + c]);
      }
    }
  }
}

// Seconds as the script writes them: at most three decimals.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

bool RowsEqual(const RgbImage& a, const RgbImage& b, int y) {
  size_t row = static_cast<size_t>(a.width) * 3;
  return std::equal(a.pixels.begin() + y * row, a.pixels.begin() + (y + 1) * row, b.pixels.begin() + y * row);
}

struct Frame {
  uint64_t ms;
  RgbImage image;
};

class PlaybackEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(scratch.File("TMP")); }

  // Writes the picture under its DOS name and returns how the player stores
  // it, as mrqtool renders it.
  RgbImage AddPicture(const std::string& name, const TestPicture& picture) {
    WriteHostFile(scratch.File(name), PcxFile(picture));
    std::string out = scratch.File(name + ".png");
    ProgramRun run = RunProgram("mrqtool", {"render", scratch.File(name), out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    RgbImage image;
    EXPECT_TRUE(ReadPng(out, &image)) << name;
    return image;
  }

  void MakePresentation(const std::vector<std::string>& slides) {
    std::vector<std::string> args{"make", scratch.File("SHOW.MRQ")};
    args.insert(args.end(), slides.begin(), slides.end());
    ProgramRun run = RunProgram("mrqtool", args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  // Plays SHOW.MRQ in the scratch folder (drive C:, temporary files in
  // C:\TMP) on the virtual clock with the script.
  ProgramRun Play(const std::string& script, const std::vector<std::string>& extraArgs = {},
                  std::map<std::string, std::string> env = {}) {
    WriteHostFile(scratch.File("input.script"), script + "exit snapshot " + scratch.File("exit.png") + "\n");
    env.emplace("MRQ_CLOCK", "virtual");
    env["MRQ_SCRIPT"] = scratch.File("input.script");
    env["MRQ_DRIVE_C"] = scratch.path();
    env["TEMP"] = "C:\\TMP";
    std::vector<std::string> args{presentation};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The timeout turns a show that never ends into a failure.
    args.insert(args.begin(), {"20", std::string(MRQ_BIN_DIR) + "/mrq"});
    return RunProgram("/usr/bin/timeout", args, env, scratch.path());
  }

  ProgramRun PlayRecorded(const std::string& script, const std::vector<std::string>& extraArgs = {}) {
    std::filesystem::create_directory(scratch.File("frames"));
    return Play(script, extraArgs, {{"MRQ_RECORD", scratch.File("frames")}});
  }

  std::vector<Frame> RecordedFrames() {
    std::vector<Frame> frames;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.File("frames"))) {
      Frame frame{std::stoull(entry.path().stem().string()), {}};
      EXPECT_TRUE(ReadPng(entry.path().string(), &frame.image));
      frames.push_back(std::move(frame));
    }
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    return frames;
  }

  RgbImage Snapshot(const std::string& name) {
    RgbImage image;
    EXPECT_TRUE(ReadPng(scratch.File(name), &image)) << name;
    return image;
  }

  bool TemporaryFilesLeft() {
    return HostFileExists(scratch.File("TMP/picture.tmp")) || HostFileExists(scratch.File("TMP/restore.tmp"));
  }
  bool BothTemporaryFilesLeft() {
    return HostFileExists(scratch.File("TMP/picture.tmp")) && HostFileExists(scratch.File("TMP/restore.tmp"));
  }

  // The rows of the frame equal to the image's, and the rows neither equal
  // nor black.
  static std::pair<int, int> RowsOf(const RgbImage& frame, const RgbImage& image, const RgbImage& black) {
    int equal = 0, other = 0;
    for (int y = 0; y < frame.height; ++y) {
      if (RowsEqual(frame, image, y)) {
        ++equal;
      } else if (!RowsEqual(frame, black, y)) {
        ++other;
      }
    }
    return {equal, other};
  }

  ScratchFolder scratch;
  std::string presentation = "SHOW.MRQ";  // as Play gives it to the player
};

// One 89-byte slide record: marked, draw and erase effect 1.
std::string SlideRecordBytes(const std::string& name, const std::string& directory, uint8_t time) {
  std::string record(89, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  record[13] = 1;
  record[14] = 1;
  record[16] = static_cast<char>(time);
  record[17] = 1;
  record[19] = static_cast<char>(directory.size());
  record.replace(20, directory.size(), directory);
  return record;
}

uint8_t PatternA(int x, int y) { return static_cast<uint8_t>(((x + 2 * y) / 24 + y / 60) % 16); }
uint8_t PatternC(int x, int y) { return static_cast<uint8_t>(((3 * x + y) / 32) % 16); }
// A 1-bit pattern whose rows and columns all differ: any shift shows.
uint8_t PatternMono(int x, int y) { return static_cast<uint8_t>(((x / 3) ^ (y / 5)) % 3 == 0 || x == y ? 1 : 0); }

TEST_F(PlaybackEndToEnd, SlidesAreDrawnWaitedOutAndErasedInTurn) {
  RgbImage a = AddPicture("A.PCX", MakePicture(640, 480, 4, PatternA));
  TestPicture solid = MakePicture(640, 480, 4, [](int, int) { return uint8_t{9}; });
  solid.palette.fill(Colour{10, 200, 90});
  RgbImage b = AddPicture("B.PCX", solid);
  RgbImage c = AddPicture("C.PCX", MakePicture(640, 480, 4, PatternC));
  MakePresentation({"A.PCX:time=3:erase=5", "B.PCX:unmarked", "C.PCX:time=0"});
  ProgramRun run = PlayRecorded("");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  RgbImage black = BlackScreen(480), shownA = black, shownB = black, shownC = black;
  Paste(shownA, a, 0, 0);
  Paste(shownB, b, 0, 0);
  Paste(shownC, c, 0, 0);
  std::vector<Frame> frames = RecordedFrames();
  ASSERT_FALSE(frames.empty());

  // A comes at once after a black screen: the first wait is 0 and the draw
  // happens under a black palette.
  size_t i = 0;
  while (i < frames.size() && CompareImages(shownA, frames[i].image) != "") {
    ASSERT_EQ(CompareImages(black, frames[i].image), "") << "frame at " << frames[i].ms << " ms";
    ++i;
  }
  ASSERT_LT(i, frames.size()) << "A never shown";
  const uint64_t shownAt = frames[i].ms;
  while (i < frames.size() && CompareImages(shownA, frames[i].image) == "") ++i;
  ASSERT_LT(i, frames.size());

  // Three seconds later the erase from the bottom up begins: the wait counts
  // in the DOS clock's ticks of 55 ms, and a frame shows a change up to a
  // 60th of a second later.
  const uint64_t eraseAt = frames[i].ms;
  EXPECT_GE(eraseAt - shownAt, 3000u - 55 - 17);
  EXPECT_LE(eraseAt - shownAt, 3000u + 55 + 17);
  int previousRowsOfA = 481;
  for (; i < frames.size() && CompareImages(black, frames[i].image) != ""; ++i) {
    int rowsOfA = 0;
    while (rowsOfA < 480 && RowsEqual(frames[i].image, shownA, rowsOfA)) ++rowsOfA;
    for (int y = rowsOfA; y < 480; ++y) {
      ASSERT_TRUE(RowsEqual(frames[i].image, black, y)) << "row " << y << " at " << frames[i].ms << " ms";
    }
    EXPECT_LT(rowsOfA, previousRowsOfA) << "at " << frames[i].ms << " ms";
    previousRowsOfA = rowsOfA;
  }
  ASSERT_LT(i, frames.size());
  // 480 rows, each 80 bytes written at the default rate of 307200 a second
  // and then a pause of a millisecond: 605 ms, give or take a frame.
  EXPECT_GE(frames[i].ms - eraseAt, 605u - 17);
  EXPECT_LE(frames[i].ms - eraseAt, 605u + 17);

  // B is passed over; C is drawn and, with its time 0, erased at once with
  // effect 1 from the top, which leaves the screen black.
  bool cSeen = false;
  for (; i < frames.size(); ++i) {
    // The erase may be in the middle of a row when the frame is taken.
    auto [rowsOfC, otherRows] = RowsOf(frames[i].image, shownC, black);
    if (rowsOfC > 240 && otherRows <= 1) cSeen = true;
    EXPECT_NE(CompareImages(shownB, frames[i].image), "") << "B shown at " << frames[i].ms << " ms";
    if (cSeen) break;
  }
  EXPECT_TRUE(cSeen);
  EXPECT_EQ(CompareImages(black, frames.back().image), "");
  EXPECT_LE(frames.back().ms - frames[i].ms, 300u);
  EXPECT_EQ(CompareImages(black, Snapshot("exit.png")), "");
  EXPECT_FALSE(TemporaryFilesLeft()) << "a normal end deletes them";
}

TEST_F(PlaybackEndToEnd, PicturesAreCentredOnAByteAndCutToTheScreen) {
  struct Case {
    const char* adapter;
    int width, height;
    int x, y;  // where the picture's top-left pixel lands
  };
  const Case cases[] = {
      {"vga", 100, 50, 264, 214},  // x 269 rounded down to 264; rectangle (264, 214, 363, 263)
      {"ega", 640, 480, 0, 0},     // only the top 350 rows
      {"ega", 100, 50, 264, 149},
      {"vga", 17, 480, 304, 0},    // x 311 down to 304; y below 0 becomes 0
      {"vga", 650, 20, 0, 229},    // wider than the screen: from x 0, cut at 639
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adapter) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
    RgbImage rendered = AddPicture("P.PCX", MakePicture(c.width, c.height, 1, PatternMono));
    MakePresentation({"P.PCX:time=3"});
    ProgramRun run = Play("2.0 snapshot " + scratch.File("shown.png") + "\n", {}, {{"MRQ_ADAPTER", c.adapter}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbImage expected = BlackScreen(std::string(c.adapter) == "ega" ? 350 : 480);
    Paste(expected, rendered, c.x, c.y);
    EXPECT_EQ(CompareImages(expected, Snapshot("shown.png")), "");
  }
}

TEST_F(PlaybackEndToEnd, EraseThirteenLeavesThePictureUnderTheNextOne) {
  RgbImage a = AddPicture("A.PCX", MakePicture(640, 480, 4, PatternA));
  RgbImage small = AddPicture("S.PCX", MakePicture(100, 50, 4, PatternC));
  struct Case {
    const char* erase;
    bool aStays;
  };
  for (const Case& c : {Case{"13", true}, Case{"99", true}, Case{"1", false}}) {
    SCOPED_TRACE(std::string("erase ") + c.erase);
    // Numbers without an effect are allowed through --raw only.
    MakePresentation({"--raw", std::string("A.PCX:time=1:erase=") + c.erase, "S.PCX:time=3"});
    ProgramRun run = Play("3.0 snapshot " + scratch.File("shown.png") + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both pictures have the same colours, so A looks the same under the
    // palette of S.
    RgbImage expected = BlackScreen(480);
    if (c.aStays) Paste(expected, a, 0, 0);
    Paste(expected, small, 264, 214);
    EXPECT_EQ(CompareImages(expected, Snapshot("shown.png")), "");
  }
}

TEST_F(PlaybackEndToEnd, KeysClicksAndReleasesCutAWaitShortAndHeldButtonsDoNot) {
  RgbImage a = AddPicture("A.PCX", MakePicture(640, 480, 4, PatternA));
  RgbImage c = AddPicture("C.PCX", MakePicture(640, 480, 4, PatternC));
  RgbImage shownA = BlackScreen(480), shownC = BlackScreen(480);
  Paste(shownA, a, 0, 0);
  Paste(shownC, c, 0, 0);
  struct Case {
    const char* what;
    std::vector<std::pair<double, std::string>> input;
    std::string start;  // of the virtual clock
    std::vector<std::pair<double, const RgbImage*>> snapshots;
  };
  const Case cases[] = {
      {"no input", {}, "", {{5.0, &shownA}, {9.0, &shownA}, {12.0, &shownC}}},
      {"a key", {{2.0, "key a"}}, "", {{1.5, &shownA}, {3.5, &shownC}}},
      {"Space", {{2.0, "key Space"}}, "", {{3.5, &shownC}}},
      {"a held button", {{2.0, "down left 10 10"}, {6.0, "up left 10 10"}}, "", {{5.0, &shownA}, {7.5, &shownC}}},
      {"a right button click", {{2.0, "down right 10 10"}, {2.2, "up right 10 10"}}, "", {{3.7, &shownC}}},
      {"the turn of a month", {}, "virtual@1994-05-31T23:59:57", {{9.0, &shownA}, {12.0, &shownC}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    MakePresentation({"A.PCX:time=10", "C.PCX:time=2"});
    std::vector<std::pair<double, std::string>> events = t.input;
    for (size_t k = 0; k < t.snapshots.size(); ++k) {
      events.emplace_back(t.snapshots[k].first, "snapshot " + scratch.File("at" + std::to_string(k) + ".png"));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string script;
    for (const auto& [at, event] : events) script += Seconds(at) + " " + event + "\n";
    std::map<std::string, std::string> env;
    if (!t.start.empty()) env["MRQ_CLOCK"] = t.start;
    ProgramRun run = Play(script, {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (size_t k = 0; k < t.snapshots.size(); ++k) {
      EXPECT_EQ(CompareImages(*t.snapshots[k].second, Snapshot("at" + std::to_string(k) + ".png")), "")
          << "at " << t.snapshots[k].first << " s";
    }
  }
}

TEST_F(PlaybackEndToEnd, EscEndsTheShowAndLeavesTheTemporaryFilesBehind) {
  RgbImage a = AddPicture("A.PCX", MakePicture(640, 480, 1, PatternMono));
  AddPicture("C.PCX", MakePicture(640, 480, 4, PatternC));
  MakePresentation({"A.PCX:time=10", "C.PCX:time=2"});
  ProgramRun run = PlayRecorded("2.0 key Esc\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("MRQ 1.0 - samostatny prezentacny modul"), std::string::npos) << run.out;
  EXPECT_TRUE(BothTemporaryFilesLeft());
  // The picture stays until graphics mode is left, in the default colours
  // (which are the colours of a two-colour picture).
  RgbImage shownA = BlackScreen(480);
  Paste(shownA, a, 0, 0);
  EXPECT_EQ(CompareImages(shownA, Snapshot("exit.png")), "");
  std::vector<Frame> frames = RecordedFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.back().ms, 2100u) << "nothing happens after the Esc";
}

TEST_F(PlaybackEndToEnd, OnlyTheParameterCInEitherCaseRepeatsThePresentation) {
  RgbImage a = AddPicture("A.PCX", MakePicture(640, 480, 1, PatternMono));
  AddPicture("C.PCX", MakePicture(640, 480, 1, [](int x, int y) { return uint8_t((x + y) % 7 == 0); }));
  RgbImage shownA = BlackScreen(480);
  Paste(shownA, a, 0, 0);
  // Esc only counts during the waits of the slides, so it is pressed every
  // half second once the first pass is over.
  std::string escapes;
  for (int k = 0; k < 24; ++k) escapes += Seconds(4.5 + k * 0.5) + " key Esc\n";
  struct Case {
    std::vector<std::string> parameter;
    bool cyclic;
  };
  const Case cases[] = {{{"C"}, true}, {{"c"}, true}, {{"cc"}, false}, {{"C1"}, false}, {{}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter.empty() ? std::string("no parameter") : c.parameter[0]);
    std::filesystem::remove_all(scratch.File("frames"));
    MakePresentation({"A.PCX:time=1", "C.PCX:time=1"});
    ProgramRun run = PlayRecorded(escapes, c.parameter);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int showingsOfA = 0;
    bool previousWasA = false;
    for (const Frame& frame : RecordedFrames()) {
      bool isA = CompareImages(shownA, frame.image) == "";
      if (isA && !previousWasA) ++showingsOfA;
      previousWasA = isA;
    }
    if (c.cyclic) {
      EXPECT_GE(showingsOfA, 2);
      EXPECT_TRUE(BothTemporaryFilesLeft()) << "ended by Esc";
      EXPECT_EQ(CompareImages(shownA, Snapshot("exit.png")), "");
    } else {
      EXPECT_EQ(showingsOfA, 1);
      EXPECT_FALSE(TemporaryFilesLeft()) << "a normal end";
      EXPECT_EQ(CompareImages(BlackScreen(480), Snapshot("exit.png")), "");
    }
  }
}

TEST_F(PlaybackEndToEnd, ACyclicPresentationThatShowsNothingStillEndsWithEsc) {
  AddPicture("A.PCX", MakePicture(64, 48, 1, PatternMono));
  const std::vector<std::vector<std::string>> shows = {
      {"A.PCX:unmarked", "A.PCX:unmarked"},     // no slide marked
      {"GONE.PCX:time=2", "LOST.PCX:time=1"},   // marked pictures that cannot be loaded
      {},                                       // no slides at all
  };
  for (const auto& slides : shows) {
    SCOPED_TRACE(slides.empty() ? std::string("empty") : slides[0]);
    if (slides.empty()) {
      WriteHostFile(scratch.File("SHOW.MRQ"), "");
    } else {
      MakePresentation(slides);
    }
    ProgramRun run = Play("3.0 key Esc\n", {"c"});
    ASSERT_EQ(run.exitCode, 0) << "timed out, or failed: " << run.err;
    EXPECT_TRUE(BothTemporaryFilesLeft());
  }
}

// An Esc in the wait after a pass's last slide ends cyclic play as it does in
// any other wait, rather than starting the next pass.
TEST_F(PlaybackEndToEnd, EscInTheWaitAfterTheLastSlideEndsCyclicPlay) {
  AddPicture("A.PCX", MakePicture(640, 480, 1, PatternMono));
  AddPicture("C.PCX", MakePicture(640, 480, 4, PatternC));
  const struct {
    const char* what;
    std::vector<std::string> slides;
    double esc;
  } cases[] = {
      // one slide: its only other wait is the first slide's wait of 0
      {"one slide", {"A.PCX:time=3"}, 2.0},
      // the Esc falls in the wait after C, the last slide of the first pass
      {"two slides", {"A.PCX:time=2", "C.PCX:time=3"}, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch.File("frames"));
    MakePresentation(c.slides);
    ProgramRun run = PlayRecorded(Seconds(c.esc) + " key Esc\n", {"c"});
    ASSERT_EQ(run.exitCode, 0) << "timed out, or failed: " << run.err;
    EXPECT_EQ(run.err.find("no input"), std::string::npos) << run.err;
    EXPECT_TRUE(BothTemporaryFilesLeft()) << "ended by Esc";
    std::vector<Frame> frames = RecordedFrames();
    ASSERT_FALSE(frames.empty());
    // The pass ends as specified, with the last erase; no next pass is drawn.
    EXPECT_LT(frames.back().ms, static_cast<uint64_t>(c.esc * 1000) + 1000) << "the show went on after the Esc";
    EXPECT_EQ(CompareImages(BlackScreen(480), Snapshot("exit.png")), "");
  }
}

TEST_F(PlaybackEndToEnd, APictureMissingFromItsDirectoryIsTakenFromTheCurrentOne) {
  RgbImage a = AddPicture("A.PCX", MakePicture(100, 50, 1, PatternMono));
  MakePresentation({"--dir", "C:\\NOWHERE\\", "A.PCX:time=2"});
  ProgramRun run = Play("1.5 snapshot " + scratch.File("shown.png") + "\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  RgbImage expected = BlackScreen(480);
  Paste(expected, a, 264, 214);
  EXPECT_EQ(CompareImages(expected, Snapshot("shown.png")), "");
}

// A show folder played from another current folder, or moved elsewhere:
// when neither the slide's path nor the bare name in the current folder
// holds the picture, it is taken from the presentation's folder, with the
// slide's directory when that is relative.
TEST_F(PlaybackEndToEnd, AShowFolderPlaysFromAnyCurrentFolderAndWhereverItWasMoved) {
  std::filesystem::create_directories(scratch.File("show/pics"));
  std::filesystem::create_directories(scratch.File("moved"));
  RgbImage a = AddPicture("A.PCX", MakePicture(100, 50, 1, PatternMono));
  std::filesystem::copy_file(scratch.File("A.PCX"), scratch.File("show/pics/A.PCX"));
  std::filesystem::copy_file(scratch.File("A.PCX"), scratch.File("moved/A.PCX"));
  std::filesystem::remove(scratch.File("A.PCX"));  // not in the current folder
  WriteHostFile(scratch.File("show/SHOW.MRQ"), SlideRecordBytes("A.PCX", "pics\\", 2));
  WriteHostFile(scratch.File("moved/SHOW.MRQ"), SlideRecordBytes("A.PCX", "C:\\OLD\\PLACE\\", 2));
  RgbImage expected = BlackScreen(480);
  Paste(expected, a, 264, 214);
  for (const char* shown : {"show\\SHOW.MRQ", "moved\\SHOW.MRQ", "C:\\show\\SHOW.MRQ"}) {
    SCOPED_TRACE(shown);
    presentation = shown;
    ProgramRun run = Play("1.5 snapshot " + scratch.File("shown.png") + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("skipped"), std::string::npos) << run.err;
    EXPECT_EQ(CompareImages(expected, Snapshot("shown.png")), "");
  }
}

// The slide list counts its nodes, the blank one with them, in 16 bits: a
// presentation of more records than that is refused with one line, exit 2;
// one of exactly as many plays.
TEST_F(PlaybackEndToEnd, APresentationLargerThanTheSlideListCanCountIsRefused) {
  const size_t most = 32766;
  const struct {
    size_t records;
    int exitCode;
  } cases[] = {{most, 0}, {most + 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    std::filesystem::remove(scratch.File("exit.png"));
    WriteHostFile(scratch.File("SHOW.MRQ"), std::string(c.records * 89, '\0'));  // unmarked slides
    ProgramRun run = Play("", {}, {{"MRQ_MEMORY", "8000000"}});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("more than the 32766 slides"), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_FALSE(HostFileExists(scratch.File("exit.png"))) << "ended before graphics mode";
    }
  }
}

// A show whose first slide waits 2550 s, on the real clock, in a process of its
// own: with stdout and stderr to a pipe and stdin from /dev/null, or with all
// three on a terminal of its own (a pseudo-terminal whose other end is kept
// here), until the first slide is shown.
class RunningShow {
 public:
  RunningShow(const ScratchFolder& scratch, bool terminal) : scratch_(scratch) {
    WriteHostFile(scratch.File("input.script"), "exit snapshot " + scratch.File("exit.png") + "\n");
    int pipeEnds[2] = {-1, -1};
    if (terminal) {
      EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    } else {
      EXPECT_EQ(pipe(pipeEnds), 0);
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (terminal) {
        close(master_);
        login_tty(slave_);
      } else {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
      }
      setenv("MRQ_VIDEO", "headless", 1);
      setenv("MRQ_CLOCK", "real", 1);
      setenv("MRQ_VIDEO_RATE", "0", 1);  // drawn at once: a key typed later is not a stray key of the draw
      setenv("MRQ_SCRIPT", scratch.File("input.script").c_str(), 1);
      setenv("MRQ_DRIVE_C", scratch.path().c_str(), 1);
      setenv("TEMP", "C:\\TMP", 1);
      if (chdir(scratch.path().c_str()) != 0) _exit(127);
      const std::string mrq = std::string(MRQ_BIN_DIR) + "/mrq";
      execl(mrq.c_str(), mrq.c_str(), "SHOW.MRQ", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!terminal) close(pipeEnds[1]);
    output_ = terminal ? master_ : pipeEnds[0];
    for (int i = 0; i < 1000 && !HostFileExists(scratch.File("TMP/picture.tmp")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first slide is shown
  }
  ~RunningShow() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    if (slave_ >= 0) close(slave_);
  }

  void Signal(int signalNumber) { kill(pid_, signalNumber); }
  void Type(const std::string& bytes) { EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // The exit code once the program has ended (-1 when it had not after ten
  // seconds, or ended by a signal); what it wrote is kept.
  int ExitCode() {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      Drain();
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        Drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  const std::string& Output() const { return written_; }

  // The terminal's settings as the program left them.
  termios Terminal() const {
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
  }

 private:
  void Drain() {
    char chunk[4096];
    for (;;) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return;
      ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) return;
      written_.append(chunk, static_cast<size_t>(got));
    }
  }

  const ScratchFolder& scratch_;
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1, output_ = -1;
  std::string written_;
};

TEST_F(PlaybackEndToEnd, CtrlCAndTheEndingSignalsEndTheShowLikeACtrlBreak) {
  AddPicture("A.PCX", MakePicture(640, 480, 4, PatternA));
  MakePresentation({"A.PCX:time=255", "A.PCX:time=1"});
  const struct {
    const char* what;
    int signalNumber;
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(scratch.File("exit.png"));
    RunningShow show(scratch, false);
    ASSERT_TRUE(HostFileExists(scratch.File("TMP/picture.tmp")));
    show.Signal(c.signalNumber);
    EXPECT_EQ(show.ExitCode(), 255) << show.Output();
    EXPECT_TRUE(HostFileExists(scratch.File("exit.png"))) << "graphics mode was left";
    EXPECT_TRUE(BothTemporaryFilesLeft()) << "as after Esc";
    std::filesystem::remove(scratch.File("TMP/picture.tmp"));
    std::filesystem::remove(scratch.File("TMP/restore.tmp"));
  }
}

TEST_F(PlaybackEndToEnd, WithoutAWindowTheTerminalIsTheKeyboard) {
  AddPicture("A.PCX", MakePicture(640, 480, 4, PatternA));
  MakePresentation({"A.PCX:time=255", "A.PCX:time=1"});
  const struct {
    const char* what;
    const char* typed;
    int exitCode;
  } cases[] = {
      {"Esc ends the show", "\x1b", 0},
      {"another key cuts the wait short, and the show goes on to its end", "x", 0},
      {"Ctrl-C is Ctrl-Break", "\x03", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunningShow show(scratch, true);
    const termios during = show.Terminal();
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u) << "raw while the show runs";
    show.Type(c.typed);
    EXPECT_EQ(show.ExitCode(), c.exitCode) << show.Output();
    const termios after = show.Terminal();
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON)) << "the terminal is put back";
    // Esc and Ctrl-Break leave the temporary files, the end of the show
    // removes them.
    EXPECT_EQ(BothTemporaryFilesLeft(), c.exitCode == 255 || c.typed[0] == '\x1b');
    std::filesystem::remove(scratch.File("TMP/picture.tmp"));
    std::filesystem::remove(scratch.File("TMP/restore.tmp"));
  }
}

}  // namespace
