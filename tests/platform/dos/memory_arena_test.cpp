#include "platform/dos/memory_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace {

uintptr_t Address(void* block) { return reinterpret_cast<uintptr_t>(block); }

TEST(MemoryArena, StartsWithOneFreeBlockOfTheConfiguredSize) {
  StartMemory(350000);
  EXPECT_EQ(LargestFreeBlock(), 350000u);
  EXPECT_EQ(FreeMemory(), 350000u);
  // A size that is no whole number of paragraphs is there to its last byte,
  // so the memory budget sees exactly the configured size.
  StartMemory(350001);
  EXPECT_EQ(LargestFreeBlock(), 350001u);
  StartMemory(1000);
  EXPECT_EQ(LargestFreeBlock(), 1000u);
  EXPECT_EQ(AllocateMemory(1001), nullptr);
  void* whole = AllocateMemory(1000);
  EXPECT_NE(whole, nullptr);
  EXPECT_EQ(LargestFreeBlock(), 0u);
  FreeMemory(whole, 1000);
  EXPECT_EQ(FreeMemory(), 1000u);
  StartMemory(0);
  EXPECT_EQ(LargestFreeBlock(), 0u);
  EXPECT_EQ(AllocateMemory(16), nullptr);
}

TEST(MemoryArena, BlocksAreWholeAlignedParagraphs) {
  StartMemory(1600);
  void* a = AllocateMemory(1);
  void* b = AllocateMemory(17);
  void* c = AllocateMemory(32);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Address(a) % 16, 0u);
  EXPECT_EQ(Address(b) - Address(a), 16u);
  EXPECT_EQ(Address(c) - Address(b), 32u);
  EXPECT_EQ(FreeMemory(), 1600u - 16 - 32 - 32);
  EXPECT_EQ(AllocateMemory(0), nullptr);
}

TEST(MemoryArena, FirstFitTakesTheLowestHoleThatIsLargeEnough) {
  StartMemory(1600);
  void* a = AllocateMemory(160);
  void* b = AllocateMemory(320);
  void* c = AllocateMemory(160);
  void* d = AllocateMemory(160);
  FreeMemory(a, 160);
  FreeMemory(c, 160);
  // Two holes of 160 and the tail of 800: 400 fits only the tail, 100 the first hole.
  void* big = AllocateMemory(400);
  EXPECT_EQ(Address(big), Address(d) + 160);
  void* small = AllocateMemory(100);
  EXPECT_EQ(small, a);
  void* next = AllocateMemory(160);
  EXPECT_EQ(next, c);
  FreeMemory(b, 320);
  FreeMemory(small, 100);
  FreeMemory(next, 160);
  FreeMemory(d, 160);
  FreeMemory(big, 400);
  EXPECT_EQ(LargestFreeBlock(), 1600u);
}

TEST(MemoryArena, FreedNeighboursJoinIntoOneBlock) {
  StartMemory(1600);
  void* a = AllocateMemory(400);
  void* b = AllocateMemory(400);
  void* c = AllocateMemory(400);
  void* d = AllocateMemory(400);
  EXPECT_EQ(LargestFreeBlock(), 0u);
  FreeMemory(a, 400);
  FreeMemory(c, 400);
  EXPECT_EQ(LargestFreeBlock(), 400u);
  EXPECT_EQ(FreeMemory(), 800u);
  FreeMemory(b, 400);  // joins both neighbours
  EXPECT_EQ(LargestFreeBlock(), 1200u);
  EXPECT_EQ(AllocateMemory(1200), a);
  FreeMemory(a, 1200);
  FreeMemory(d, 400);  // joins the block below it
  EXPECT_EQ(LargestFreeBlock(), 1600u);
}

TEST(MemoryArena, ExhaustionGivesNothingAndChangesNothing) {
  StartMemory(1600);
  void* a = AllocateMemory(1000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(AllocateMemory(601), nullptr);
  EXPECT_EQ(FreeMemory(), 592u);
  void* rest = AllocateMemory(592);
  EXPECT_NE(rest, nullptr);
  EXPECT_EQ(AllocateMemory(1), nullptr);
  FreeMemory(a, 1000);
  FreeMemory(rest, 592);
  EXPECT_EQ(LargestFreeBlock(), 1600u);
}

TEST(MemoryArena, BlocksHoldTheirContents) {
  StartMemory(64000 * 3);
  auto* first = static_cast<uint8_t*>(AllocateMemory(64000));
  auto* second = static_cast<uint8_t*>(AllocateMemory(64000));
  for (int i = 0; i < 64000; ++i) {
    first[i] = static_cast<uint8_t>(i);
    second[i] = static_cast<uint8_t>(i * 7);
  }
  for (int i = 0; i < 64000; i += 997) {
    EXPECT_EQ(first[i], static_cast<uint8_t>(i));
    EXPECT_EQ(second[i], static_cast<uint8_t>(i * 7));
  }
}

TEST(MemoryArenaDeathTest, FreeingTwiceOrOutsideEndsTheProgram) {
  StartMemory(1600);
  void* a = AllocateMemory(160);
  FreeMemory(a, 160);
  EXPECT_DEATH(FreeMemory(a, 160), "already free");
  int outside = 0;
  EXPECT_DEATH(FreeMemory(&outside, 16), "not in the arena");
}

#if defined(__SANITIZE_ADDRESS__)
TEST(MemoryArenaDeathTest, UseOutsideABlockIsCaughtBySanitizer) {
  StartMemory(1600);
  auto* block = static_cast<volatile uint8_t*>(AllocateMemory(20));
  block[19] = 1;
  // Past the 20 bytes asked for, though still in the block's last paragraph.
  EXPECT_DEATH(block[20] = 1, "use-after-poison");
  auto* freed = static_cast<volatile uint8_t*>(AllocateMemory(64));
  FreeMemory(const_cast<uint8_t*>(freed), 64);
  EXPECT_DEATH(freed[0] = 1, "use-after-poison");
}
#endif

}  // namespace

