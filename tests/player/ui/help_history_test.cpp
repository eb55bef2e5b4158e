/*
 * Tests the history of topic and line pairs, which is shared state, so the fixture empties it
 * before and after each test; entries are numbered from 1, oldest first.
 */
#include "player/ui/help_history.h"

#include <gtest/gtest.h>

namespace {

class HelpHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHelpHistory(); }
  void TearDown() override { ResetHelpHistory(); }
};

TEST_F(HelpHistoryTest, AnEmptyHistoryAnswersTopicZero) {
  EXPECT_EQ(HelpHistoryCount(), 0);
  EXPECT_EQ(NewestHelpEntry().topic, 0);
  EXPECT_EQ(NewestHelpEntry().line, 0);
  // Dropping from an empty history must leave the count at 0, not take it below.
  DropNewestHelpEntry();
  EXPECT_EQ(HelpHistoryCount(), 0);
  // After a reset the old entries are gone too.
  AddToHelpHistory(7, 4);
  ResetHelpHistory();
  EXPECT_EQ(NewestHelpEntry().topic, 0);
}

TEST_F(HelpHistoryTest, AFullHistoryKeepsTheOldestAndDropsTheSecond) {
  // Fills all fifteen places with topics 101 to 115, so a topic number tells which entry has
  // moved.
  for (int16_t n = 1; n <= HelpHistoryLength; ++n)
    AddToHelpHistory(static_cast<int16_t>(100 + n), static_cast<uint8_t>(n));
  ASSERT_EQ(HelpHistoryCount(), 15);
  AddToHelpHistory(200, 9);
  EXPECT_EQ(HelpHistoryCount(), 15);
  EXPECT_EQ(HelpHistoryEntryAt(1).topic, 101);
  EXPECT_EQ(HelpHistoryEntryAt(2).topic, 103);  // 102 is dropped
  EXPECT_EQ(HelpHistoryEntryAt(14).topic, 115);
  EXPECT_EQ(HelpHistoryEntryAt(15).topic, 200);
  EXPECT_EQ(HelpHistoryEntryAt(15).line, 9);
  EXPECT_EQ(NewestHelpEntry().topic, 200);
  // A second overflow removes 103, by now the second entry, and 200 moves from place 15 to 14.
  AddToHelpHistory(201, 0);
  EXPECT_EQ(HelpHistoryEntryAt(1).topic, 101);
  EXPECT_EQ(HelpHistoryEntryAt(2).topic, 104);
  EXPECT_EQ(HelpHistoryEntryAt(14).topic, 200);
}

TEST_F(HelpHistoryTest, DroppingStopsAtTheLastEntry) {
  AddToHelpHistory(3, 1);
  AddToHelpHistory(5, 2);
  DropNewestHelpEntry();
  EXPECT_EQ(HelpHistoryCount(), 1);
  EXPECT_EQ(NewestHelpEntry().topic, 3);
  EXPECT_EQ(NewestHelpEntry().line, 1);
  // With one entry left a drop changes nothing, so topic 3 stays the newest.
  DropNewestHelpEntry();
  EXPECT_EQ(HelpHistoryCount(), 1);
  EXPECT_EQ(NewestHelpEntry().topic, 3);
  // A new entry takes the place of the dropped one.
  AddToHelpHistory(8, 0);
  EXPECT_EQ(HelpHistoryCount(), 2);
  EXPECT_EQ(HelpHistoryEntryAt(2).topic, 8);
}

}  // namespace
