#include "player/ui/number_field.h"

#include <gtest/gtest.h>

#include <string>

#include "player/display/bitmap_text.h"
#include "player/ui/layout.h"
#include "tests/player/ui/control_fixture.h"

namespace {

constexpr Rect FieldBounds{200, 100, 260, 125};

class NumberFieldTest : public ControlTest {
 protected:
  // A field of the given length and limit, holding the value, drawn and current.
  NumberField* Make(uint8_t length, double maximum, int32_t start, Rect r = FieldBounds) {
    field = Add(new NumberField(r, length, Real6::FromInt(1), Real6::FromDouble(maximum)));
    field->LoadReal(Real6::FromInt(start));
    window->MakeCurrent(field);
    window->Draw();
    return field;
  }
  bool BroadcastFromField() const {
    return InputEvent.kind == EventBroadcast && InputEvent.command == CommandNumberField &&
           InputEvent.infoPointer == field;
  }

  NumberField* field = nullptr;
};

TEST_F(NumberFieldTest, LoadedValuesAreWrittenWithZerosToTheMaximumLength) {
  struct Case {
    uint8_t length;
    double value;
    const char* text;
  };
  const Case cases[] = {{3, 0.0, "000"}, {3, 5.0, "005"}, {3, 250.0, "250"}, {5, 42.0, "00042"},
                        {3, 2.5, "003"}, {2, 1234.0, "1234"}, {1, 0.0, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NumberField f(FieldBounds, c.length, Real6::FromInt(1), Real6::FromInt(9999));
    uint8_t bytes[6];
    Real6::FromDouble(c.value).ToBytes(bytes);
    f.LoadValue(bytes);
    EXPECT_EQ(f.Text(), c.text);
    EXPECT_EQ(f.CursorPosition(), 1);
    uint8_t stored[6];
    f.StoreValue(stored);
    EXPECT_EQ(Real6::FromBytes(stored), Real6::FromDouble(c.value));
    EXPECT_EQ(f.ValueSize(), 6);
  }
}

TEST_F(NumberFieldTest, AFullFieldRefusesADigitWithABeep) {
  Make(3, 250, 1);
  ASSERT_EQ(field->Text(), "001");
  EXPECT_EQ(Press(KeyEnd), 0);
  EXPECT_EQ(field->CursorPosition(), 4);
  EXPECT_EQ(Type("2"), 1);
  EXPECT_EQ(field->Text(), "001");
  EXPECT_NE(InputEvent.kind, EventBroadcast);
  // Backspace leaves "00", value 0: a change, reported.
  EXPECT_EQ(Press(KeyBackspace), 0);
  EXPECT_EQ(field->Text(), "00");
  EXPECT_TRUE(BroadcastFromField());
  EXPECT_EQ(Type("2"), 0);
  EXPECT_EQ(field->Text(), "002");
  EXPECT_EQ(field->Value(), Real6::FromInt(2));
  EXPECT_TRUE(BroadcastFromField());
}

TEST_F(NumberFieldTest, AValueAboveTheMaximumBecomesTheMaximumWithABeep) {
  Make(3, 250, 1);
  // The cursor stands at the start after loading.
  EXPECT_EQ(Press(KeyDel), 0);
  EXPECT_EQ(field->Text(), "01");
  // "01" is still 1: no report.
  EXPECT_NE(InputEvent.kind, EventBroadcast);
  EXPECT_EQ(Type("3"), 1);
  EXPECT_EQ(field->Text(), "250");
  EXPECT_EQ(field->Value(), Real6::FromInt(250));
  EXPECT_TRUE(BroadcastFromField());
}

TEST_F(NumberFieldTest, KeysOtherThanDigitsAndEditingBeepAndModifiedKeysAreIgnored) {
  Make(3, 250, 7);
  EXPECT_EQ(Type("a"), 1);
  EXPECT_EQ(Press(KeySpace), 1);
  EXPECT_EQ(Press('+'), 1);
  EXPECT_EQ(Press(130), 1);  // a letter of the code page
  EXPECT_EQ(Press('5', true), 0);
  EXPECT_EQ(Press('5', false, true), 0);
  EXPECT_EQ(Press(KeyIns), 0);
  EXPECT_EQ(field->Text(), "007");
  // Enter keeps the value and asks for OK.
  Press(KeyEnter);
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, CommandOk);
}

TEST_F(NumberFieldTest, EditingMovesTheCursorOverTheCharacters) {
  Make(6, 999999, 123);
  ASSERT_EQ(field->Text(), "000123");
  int16_t x0 = field->CursorX();
  int16_t digit = static_cast<int16_t>(TextWidth("0"));
  Press(KeyRight);
  Press(KeyRight);
  EXPECT_EQ(field->CursorPosition(), 3);
  EXPECT_EQ(field->CursorX(), x0 + 2 * digit);
  Press(KeyBackspace);
  EXPECT_EQ(field->Text(), "00123");
  EXPECT_EQ(field->CursorX(), x0 + digit);
  Press(KeyDel);
  EXPECT_EQ(field->Text(), "0123");
  Type("9");
  EXPECT_EQ(field->Text(), "09123");
  EXPECT_EQ(field->Value(), Real6::FromInt(9123));
  Press(KeyLeft);
  Press(KeyLeft);
  Press(KeyLeft);  // stays at the start
  EXPECT_EQ(field->CursorPosition(), 1);
  EXPECT_EQ(field->CursorX(), x0);
  Press(KeyBackspace);  // nothing before the cursor
  EXPECT_EQ(field->Text(), "09123");
  Press(KeyEnd);
  EXPECT_EQ(field->CursorPosition(), 6);
  EXPECT_EQ(field->CursorX(), x0 + static_cast<int16_t>(TextWidth("09123")));
  Press(KeyDel);  // nothing after it
  EXPECT_EQ(field->Text(), "09123");
  Press(KeyHome);
  EXPECT_EQ(field->CursorPosition(), 1);
}

TEST_F(NumberFieldTest, ALongTextScrollsWithMarksOnTheHiddenSides) {
  // Room for fewer digits than the field takes.
  Make(20, 999999, 0, Rect{200, 100, 250, 125});
  ASSERT_EQ(field->Text(), std::string(20, '0'));
  EXPECT_EQ(field->FirstVisible(), 1);
  EXPECT_GT(field->HiddenOnRight(), 0);
  int16_t textX = FieldBounds.x1 + 10, visibleWidth = 50 - 20;
  EXPECT_LE(TextWidth(field->VisibleText()), visibleWidth);
  // The right mark is drawn past the visible width; no left mark.
  auto dark = [](int x1, int x2) {
    std::vector<uint8_t> screen = Screen();
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += screen[static_cast<size_t>(112) * (Graphics.largestX + 1) + x] == FrameColour;
    return n;
  };
  EXPECT_GT(dark(textX + visibleWidth + 3, 249), 0);
  EXPECT_EQ(dark(201, textX - 2), 0);

  // Walking right scrolls as soon as the cursor and the next digit would not fit.
  for (int i = 0; i < 20; ++i) Press(KeyRight);
  EXPECT_EQ(field->CursorPosition(), 21);
  EXPECT_GT(field->FirstVisible(), 1);
  EXPECT_LE(field->CursorX() - textX, visibleWidth);
  EXPECT_GT(dark(201, textX - 2), 0);
  // Home shows the start again.
  Press(KeyHome);
  EXPECT_EQ(field->FirstVisible(), 1);
  EXPECT_EQ(field->CursorX(), textX);
  // End: nothing hidden on the right, the cursor after the last digit.
  Press(KeyEnd);
  EXPECT_EQ(field->HiddenOnRight(), 0);
  EXPECT_EQ(field->CursorX(), textX + static_cast<int16_t>(TextWidth(field->VisibleText())));
  // Backspace at the left edge of a scrolled text steps the text back.
  Press(KeyHome);
  for (int i = 0; i < 20; ++i) Press(KeyRight);
  uint8_t first = field->FirstVisible();
  for (int i = 0; i < 20; ++i) Press(KeyLeft);
  EXPECT_EQ(field->FirstVisible(), 1);
  EXPECT_EQ(field->CursorPosition(), 1);
  EXPECT_GT(first, 1);
}

TEST_F(NumberFieldTest, TypingPastTheRightEdgeKeepsTheCursorInside) {
  Make(12, 500000000000.0, 0, Rect{200, 100, 250, 125});
  Press(KeyEnd);
  // Empty the field, then type it full again.
  for (int i = 0; i < 12; ++i) Press(KeyBackspace);
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(field->FirstVisible(), 1);
  EXPECT_EQ(Type("123456789012"), 0);
  EXPECT_EQ(field->Text(), "123456789012");
  EXPECT_GT(field->FirstVisible(), 1);
  EXPECT_LE(field->CursorX() - (FieldBounds.x1 + 10), 30);
  EXPECT_EQ(field->Value(), Real6::FromDouble(123456789012.0));
  // A digit more is above the limit: the limit comes back, with a beep.
  Press(KeyHome);
  Press(KeyDel);
  EXPECT_EQ(Type("9"), 1);
  EXPECT_EQ(field->Text(), "500000000000");
}

TEST_F(NumberFieldTest, AFieldTooNarrowForADigitStillEditsTheLongestText) {
  Make(255, 1e300, 0, Rect{200, 100, 224, 125});
  ASSERT_EQ(field->Text(), std::string(255, '0'));
  EXPECT_EQ(field->VisibleText(), "");
  Press(KeyEnd);
  EXPECT_EQ(field->CursorPosition(), 256);
  // The index of the first visible character ends at 255, the last digit
  // still wider than the room.
  EXPECT_EQ(field->FirstVisible(), 255);
  for (int i = 0; i < 3; ++i) Press(KeyLeft);
  for (int i = 0; i < 3; ++i) Press(KeyRight);
  Press(KeyBackspace);
  EXPECT_EQ(field->Text().size(), 254u);
  EXPECT_EQ(Type("7"), 0);
  EXPECT_EQ(field->Text(), std::string(254, '0') + "7");
  EXPECT_EQ(Type("7"), 1);  // full
  Press(KeyHome);
  EXPECT_EQ(field->FirstVisible(), 1);
}

TEST_F(NumberFieldTest, TheCursorIsDrawnInXorAndTakenAwayAgain) {
  Make(3, 250, 42);
  ASSERT_TRUE(field->CursorShown());
  std::vector<uint8_t> shown = Screen();
  int16_t x = field->CursorX();
  EXPECT_EQ(Pixel(x, 103), 0);  // light XOR light
  EXPECT_EQ(Pixel(x - 1, 103), 0);
  field->HideFocus();
  EXPECT_FALSE(field->CursorShown());
  EXPECT_EQ(Differences(shown, Screen()), 2 * (125 - 100 - 2 * BevelWidth + 1));
  field->HideFocus();  // already hidden: nothing drawn
  field->ShowFocus();
  EXPECT_EQ(Differences(shown, Screen()), 0);
}

TEST_F(NumberFieldTest, AClickPutsTheCursorBeforeTheCharacterReached) {
  Make(3, 250, 123);
  int16_t x0 = FieldBounds.x1 + 10, digit = static_cast<int16_t>(TextWidth("1"));
  Script("0.05 down left " + std::to_string(x0 + digit + 1) + " 112\n0.1 up left " + std::to_string(x0 + digit + 1) +
         " 112\n");
  NextEvent();
  window->HandleEvent();
  EXPECT_EQ(field->CursorPosition(), 3);
  EXPECT_EQ(field->CursorX(), x0 + 2 * digit);
  EXPECT_TRUE(field->CursorShown());
}

TEST_F(NumberFieldTest, ADisabledFieldIgnoresKeysAndIsDrawnInTheFaceColour) {
  Make(3, 250, 111);
  field->SetOptions(field->Options() | OptionDisabled);
  field->Draw();
  // No text in the frame colour and no cursor.
  std::vector<uint8_t> screen = Screen();
  int frame = 0, face = 0;
  for (int x = 201; x < 260; ++x) {
    for (int y = 101; y < 125; ++y) {
      uint8_t value = screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x];
      frame += value == FrameColour;
      face += value == FaceColour;
    }
  }
  EXPECT_EQ(frame, 0);
  EXPECT_GT(face, 0);
  EXPECT_EQ(Type("5a"), 0);
  Press(KeyDel);
  EXPECT_EQ(field->Text(), "111");
}

}  // namespace
