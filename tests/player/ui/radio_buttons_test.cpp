#include "player/ui/radio_buttons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/codepage.h"
#include "player/ui/button.h"
#include "player/ui/effect_names.h"
#include "player/ui/layout.h"
#include "tests/player/ui/control_fixture.h"

namespace {

class RadioButtonsTest : public ControlTest {
 protected:
  // A group of the draw menu's first n items at (100, 60), and an OK button
  // beside it; the group is current unless asked otherwise.
  RadioButtons* Make(int16_t n, bool groupCurrent = true) {
    ItemNode* items = nullptr;
    for (int16_t i = n; i >= 1; --i) items = NewItem(EffectMenuItem(static_cast<uint16_t>(i), DrawKind), items);
    int16_t fh = Graphics.textHeight, b = BevelWidth;
    group = Add(new RadioButtons(Rect{100, 60, 260, static_cast<int16_t>(60 + n * (fh + 2 * b) + 2 * b)}, items));
    ok = Add(new Button({.command = CommandOk,
                         .helpContext = HelpOkButton,
                         .bounds = Rect{300, 60, 370, 88},
                         .options = OptionSelectable | OptionTitle,
                         .title = "OK"}));
    window->MakeCurrent(groupCurrent ? static_cast<View*>(group) : ok);
    window->Draw();
    return group;
  }
  void Load(int16_t value) {
    uint8_t buffer[2];
    std::memcpy(buffer, &value, sizeof buffer);
    group->LoadValue(buffer);
  }
  int16_t Stored() const {
    uint8_t buffer[2];
    group->StoreValue(buffer);
    int16_t value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
  }
  // The box of an item drawn sunken (chosen) or raised: the first pixel
  // inside its outline is in the shadow or the light colour.
  bool Marked(int16_t item) const {
    Rect box = group->ItemBox(item);
    return Pixel(box.x1 + 1, box.y1 + 1) == ShadowColour;
  }
  bool Raised(int16_t item) const {
    Rect box = group->ItemBox(item);
    return Pixel(box.x1 + 1, box.y1 + 1) == LightColour;
  }
  // The focus mark's line just above the box is in the frame colour.
  bool Focused(int16_t item) const {
    Rect box = group->ItemBox(item);
    return Pixel(box.x1 + 3, box.y1 - 1) == FrameColour;
  }
  // Which items the screen shows marked and focused, as "m5 f1".
  std::string Shown() const {
    std::string marked, focused;
    for (int16_t i = 1; i <= group->ItemCount(); ++i) {
      if (Marked(i)) marked += " m" + std::to_string(i);
      else EXPECT_TRUE(Raised(i)) << i;
      if (Focused(i)) focused += " f" + std::to_string(i);
    }
    return (marked + focused).substr(1);
  }
  bool ChoiceReported(int16_t value) const {
    return InputEvent.kind == EventCommand && InputEvent.command == group->Command() &&
           InputEvent.info2 == static_cast<uint16_t>(value) && InputEvent.infoPointer == group;
  }