TEST(MemoryArena, ArenaBlockReturnsItsBytesWhenItEndsOrMoves) {
  StartMemory(1600);
  {
    ArenaBlock block(100);
    ASSERT_FALSE(block.Empty());
    EXPECT_EQ(block.Size(), 100u);
    EXPECT_EQ(FreeMemory(), 1600u - 112u);
    ArenaBlock moved = std::move(block);
    EXPECT_TRUE(block.Empty());
    EXPECT_EQ(moved.Size(), 100u);
    EXPECT_EQ(FreeMemory(), 1600u - 112u);
    ArenaBlock refused(5000);
    EXPECT_TRUE(refused.Empty());
    EXPECT_EQ(refused.Size(), 0u);
    EXPECT_FALSE(moved.Allocate(5000));
    EXPECT_TRUE(moved.Empty());
    EXPECT_EQ(FreeMemory(), 1600u);
    EXPECT_TRUE(moved.Allocate(32));
  }
  EXPECT_EQ(FreeMemory(), 1600u);
}

namespace {

// The allocation seam is left refusing nothing for the tests that follow.
class AllocationSeamTest : public ::testing::Test {
 protected:
  void TearDown() override { RefuseAllocation(0); }
};

TEST_F(AllocationSeamTest, RefusesTheNthAllocationFromNowAndOnlyThatOne) {
  StartMemory(1600);
  RefuseAllocation(3);
  void* first = AllocateMemory(100);
  ArenaBlock second(100);
  ASSERT_NE(first, nullptr);
  ASSERT_FALSE(second.Empty());
  uint32_t freeBefore = FreeMemory();
  uint32_t largestBefore = LargestFreeBlock();
  // The third is refused although the arena has room, and nothing of the
  // arena changes; the fourth is served where the third would have been.
  ArenaBlock third(16);
  EXPECT_TRUE(third.Empty());
  EXPECT_EQ(FreeMemory(), freeBefore);
  EXPECT_EQ(LargestFreeBlock(), largestBefore);
  void* fourth = AllocateMemory(16);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(Address(fourth), Address(second.Data()) + 112);
  EXPECT_EQ(AllocationsAsked(), 4u);
  FreeMemory(fourth, 16);
  FreeMemory(first, 100);
  second.Release();
  EXPECT_EQ(FreeMemory(), 1600u);
}

TEST_F(AllocationSeamTest, CountsEveryAllocationAskedForAndKeepsTheArenaAsWithoutIt) {
  // Two arenas given the same calls, one counted with nothing refused: the
  // same blocks at the same offsets and the same free memory throughout.
  struct Step {
    uint32_t bytes;
    bool freeIt;
  };
  const Step steps[] = {{1, false}, {17, true}, {0, false}, {5000, false}, {320, false}, {33, true}, {1200, false}};
  uintptr_t offsets[2][std::size(steps)] = {};
  uint32_t freeAfter[2][std::size(steps)] = {};
  for (int run = 0; run < 2; ++run) {
    StartMemory(1600);
    RefuseAllocation(0);
    const uintptr_t base = Address(AllocateMemory(16));
    for (size_t i = 0; i < std::size(steps); ++i) {
      void* block = AllocateMemory(steps[i].bytes);
      offsets[run][i] = block == nullptr ? 0 : Address(block) - base;
      if (block != nullptr && steps[i].freeIt) FreeMemory(block, steps[i].bytes);
      freeAfter[run][i] = FreeMemory();
    }
    // Zero bytes are not an allocation; the refused 5000 bytes are one.
    EXPECT_EQ(AllocationsAsked(), 7u);
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(offsets[0][i], offsets[1][i]);
    EXPECT_EQ(freeAfter[0][i], freeAfter[1][i]);
  }
  EXPECT_EQ(offsets[0][3], 0u);  // 5000 bytes never fit
}

TEST_F(AllocationSeamTest, OutlivesAStartOfTheArenaAndIsClearedByZero) {
  RefuseAllocation(1);
  StartMemory(1600);
  EXPECT_EQ(AllocateMemory(16), nullptr);
  EXPECT_EQ(AllocationsAsked(), 1u);
  void* next = AllocateMemory(16);
  EXPECT_NE(next, nullptr);
  RefuseAllocation(0);
  EXPECT_EQ(AllocationsAsked(), 0u);
  for (int i = 0; i < 10; ++i) EXPECT_NE(AllocateMemory(16), nullptr);
  EXPECT_EQ(AllocationsAsked(), 10u);
  // With the allocation already counted past, nothing more is refused.
  RefuseAllocation(2);
  EXPECT_NE(AllocateMemory(16), nullptr);
  EXPECT_EQ(AllocateMemory(16), nullptr);
  EXPECT_NE(AllocateMemory(16), nullptr);
  EXPECT_NE(AllocateMemory(16), nullptr);
}

}  // namespace
