#include "player/ui/help_text_view.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "player/input/key_codes.h"
#include "player/ui/help_window.h"
#include "tests/player/ui/help_fixtures.h"

namespace {

class HelpTextViewTest : public HelpViewerTest {
 protected:
  void TearDown() override {
    if (window != nullptr) window->Done(true);
    window = nullptr;
    HelpViewerTest::TearDown();
  }

  void Open(int16_t topic, int16_t line = 0) {
    window = new HelpWindow(topic, line);
    ASSERT_TRUE(window->TopicShown());
    window->Draw();
    view = window->TextView();
  }

  void Key(int16_t key) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    window->HandleEvent();
  }
  // A mouse event at a point of the window.
  void Mouse(uint8_t action, int x, int y) {
    ClearEvent(InputEvent);
    InputEvent.kind = EventMouse;
    InputEvent.mouseAction = action;
    InputEvent.x = static_cast<int16_t>(ScreenX(x));
    InputEvent.y = static_cast<int16_t>(ScreenY(y));
    window->HandleEvent();
  }
  // Hands the window the event put back, if any; returns its command.
  uint16_t Pending() {
    GetEvent();
    if (InputEvent.kind != EventCommand) return 0;
    uint16_t command = InputEvent.command;
    window->HandleEvent();
    return command;
  }

  // Pixels of the highlight (the face colour XORed with the light colour)
  // over the shown rectangle of a link.
  int HighlightPixels(size_t link) const {
    Rect r;
    if (!view->DisplayedLink(link, &r)) return 0;
    return CountInWindow(r, FaceColour ^ LightColour);
  }
  // Highlight pixels anywhere in the text view.
  int HighlightPixelsInView() const { return CountInWindow(view->Bounds(), FaceColour ^ LightColour); }
  static int CountInWindow(const Rect& r, uint8_t colour) {
    std::vector<uint8_t> screen = Screen();
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) n += screen[static_cast<size_t>(ScreenY(y)) * 640 + ScreenX(x)] == colour;
    }
    return n;
  }
  // The text view drawn afresh as it stands, then the screen.
  std::vector<uint8_t> FreshDraw() const {
    Rect saved;
    GetViewportRect(saved);
    SetInnerViewport(window->Bounds());
    view->Draw();
    SetViewportRect(saved);
    return Screen();
  }

  HelpWindow* window = nullptr;
  HelpTextView* view = nullptr;
};

TEST_F(HelpTextViewTest, KeysScrollAThirtyLineTopicWithinZeroToSeven) {
  Open(3);
  EXPECT_FALSE(window->Bar()->HasOption(OptionDisabled));
  EXPECT_EQ(window->Bar()->Maximum(), 7);
  struct Step {
    int16_t key;
    int16_t top;
  };
  const Step steps[] = {{KeyEnd, 7}, {KeyPgUp, 0}, {KeyDown, 1}, {KeyDown, 2}, {KeyPgDn, 7}, {KeyDown, 7},
                        {KeyUp, 6},  {KeyHome, 0}, {KeyUp, 0},   {KeyPgDn, 7}, {KeyPgUp, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "key " << step.key << " to " << step.top);
    Key(step.key);
    EXPECT_EQ(view->TopLine(), step.top);
    EXPECT_EQ(window->Bar()->Value(), step.top);  // the thumb follows
    EXPECT_EQ(InputEvent.kind, EventNothing);
  }
}

TEST_F(HelpTextViewTest, ATopicThatFitsHasNoScrollBarAndDoesNotMove) {
  Open(5);
  EXPECT_TRUE(window->Bar()->HasOption(OptionDisabled));
  std::vector<uint8_t> before = Screen();
  for (int16_t key : {KeyEnd, KeyDown, KeyPgDn}) {
    Key(key);
    EXPECT_EQ(view->TopLine(), 0);
  }
  Mouse(MouseLeftDown, 100, 460);  // the down strip
  EXPECT_EQ(view->TopLine(), 0);
  EXPECT_EQ(Differences(before, Screen()), 0);
}

