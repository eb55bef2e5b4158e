#include "platform/video/video_pacing.h"

#include <gtest/gtest.h>

#include "tests/platform/video_test_machine.h"

namespace {

class VideoPacing : public testing::Test {
 protected:
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }
};

// A 640 x 480 picture copied row by row and plane by plane: 4 x 80 bytes a row.
void CopyPicture() {
  for (int y = 0; y < 480; ++y) {
    for (int p = 0; p < 4; ++p) {
      SetMapMask(static_cast<uint8_t>(1 << p));
      for (int x = 0; x < 80; ++x) VgaWriteMemory(static_cast<uint16_t>(y * 80 + x), 0x55);
    }
  }
  SetMapMask(0x0F);
}

TEST_F(VideoPacing, PlanarWritesTakeTheirTimeAtTheRate) {
  struct Case {
    uint32_t rate;
    uint64_t ms;
  } cases[] = {
      {307200, 500},   // 153600 bytes in half a second
      {153600, 1000},
      {0, 0},          // unlimited
  };
  for (const Case& c : cases) {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
    MutableMachine().videoRate = c.rate;
    const uint64_t start = EmulatedMs();
    CopyPicture();
    EXPECT_EQ(EmulatedMs() - start, c.ms) << "rate " << c.rate;
  }
}

TEST_F(VideoPacing, TimeSpentElsewhereIsNoCreditForLaterWrites) {
  MutableMachine().videoRate = 1000;  // one byte a ms
  for (int i = 0; i < 10; ++i) VgaWriteMemory(static_cast<uint16_t>(i), 1);
  EXPECT_EQ(EmulatedMs(), 10u);
  WaitUntilMs(1000);
  for (int i = 0; i < 10; ++i) VgaWriteMemory(static_cast<uint16_t>(i), 1);
  EXPECT_EQ(EmulatedMs(), 1010u);
}

TEST_F(VideoPacing, WritesAddToThePausesAfterThem) {
  // 400 pieces of 100 bytes, each followed by a pause of 1 ms: 400 x (325.5 us
  // + 1 ms), whatever the rate, as a cell erase takes on the hardware.
  struct Case {
    uint32_t rate;
    uint64_t us;
  } cases[] = {{307200, 530208}, {100000, 800000}, {0, 400000}};
  for (const Case& c : cases) {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
    MutableMachine().videoRate = c.rate;
    const uint64_t start = EmulatedUs();
    for (int piece = 0; piece < 400; ++piece) {
      for (int i = 0; i < 100; ++i) VgaWriteMemory(static_cast<uint16_t>(i), 1);
      PauseMs(1);
    }
    EXPECT_EQ(EmulatedUs() - start, c.us) << "rate " << c.rate;
  }
}

TEST_F(VideoPacing, ReadsAndPortsTakeNoTime) {
  MutableMachine().videoRate = 1000;
  for (int i = 0; i < 100; ++i) {
    VgaReadMemory(static_cast<uint16_t>(i));
    SetGc(GcBitMask, 0xFF);
  }
  EXPECT_EQ(EmulatedMs(), 0u);
}

}  // namespace
