/*
 * Tests a label linked to a number field: its size and colours, and how its hot letter or a click
 * moves the focus to the field. The focus moves in two steps. Handling the key or click only
 * queues a broadcast naming the field, and the window changes its current child when that
 * broadcast is fetched and handled in turn. Each test therefore pairs NextEvent, which fills
 * InputEvent, with HandleEvent, which acts on it.
 */
#include "player/ui/label.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/codepage.h"
#include "player/display/bitmap_text.h"
#include "player/ui/button.h"
#include "player/ui/number_field.h"
#include "tests/player/ui/control_fixture.h"

namespace {

class LabelTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The field must exist before the label, which takes its pointer as the link.
    field = Add(new NumberField(Rect{150, 60, 200, 85}, 3, Real6::FromInt(1), Real6::FromInt(250)));
    field->LoadReal(Real6::FromInt(5));
    // The right edge is given as 0; the label works it out from its text.
    label = Add(new Label(Rect{145, 42, 0, 48}, Utf8ToKamenicky("Č~a~s v sekundách (1-250)"), field));
    ok = Add(new Button({.command = CommandOk,
                         .bounds = Rect{300, 60, 370, 88},
                         .options = OptionSelectable | OptionTitle,
                         .title = "OK"}));
    // OK starts as the current child, so that a move to the field can be seen.
    window->MakeCurrent(ok);
    window->Draw();
  }

  NumberField* field = nullptr;
  Label* label = nullptr;
  Button* ok = nullptr;
};

TEST_F(LabelTest, IsAsWideAsItsTextAndDrawnWithItsHotLetter) {
  std::string text = Utf8ToKamenicky("Č~a~s v sekundách (1-250)");
  EXPECT_EQ(label->Bounds(), (Rect{145, 42, static_cast<int16_t>(145 + TextWidth(text)), 48}));
  EXPECT_EQ(label->Text(), text);
  // Drawn in the frame colour, 8 pixels in from its left edge.
  int dark = 0;
  std::vector<uint8_t> screen = Screen();
  for (int y = 38; y <= 52; ++y) {
    for (int x = 145; x < 145 + 8; ++x) dark += screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x] == 0;
  }
  EXPECT_EQ(dark, 0);
  for (int y = 38; y <= 52; ++y) {
    // The count carries on from 0, so whatever it holds now lies in columns 153 to 172.
    for (int x = 153; x < 153 + 20; ++x) dark += screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x] == 0;
  }
  EXPECT_GT(dark, 0);
}

TEST_F(LabelTest, AltWithItsHotLetterMakesTheLinkCurrent) {
  Script("0.05 key Alt+a\n");
  NextEvent();
  window->HandleEvent();
  // The label put back the broadcast; the window acts on it with the next event.
  EXPECT_EQ(window->CurrentChild(), ok);
  NextEvent();
  EXPECT_EQ(InputEvent.kind, EventBroadcast);
  EXPECT_EQ(InputEvent.command, BroadcastMakeCurrent);
  EXPECT_EQ(InputEvent.infoPointer, field);
  window->HandleEvent();
  EXPECT_EQ(window->CurrentChild(), field);
  EXPECT_TRUE(field->CursorShown());
  // Another letter does nothing.
  window->MakeCurrent(ok);
  // If Alt+s had queued a broadcast, that would arrive next instead of the x.
  Script("0.05 key Alt+s\n0.1 key x\n");
  NextEvent();
  window->HandleEvent();
  NextEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  EXPECT_EQ(InputEvent.key, 'x');
}

TEST_F(LabelTest, AClickFlashesTheBoundsAndMakesTheLinkCurrent) {
  // Compared before the broadcast is handled, because the field's cursor would change the screen.
  std::vector<uint8_t> before = Screen();
  Script("0.05 down left 160 45\n0.3 up left 160 45\n");
  NextEvent();
  // Read after the press has arrived, so the script's first 50 ms do not count towards the flash.
  uint64_t start = EmulatedMs();
  window->HandleEvent();
  EXPECT_GE(EmulatedMs() - start, 100u);  // the flash lasts 100 ms
  // The dotted outline went again.
  EXPECT_EQ(Differences(before, Screen()), 0);
  NextEvent();
  EXPECT_EQ(InputEvent.kind, EventBroadcast);
  window->HandleEvent();
  EXPECT_EQ(window->CurrentChild(), field);
}

TEST_F(LabelTest, ALabelOfADisabledControlIsGreyAndDoesNothing) {
  // Only the field is disabled; the label has to take its look and behaviour from the link.
  field->SetOptions(field->Options() | OptionDisabled);
  window->Draw();
  std::vector<uint8_t> screen = Screen();
  int frame = 0, shadow = 0;
  for (int y = 38; y <= 52; ++y) {
    // The text starts 8 pixels inside the left edge and is as wide as the bounds, so it can reach
    // 8 pixels past x2.
    for (int x = 145; x <= label->Bounds().x2 + 8; ++x) {
      uint8_t value = screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x];
      frame += value == FrameColour;
      shadow += value == ShadowColour;
    }
  }
  EXPECT_EQ(frame, 0);
  EXPECT_GT(shadow, 0);
  // The x is a probe again: a key as the next event shows that Alt+a queued nothing.
  Script("0.05 key Alt+a\n0.1 key x\n");
  NextEvent();
  window->HandleEvent();
  NextEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  EXPECT_EQ(window->CurrentChild(), ok);
}

}  // namespace