// A short scroll moves what stays and draws only the rows that come in; a
// marker painted into the text before shows that the rest was moved, not
// drawn again. A long scroll draws the whole text.
TEST_F(HelpTextViewTest, ShortScrollsRedrawOnlyTheBandThatComesIn) {
  std::vector<std::string> sixty = NumberedLines(60);
  std::vector<TestTopic> topics = StandardTopics();
  topics.push_back(TestTopic{.placed = {{100, HelpFirstLineY + HelpLinePitch * 23, "Pod okrajem"}},
                             .lines = sixty,
                             .links = {LinkOnRow(23, 17, 60, 1), LinkOnRow(3, 17, 60, 2)}});
  WriteHelpFiles(scratch, topics);  // topic 7: sixty lines
  struct Case {
    int16_t topic, start, key;
    int moved;  // lines the text moves
  };
  const Case cases[] = {
      {3, 0, KeyDown, 1}, {3, 7, KeyUp, -1}, {3, 0, KeyPgDn, 7},  {3, 7, KeyPgUp, -7},
      {7, 0, KeyDown, 1}, {7, 1, KeyUp, -1}, {7, 0, KeyPgDn, 22}, {7, 30, KeyPgUp, -22},
  };
  // Screen columns that ScrollRect moves: the byte columns strictly inside.
  const int left = (ScreenX(2) / 8 + 1) * 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "topic " << c.topic << " from " << c.start << " by " << c.moved);
    Open(c.topic, c.start);
    const Rect b = view->Bounds();
    const int right = (ScreenX(b.x2) / 8) * 8 - 1;
    XorRectColour(5, Rect{static_cast<int16_t>(ScreenX(60)), static_cast<int16_t>(ScreenY(200)),
                          static_cast<int16_t>(ScreenX(200)), static_cast<int16_t>(ScreenY(204))});
    std::vector<uint8_t> before = Screen();
    Key(c.key);
    ASSERT_EQ(view->TopLine(), c.start + c.moved);
    std::vector<uint8_t> after = Screen();
    std::vector<uint8_t> fresh = FreshDraw();
    auto at = [](const std::vector<uint8_t>& s, int x, int y) { return s[static_cast<size_t>(y) * 640 + x]; };
    const int top = ScreenY(b.y1), bottom = ScreenY(b.y2);
    int wrong = 0;
    if (std::abs(c.moved) >= 10) {
      for (int y = top; y <= bottom; ++y) {
        for (int x = ScreenX(b.x1); x <= ScreenX(b.x2); ++x) wrong += at(after, x, y) != at(fresh, x, y);
      }
    } else {
      const int k = 17 * std::abs(c.moved);
      const int bandTop = c.moved > 0 ? bottom - k : top, bandBottom = c.moved > 0 ? bottom : top + k;
      for (int y = top; y <= bottom; ++y) {
        bool band = y >= bandTop && y <= bandBottom;
        for (int x = band ? ScreenX(b.x1) : left; x <= (band ? ScreenX(b.x2) : right); ++x) {
          int from = c.moved > 0 ? y + k : y - k;
          wrong += at(after, x, y) != (band ? at(fresh, x, y) : at(before, x, from));
        }
      }
      // The marker is still there, moved: the rest was not drawn again.
      EXPECT_EQ(Differences(after, fresh), 141 * 5);
    }
    EXPECT_EQ(wrong, 0);
    window->Done(true);
    window = nullptr;
  }
}

TEST_F(HelpTextViewTest, TabWalksTheVisibleLinksAndWraps) {
  Open(1);
  struct Step {
    uint16_t selected;
    std::vector<size_t> highlighted;
  };
  // The link broken over rows 3 and 4 is one stop with both halves lit.
  const Step steps[] = {{1, {0}}, {2, {1}}, {3, {2, 3}}, {1, {0}}, {2, {1}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.selected);
    Key(KeyTab);
    ASSERT_TRUE(view->LinkSelected());
    EXPECT_EQ(view->SelectedLink(), step.selected);
    for (size_t link = 0; link < 4; ++link) {
      bool lit = std::find(step.highlighted.begin(), step.highlighted.end(), link) != step.highlighted.end();
      EXPECT_EQ(HighlightPixels(link) > 0, lit) << "link " << link;
    }
  }
  EXPECT_EQ(view->IsCurrent(), true);  // Tab did not move the focus to a button
  Key(KeyShiftTab);
  EXPECT_EQ(view->SelectedLink(), 2);
}

TEST_F(HelpTextViewTest, TabWithoutAVisibleLinkSelectsNothing) {
  Open(5);  // no links
  Key(KeyTab);
  EXPECT_FALSE(view->LinkSelected());
  window->Done(true);
  Open(4);  // its one link is on row 25, below the view
  Key(KeyTab);
  EXPECT_FALSE(view->LinkSelected());
  EXPECT_EQ(HighlightPixelsInView(), 0);
  Key(KeyEnd);
  Key(KeyTab);
  EXPECT_TRUE(view->LinkSelected());
  EXPECT_GT(HighlightPixels(0), 0);
  // Scrolled off again, the only link cannot take Tab: nothing stays selected.
  Key(KeyHome);
  EXPECT_EQ(HighlightPixelsInView(), 0);
  Key(KeyTab);
  EXPECT_FALSE(view->LinkSelected());
}

