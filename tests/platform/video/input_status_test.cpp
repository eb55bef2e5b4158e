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

TEST_F(InputStatus, AReadCostsNothingAndABusyLoopWaitsForTheChange) {
  WaitUntilMs(5);
  EXPECT_EQ(VgaInPort(PortInputStatus), 0);
  EXPECT_EQ(EmulatedUs(), 5000u);
  while (VgaInPort(PortInputStatus) == 0) {
  }
  EXPECT_EQ(EmulatedUs(), 16667u);  // the frame starts at 16.667 ms
  EXPECT_EQ(VgaInPort(PortInputStatus), InputStatusRetrace | InputStatusDisplayDisabled);
  while (VgaInPort(PortInputStatus) != 0) {
  }
  EXPECT_EQ(EmulatedUs(), 18167u);
}

TEST_F(InputStatus, WaitingForTheRetraceEndEndsWithTheNextRetraceEnd) {
  struct Case {
    uint64_t startUs, endUs;
  } cases[] = {
      {0, 1500},          // inside a retrace: its own end
      {5000, 18167},      // between retraces: the end of the next one
      {16000, 18167},
      {17000, 18167},
      {18167, 34834},     // just after an end
      {990000, 1001500},
  };
  for (const Case& c : cases) {
    StartVideoMachine();
    WaitUntilMs(c.startUs / 1000);
    if (c.startUs % 1000 != 0) SpendNs(c.startUs % 1000 * 1000);
    ASSERT_EQ(EmulatedUs(), c.startUs);
    WaitRetraceEnd();
    EXPECT_EQ(EmulatedUs(), c.endUs) << "from " << c.startUs << " us";
    EXPECT_FALSE(InRetraceAtUs(EmulatedUs()));
  }
}

TEST_F(InputStatus, ARetraceWaitStartsWhenTheWritesBeforeItAreDone) {
  // 38400 bytes at 307200 a second take 125 ms; the retrace after them ends
  // at 133.333 + 1.5 ms.
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  MutableMachine().videoRate = 307200;
  const uint64_t start = EmulatedUs();
  ASSERT_TRUE(InRetraceAtUs(start)) << "a mode set starts a frame";
  for (int i = 0; i < 38400; ++i) VgaWriteMemory(static_cast<uint16_t>(i), 0);
  EXPECT_EQ(EmulatedUs() - start, 125000u);
  WaitRetraceEnd();
  EXPECT_EQ(EmulatedUs(), 134834u);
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
