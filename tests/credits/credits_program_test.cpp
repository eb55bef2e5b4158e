#include "credits/credits_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/text_screen.h"

namespace {

// Every character the terminal was sent, with the emulated time it came at.
struct Shown {
  uint64_t ms;
  char character;
};
std::vector<Shown> shown;

void Capture(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\x1b') {
      // Skip an escape sequence: ESC [ ... final, or ESC and one byte.
      if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
        at += 2;
        while (at < bytes.size() && (bytes[at] < 0x40 || bytes[at] > 0x7E)) ++at;
      } else {
        ++at;
      }
    } else if (bytes[at] != '\r') {
      shown.push_back({EmulatedMs(), bytes[at]});
    }
  }
}

class CreditsTest : public testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().clock = ClockKind::Virtual;
    StartClock();
    shown.clear();
    StartTextScreenForTest(true, Capture, {});
  }
};

TEST_F(CreditsTest, TypesBothLinesAtTheirPlaces) {
  ASSERT_EQ(RunCredits(), 0);
  for (int row = 1; row <= 25; ++row) {
    if (row == 11) {
      EXPECT_EQ(TextScreenRow(row), std::string(23, ' ') + "SPOUSTIM HRU SAM V TEMNOTE");
    } else if (row == 12) {
      EXPECT_EQ(TextScreenRow(row), std::string(16, ' ') + "KTEROU NAPROGRAMOVAL ROBO TVURCE VELIKAN NASI DOBY");
    } else {
      EXPECT_EQ(TextScreenRow(row), "") << row;
    }
  }
  // The cursor stays after the last blank; all is in the attribute found at start.
  EXPECT_EQ(TextWhereX(), 68);
  EXPECT_EQ(TextWhereY(), 12);
  EXPECT_EQ(TextScreenCell(24, 11), 0x0753);
  EXPECT_EQ(TextScreenCell(67, 12), 0x0720);
}

TEST_F(CreditsTest, StartColoursAreKept) {
  TextSetAttribute(0x1E);  // yellow on blue at the start
  ASSERT_EQ(RunCredits(), 0);
  EXPECT_EQ(TextScreenCell(1, 1), 0x1E20);
  EXPECT_EQ(TextScreenCell(24, 11), 0x1E53);
  EXPECT_EQ(TextScreenCell(80, 25), 0x1E20);
}

TEST_F(CreditsTest, LettersComeAfterTheirPauses) {
  ASSERT_EQ(RunCredits(), 0);
  EXPECT_EQ(EmulatedMs(), 17000u);
  std::string text;
  for (const Shown& s : shown) text.push_back(s.character);
  const std::string first = "SPOUSTIM HRU SAM V TEMNOTE ";
  const std::string second = "KTEROU NAPROGRAMOVAL ROBO TVURCE VELIKAN NASI DOBY ";
  ASSERT_EQ(text, std::string(23, ' ') + first + std::string(46, ' ') + second);

  // Characters by their place in the first or the second line and the time
  // each must show at.
  struct Moment {
    bool secondLine;
    size_t index;
    uint64_t ms;
  } moments[] = {
      {false, 0, 0},       // S with its 23 blanks at once
      {false, 1, 100},     // P, after 100 ms
      {false, 12, 1200},   // the blank after HRU, the last of the 100 ms pauses
      {false, 13, 1400},   // S of SAM, after 200 ms
      {false, 26, 4000},   // the blank after TEMNOTE
      {true, 0, 4100},     // K after a pause of 100 ms, T with it
      {true, 1, 4100},
      {true, 2, 4200},     // E
      {true, 20, 6000},    // the blank after NAPROGRAMOVAL
      {true, 21, 6300},    // R of ROBO, after 300 ms
      {true, 50, 15000},   // the last blank; 2 s more to the end
  };
  size_t secondStart = 23 + first.size() + 46;
  for (const Moment& m : moments) {
    size_t at = m.secondLine ? secondStart + m.index : 23 + m.index;
    EXPECT_EQ(shown[at].ms, m.ms) << (m.secondLine ? second : first)[m.index] << " at " << m.index;
  }
  // The 46 blanks come at once, with K.
  EXPECT_EQ(shown[secondStart - 46].ms, 4100u);
}

}  // namespace