// The highlight goes with the text and is taken away whole, also when the
// link leaves the view and comes back.
TEST_F(HelpTextViewTest, TheHighlightFollowsTheScrolledText) {
  Open(3);
  Key(KeyTab);  // the link on row 2
  ASSERT_EQ(view->SelectedLink(), 1);
  const int lit = HighlightPixels(0);
  ASSERT_GT(lit, 0);
  for (int16_t key : {KeyDown, KeyDown, KeyDown, KeyDown, KeyUp, KeyUp, KeyUp, KeyUp}) {
    Key(key);
    Rect r;
    bool shown = view->DisplayedLink(0, &r);
    EXPECT_EQ(HighlightPixelsInView(), shown ? lit : 0) << "top " << view->TopLine();
  }
  EXPECT_EQ(view->TopLine(), 0);
}

TEST_F(HelpTextViewTest, EnterFollowsTheSelectedLink) {
  Open(1);
  Key(KeyEnter);  // nothing selected: nothing happens
  EXPECT_EQ(Pending(), 0);
  Key(KeyTab);
  Key(KeyTab);
  Key(KeyEnter);
  EXPECT_FALSE(view->LinkSelected());
  GetEvent();
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandHelpGoTo);
  EXPECT_EQ(InputEvent.info2, 4);
  EXPECT_EQ(InputEvent.info3, 0);
  window->HandleEvent();
  EXPECT_EQ(window->Topic(), 4);
  EXPECT_EQ(view->TopLine(), 0);
  EXPECT_FALSE(view->LinkSelected());
  EXPECT_EQ(HighlightPixelsInView(), 0);
  ASSERT_EQ(HelpHistoryCount(), 1);
  EXPECT_EQ(NewestHelpEntry().topic, 1);
}

TEST_F(HelpTextViewTest, ALeftPressOnALinkFollowsIt) {
  struct Case {
    int16_t topic;
    int x, row;
    int16_t target;  // 0: nothing to follow
  };
  const Case cases[] = {
      {1, 30, 1, 3},   // a link
      {1, 20, 4, 5},   // the second half of a broken link
      {1, 100, 3, 5},  // its first half
      {6, 40, 1, 2},   // only the first of two overlapping links
      {6, 100, 1, 3},  // both: the last one wins
      {1, 200, 1, 0},  // beside the link
      {1, 30, 6, 0},   // below the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "topic " << c.topic << " at " << c.x << ", row " << c.row);
    ResetHelpHistory();
    Open(c.topic);
    Key(KeyTab);  // a click takes the selection away
    Mouse(MouseLeftDown, c.x, HelpFirstLineY + HelpLinePitch * c.row + 5);
    EXPECT_FALSE(view->LinkSelected());
    EXPECT_EQ(HighlightPixelsInView(), 0);
    EXPECT_EQ(InputEvent.kind, EventNothing);
    GetEvent();
    if (c.target == 0) {
      EXPECT_EQ(InputEvent.kind, EventNothing);
    } else {
      EXPECT_EQ(InputEvent.command, CommandHelpGoTo);
      EXPECT_EQ(InputEvent.info2, c.target);
      EXPECT_EQ(InputEvent.info3, 1);
      window->HandleEvent();
      EXPECT_EQ(window->Topic(), c.target);
      EXPECT_EQ(InputEvent.info3, 0);
    }
    window->Done(true);
    window = nullptr;
  }
  // Other buttons follow nothing.
  Open(1);
  Mouse(MouseRightDown, 30, HelpFirstLineY + HelpLinePitch + 5);
  EXPECT_EQ(Pending(), 0);
  EXPECT_EQ(window->Topic(), 1);
}

TEST_F(HelpTextViewTest, TheStripsAndTheScrollBarScrollAndTheThumbFollows) {
  Open(3);
  const int thumbStart = window->Bar()->ThumbOffset();
  Mouse(MouseLeftDown, 100, 460);  // the down strip
  EXPECT_EQ(view->TopLine(), 2);
  EXPECT_EQ(window->Bar()->Value(), 2);
  EXPECT_GT(window->Bar()->ThumbOffset(), thumbStart);
  Mouse(MouseLeftUp, 100, 460);  // the release does not scroll again
  EXPECT_EQ(view->TopLine(), 2);
  Mouse(MouseLeftDown, 100, 460);
  EXPECT_EQ(view->TopLine(), 4);
  Mouse(MouseLeftDown, 100, 50);  // the up strip
  EXPECT_EQ(view->TopLine(), 2);
  Mouse(MouseMiddleDown, 100, 460);  // the middle button is ignored
  EXPECT_EQ(view->TopLine(), 2);
  // The bar's down arrow lies inside the down strip: only the arrow counts.
  const Rect arrow = window->Bar()->SecondArrow().Bounds();
  Mouse(MouseLeftDown, (arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
  EXPECT_EQ(view->TopLine(), 3);
  EXPECT_EQ(window->Bar()->Value(), 3);
}

}  // namespace
