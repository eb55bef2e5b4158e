#include "platform/video/input_status.h"

#include <gtest/gtest.h>

#include "tests/platform/video_test_machine.h"

namespace {

class InputStatus : public testing::Test {
 protected:
  void SetUp() override { StartVideoMachine(); }
  void TearDown() override { StopVideoMachine(); }
};

// The wait of the drawing layer before it loads the DAC.
void WaitRetraceEnd() {
  while ((VgaInPort(PortInputStatus) & InputStatusRetrace) == 0) {
  }
  while ((VgaInPort(PortInputStatus) & InputStatusRetrace) != 0) {
  }
}

TEST_F(InputStatus, RetraceOpensEachFrameOfASixtiethOfASecond) {
  // Frames start at 0, 16.67, 33.33, 50 ms ...; the retrace lasts 1.5 ms.
  struct Case {
    uint64_t ms;
    bool inRetrace;
    uint64_t nextChange;
  } cases[] = {
      {0, true, 2},      // ends at 1.5 ms
      {1, true, 2},
      {2, false, 17},    // the next frame starts at 16.67 ms
      {16, false, 17},
      {17, true, 19},    // ends at 18.17 ms
      {18, true, 19},
      {19, false, 34},
      {34, true, 35},    // 33.33 to 34.83 ms
      {50, true, 52},    // 50 to 51.5 ms
      {1000, true, 1002},
      {999, false, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InRetraceAt(c.ms), c.inRetrace) << c.ms << " ms";
    EXPECT_EQ(NextRetraceChangeMs(c.ms), c.nextChange) << c.ms << " ms";
  }
}

TEST_F(InputStatus, EveryWholeMsOfAFrameHasTheStateOfItsPhase) {
  // Over many frames each retrace is seen at least once and lasts at most 2 ms.
  int runs = 0, longest = 0, run = 0;
  for (uint64_t ms = 0; ms < 60000; ++ms) {
    if (InRetraceAt(ms)) {
      if (run++ == 0) ++runs;
      longest = std::max(longest, run);
    } else {
      run = 0;
    }
  }
  EXPECT_EQ(runs, 3600);
  EXPECT_LE(longest, 2);
}

TEST_F(InputStatus, ReadingTheBitLetsTheClockRunToItsNextChange) {
  EXPECT_EQ(VgaInPort(PortInputStatus), 0);
  EXPECT_EQ(EmulatedMs(), 2u);
  EXPECT_EQ(VgaInPort(PortInputStatus), InputStatusRetrace | InputStatusDisplayDisabled);
  EXPECT_EQ(EmulatedMs(), 17u);
  EXPECT_EQ(VgaInPort(PortInputStatus), 0);
  EXPECT_EQ(EmulatedMs(), 19u);
}

TEST_F(InputStatus, WaitingForTheRetraceEndEndsAfterTheNextRetrace) {
  struct Case {
    uint64_t startMs, endMs;
  } cases[] = {
      {0, 19},   // inside a retrace: the end of the one after it
      {5, 19},   // between retraces: the end of the next one
      {16, 19},
      {17, 35},
      {19, 35},
      {990, 1002},
  };
  for (const Case& c : cases) {
    StartVideoMachine();
    WaitUntilMs(c.startMs);
    WaitRetraceEnd();
    EXPECT_EQ(EmulatedMs(), c.endMs) << "from " << c.startMs << " ms";
    EXPECT_FALSE(InRetraceAt(EmulatedMs()));
  }
}

TEST_F(InputStatus, ReadingTheRegisterResetsTheAttributeFlipFlop) {
  VgaOutPort(PortAttribute, 0x21);  // index 1; the next write would be its data
  VgaInPort(PortInputStatus);
  VgaOutPort(PortAttribute, 0x22);  // taken as an index again
  VgaOutPort(PortAttribute, 0x15);
  VgaOutPort(PortAttribute, 0x22);
  EXPECT_EQ(VgaInPort(0x3C1), 0x15);
  VgaInPort(PortInputStatus);
  VgaOutPort(PortAttribute, 0x21);
  EXPECT_EQ(VgaInPort(0x3C1), 0x01);  // register 1 kept its value
}

}  // namespace