  RadioButtons* group = nullptr;
  Button* ok = nullptr;
};

TEST_F(RadioButtonsTest, ConstructedWithTheFirstItemChosenAndFocused) {
  Make(3);
  EXPECT_EQ(group->ItemCount(), 3);
  EXPECT_EQ(group->Value(), 1);
  EXPECT_EQ(group->FocusedItem(), 1);
  EXPECT_EQ(group->Command(), CommandRadioChoice);
  EXPECT_TRUE(group->HasOption(OptionSelectable));
  EXPECT_EQ(group->ValueSize(), 2);
  EXPECT_EQ(Shown(), "m1 f1");
  // The etched frame: shadow outside, light one pixel in.
  EXPECT_EQ(Pixel(150, 60), ShadowColour);
  EXPECT_EQ(Pixel(150, 61), LightColour);
}

TEST_F(RadioButtonsTest, LoadingAValueMarksItWithoutMovingTheFocus) {
  Make(12);
  Load(5);
  EXPECT_EQ(group->FocusedItem(), 1);
  EXPECT_EQ(Stored(), 5);
  window->Draw();
  EXPECT_EQ(Shown(), "m5 f1");
  // Arrows move only the focus.
  Press(KeyDown);
  EXPECT_EQ(Shown(), "m5 f2");
  EXPECT_NE(InputEvent.kind, EventCommand);
  // A value outside the items marks none and is kept.
  Load(14);
  window->Draw();
  EXPECT_EQ(Shown(), "f2");
  EXPECT_EQ(Stored(), 14);
}

TEST_F(RadioButtonsTest, KeysMoveTheFocusWrappingAtBothEnds) {
  Make(12);
  struct Step {
    int16_t key;
    int16_t focused;
  };
  const Step steps[] = {{KeyUp, 12},  {KeyDown, 1},  {KeyLeft, 12}, {KeyRight, 1}, {KeyDown, 2},
                        {KeyEnd, 12}, {KeyHome, 1},  {KeyPgDn, 12}, {KeyPgUp, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    Press(s.key);
    EXPECT_EQ(group->FocusedItem(), s.focused);
    EXPECT_EQ(group->Value(), 1);  // End and the arrows choose nothing
    EXPECT_NE(InputEvent.kind, EventCommand);
    EXPECT_EQ(Shown(), "m1 f" + std::to_string(s.focused));
  }
}

TEST_F(RadioButtonsTest, SpaceAndHotLettersChoose) {
  Make(12);
  Press(KeyEnd);
  Press(KeySpace);
  EXPECT_EQ(group->Value(), 12);
  EXPECT_TRUE(ChoiceReported(12));
  EXPECT_EQ(Shown(), "m12 f12");
  // A letter chooses the item of that hot letter, either case: "Z~p~rava".
  Press('p');
  EXPECT_EQ(group->Value(), 7);
  EXPECT_EQ(group->FocusedItem(), 7);
  EXPECT_TRUE(ChoiceReported(7));
  EXPECT_EQ(Shown(), "m7 f7");
  Press('1');  // "Šachovnice ~1~"
  EXPECT_EQ(group->Value(), 10);
  // A letter of no item changes nothing.
  Press('x');
  EXPECT_EQ(group->Value(), 10);
  EXPECT_NE(InputEvent.kind, EventCommand);
  EXPECT_EQ(Shown(), "m10 f10");
  // Enter is the dialog's OK.
  Press(KeyEnter);
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandOk);
}

TEST_F(RadioButtonsTest, SeveralItemsOfOneLetterChooseTheLast) {
  ItemNode* items = NewItem("~A~1", NewItem("b", NewItem("~a~2", nullptr)));
  group = Add(new RadioButtons(Rect{100, 60, 260, 160}, items));
  window->MakeCurrent(group);
  window->Draw();
  Press('a');
  EXPECT_EQ(group->Value(), 3);
  Press('B');  // no "~": the first letter
  EXPECT_EQ(group->Value(), 2);
}

TEST_F(RadioButtonsTest, AltWithAHotLetterChoosesWhileAnotherControlIsCurrent) {
  Make(12, false);
  ASSERT_EQ(window->CurrentChild(), ok);
  // Keys without Alt reach only the current child.
  Press('d');
  EXPECT_EQ(group->Value(), 1);
  Script("0.05 key Alt+d\n");
  NextEvent();
  window->HandleEvent();
  EXPECT_EQ(window->CurrentChild(), group);
  EXPECT_EQ(group->Value(), 8);  // "Šnek ~d~ovnitř"
  EXPECT_TRUE(ChoiceReported(8));
  EXPECT_EQ(Shown(), "m8 f8");
  // The OK button lost its focus mark.
  EXPECT_EQ(Pixel(310, 60 - 1), FaceColour);
}

TEST_F(RadioButtonsTest, AClickChoosesTheItemUnderTheMouseAfterTheRelease) {
  Make(12, false);
  Rect box = group->ItemBox(4);
  int16_t y = static_cast<int16_t>((box.y1 + box.y2) / 2);
  // Right of the box, on the caption.
  Script("0.05 down left 200 " + std::to_string(y) + "\n0.3 up left 200 " + std::to_string(y) + "\n");
  NextEvent();
  window->HandleEvent();
  EXPECT_EQ(group->Value(), 4);
  EXPECT_TRUE(ChoiceReported(4));
  EXPECT_EQ(window->CurrentChild(), group);
  EXPECT_EQ(Shown(), "m4 f4");
  // Right clicks are ignored; a middle click asks for the group's help.
  group->SetHelpContext(82);
  Rect other = group->ItemBox(6);
  std::string at = " 200 " + std::to_string((other.y1 + other.y2) / 2) + "\n";
  Script("0.05 down right" + at + "0.1 up right" + at + "0.2 down middle" + at + "0.25 up middle" + at);
  // Every event of the right click, held or released, goes to the window.
  do {
    NextEvent();
    window->HandleEvent();
    EXPECT_EQ(group->Value(), 4);
  } while (InputEvent.kind == EventMouse && InputEvent.mouseAction != MouseMiddleDown);
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandHelp);
  EXPECT_EQ(InputEvent.info2, 82);
  EXPECT_EQ(group->Value(), 4);
}

TEST_F(RadioButtonsTest, ADisabledGroupIsBlankAndIgnoresEverything) {
  Make(3);
  group->SetOptions(group->Options() | OptionDisabled);
  window->Draw();
  std::vector<uint8_t> screen = Screen();
  for (int y = 60; y <= group->Bounds().y2; ++y) {
    for (int x = 100; x <= 260; ++x) {
      ASSERT_EQ(screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x], FaceColour) << x << "," << y;
    }
  }
  Press(KeyDown);
  Press(KeySpace);
  EXPECT_EQ(group->FocusedItem(), 1);
  EXPECT_EQ(group->Value(), 1);
  EXPECT_EQ(Differences(screen, Screen()), 0);
}

}  // namespace
