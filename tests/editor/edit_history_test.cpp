#include "editor/edit_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Undo and redo over slides written as letters: each state is what
// NoteSlides was given, and walking back and forth gives them exactly.
TEST(EditHistory, UndoAndRedoGiveEveryNotedStateAndPosition) {
  const struct {
    std::string slides;
    int16_t position;
  } states[] = {{"abcdef", 1}, {"abXdef", 3}, {"abXdefgh", 7}, {"def", 1}, {"", 1}, {"zzzzzz", 6}, {"azzzzz", 1}};
  StartHistory(states[0].slides, states[0].position);
  for (size_t i = 1; i < std::size(states); ++i) {
    NoteSlides(states[i - 1].slides, states[i].position);  // a move alone is no step
    NoteSlides(states[i].slides, states[i].position);
  }
  std::string slides;
  int16_t position = 0;
  for (size_t i = std::size(states) - 1; i > 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(UndoStep(&slides, &position));
    EXPECT_EQ(slides, states[i - 1].slides);
    // The position the current slide had before the change was made.
    EXPECT_EQ(position, states[i].position);
  }
  EXPECT_FALSE(UndoStep(&slides, &position));
  for (size_t i = 1; i < std::size(states); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(RedoStep(&slides, &position));
    EXPECT_EQ(slides, states[i].slides);
    EXPECT_EQ(position, states[i].position);
  }
  EXPECT_FALSE(RedoStep(&slides, &position));
}

TEST(EditHistory, ANewChangeAfterAnUndoDropsTheStepsUndone) {
  StartHistory("aaa", 1);
  NoteSlides("aab", 1);
  NoteSlides("abb", 1);
  std::string slides;
  int16_t position;
  ASSERT_TRUE(UndoStep(&slides, &position));
  EXPECT_EQ(slides, "aab");
  NoteSlides("aab", 2);  // the undo itself, noted after its event: no step
  NoteSlides("cab", 2);
  EXPECT_FALSE(RedoStep(&slides, &position));
  ASSERT_TRUE(UndoStep(&slides, &position));
  EXPECT_EQ(slides, "aab");
  ASSERT_TRUE(UndoStep(&slides, &position));
  EXPECT_EQ(slides, "aaa");
  EXPECT_FALSE(UndoStep(&slides, &position));
  // A new start forgets everything.
  StartHistory("x", 1);
  EXPECT_FALSE(RedoStep(&slides, &position));
  EXPECT_FALSE(UndoStep(&slides, &position));
}

}  // namespace
