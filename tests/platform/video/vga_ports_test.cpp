/*
 * Checks that VgaFillMemory has the same effect as a loop that reads and then writes each byte.
 * Both ways run from an identical machine state, and the planes, the latches and the emulated time
 * are compared afterwards. The settings cover all four write modes, since these use the latches,
 * the bit mask and the CPU byte differently.
 */
#include "platform/video/vga_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video/latches.h"
#include "tests/platform/video_test_machine.h"

namespace {

class VgaPorts : public testing::Test {
 protected:
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }
};

// Registers for a fill: graphics controller values and the map mask.
struct FillSetting {
  const char* what;
  uint8_t mode, rotate, enableSetReset, setReset, bitMask, mapMask;
};

struct Outcome {
  // The four planes of 64 KiB one after the other, so plane p begins at p * 0x10000.
  std::vector<uint8_t> planes;
  uint8_t latches[4];
  uint64_t us;
};

// A screen with something in every plane, the registers set, then the fill;
// what the planes, the latches and the clock show after it.
Outcome Fill(const FillSetting& s, uint16_t offset, uint16_t count, bool inOneStep) {
  // Restarting the machine gives both variants the same start. InitGraph is checked with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  StartVideoMachine();
  EXPECT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  // The counter is 32 bits wide because a 16-bit one could never reach 0x10000 and the loop would
  // not end.
  for (uint32_t at = 0; at < 0x10000; at += 97)
    StorePlanes(static_cast<uint16_t>(at), uint8_t(at), uint8_t(at >> 3), uint8_t(at * 7), uint8_t(at >> 8));
  MutableMachine().videoRate = 307200;
  SetGc(GcMode, s.mode);
  SetGc(GcDataRotate, s.rotate);
  SetGc(GcEnableSetReset, s.enableSetReset);
  SetGc(GcSetReset, s.setReset);
  SetGc(GcBitMask, s.bitMask);
  SetMapMask(s.mapMask);
  // Taken after the setup, so only the fill itself is timed.
  const uint64_t start = EmulatedUs();
  const uint8_t value = 0x5A;
  if (inOneStep) {
    VgaFillMemory(offset, value, count);
  } else {
    for (uint16_t i = 0; i < count; ++i) {
      // The read loads the latches that the write may combine with, so it must come first. The
      // cast wraps the address at 64 KiB.
      VgaReadMemory(static_cast<uint16_t>(offset + i));
      VgaWriteMemory(static_cast<uint16_t>(offset + i), value);
    }
  }
  Outcome outcome;
  outcome.us = EmulatedUs() - start;
  for (int p = 0; p < 4; ++p) {
    outcome.planes.insert(outcome.planes.end(), VideoPlane(p), VideoPlane(p) + 0x10000);
    outcome.latches[p] = Latches()[p];
  }
  return outcome;
}

TEST_F(VgaPorts, AFillIsItsReadsAndWritesInOneStep) {
  const FillSetting settings[] = {
      {"write mode 2, a solid fill", 0x02, 0x00, 0x00, 0x00, 0xFF, 0x0F},
      {"write mode 0 with set/reset", 0x00, 0x00, 0x0F, 0x09, 0xFF, 0x0F},
      {"write mode 0, two planes, rotated", 0x00, 0x03, 0x00, 0x00, 0xFF, 0x05},
      {"XOR with the latches", 0x02, 0x18, 0x00, 0x00, 0xFF, 0x0F},
      {"a bit mask", 0x02, 0x00, 0x00, 0x00, 0x3C, 0x0F},
      {"write mode 1, latched copies", 0x01, 0x00, 0x00, 0x00, 0xFF, 0x0F},
      {"write mode 3", 0x03, 0x00, 0x00, 0x06, 0xFF, 0x0F},
  };
  // The second run crosses the end of the planes: 16 bytes from 0xFFF0, then 24 from offset 0.
  const struct {
    uint16_t offset, count;
  } runs[] = {{1200, 80}, {0xFFF0, 40}, {7, 1}};
  for (const FillSetting& s : settings) {
    for (const auto& run : runs) {
      SCOPED_TRACE(std::string(s.what) + ", " + std::to_string(run.count) + " bytes at " + std::to_string(run.offset));
      const Outcome single = Fill(s, run.offset, run.count, false);
      const Outcome bulk = Fill(s, run.offset, run.count, true);
      EXPECT_TRUE(single.planes == bulk.planes);
      for (int p = 0; p < 4; ++p) EXPECT_EQ(bulk.latches[p], single.latches[p]) << "latch " << p;
      EXPECT_EQ(bulk.us, single.us);
      // Only the writes cost time, rounded down to whole microseconds: 80 bytes take 260, 40 take
      // 130 and one takes 3.
      EXPECT_EQ(bulk.us, run.count * 1000000ull / 307200);
    }
  }
}

}  // namespace
