#include "player/ui/button.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/codepage.h"
#include "player/display/icons.h"
#include "player/input/key_bindings.h"
#include "player/input/key_codes.h"
#include "player/ui/view_drawing.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

constexpr Rect ButtonBounds{100, 100, 220, 130};

ButtonSetup ButtonFor(uint16_t command, uint16_t alternative = 0, uint16_t options = OptionTitle,
                  const std::string& title = "OK") {
  return ButtonSetup{.command = command,
                     .alternativeCommand = alternative,
                     .helpContext = 33,
                     .bounds = ButtonBounds,
                     .options = options,
                     .title = title};
}

// A full-screen window without a saved background holding the button under test.
class ButtonTest : public ToolkitTest {
 protected:
  Button* Make(const ButtonSetup& setup) {
    window = new Window(Rect{0, 0, Graphics.largestX, Graphics.largestY});
    Button* button = new Button(setup);
    window->Insert(button);
    return button;
  }
  void TearDown() override {
    if (window != nullptr) window->Done(true);
    ToolkitTest::TearDown();
  }

  // A click scripted at (x, y) with a button ("left", "right", "middle"),
  // handed to the window once its press arrives.
  void Click(const std::string& mouseButton, int x, int y, int releaseX = -1) {
    if (releaseX < 0) releaseX = x;
    Script("0.05 down " + mouseButton + " " + std::to_string(x) + " " + std::to_string(y) + "\n0.1 up " +
           mouseButton + " " + std::to_string(releaseX) + " " + std::to_string(y) + "\n");
    NextEvent();
    window->HandleEvent();
  }

  Window* window = nullptr;
};

TEST_F(ButtonTest, ClicksFireTheCommandOfTheirMouseButton) {
  struct Case {
    const char* what;
    const char* mouseButton;
    uint16_t command, alternative;
    bool disable;
    uint16_t kind, fired;
  };
  const Case cases[] = {
      {"left", "left", 50, 60, false, EventCommand, 50},
      {"right", "right", 50, 60, false, EventCommand, 60},
      // Command 0 is enabled: a right click reports it as a command event.
      {"right with alternative 0", "right", 50, 0, false, EventCommand, 0},
      {"middle asks for help", "middle", 50, 60, false, EventCommand, CommandHelp},
      {"left on a disabled command", "left", 50, 60, true, EventMouse, 0},
      {"right on a disabled alternative", "right", 60, 50, true, EventMouse, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisabledCommands = {};
    if (c.disable) DisableCommand(50);
    Button* button = Make(ButtonFor(c.command, c.alternative));
    Click(c.mouseButton, 150, 115);
    EXPECT_EQ(InputEvent.kind, c.kind);
    EXPECT_EQ(InputEvent.command, c.fired);
    if (c.kind == EventCommand) {
      EXPECT_EQ(InputEvent.infoPointer, button);
      EXPECT_EQ(InputEvent.info2, 33);
    }
    EXPECT_FALSE(button->Pressed());
    window->Done(true);
    window = nullptr;
  }
  DisabledCommands = {};
}

TEST_F(ButtonTest, CommandsThatAreRememberedLatchedOrOnlyRelease) {
  // With OptionStaysPressed a button stays pressed after firing only when its
  // own command lies in 120 to 160.
  struct Case {
    uint16_t command, options;
    bool staysPressed;
    uint16_t info;  // the remembered command afterwards
  };
  InputEvent.info = 0;
  const Case cases[] = {
      {130, OptionTitle | OptionStaysPressed, true, 130},
      {170, OptionTitle | OptionStaysPressed, false, 130},  // not remembered: info keeps the last one
      {121, OptionTitle, false, 121},
      {159, OptionTitle | OptionStaysPressed, true, 159},
      {160, OptionTitle | OptionStaysPressed, true, 159},
      {161, OptionTitle | OptionStaysPressed, false, 159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Button* button = Make(ButtonFor(c.command, 0, c.options));
    Click("left", 150, 115);
    EXPECT_EQ(InputEvent.command, c.command);
    EXPECT_EQ(InputEvent.info, c.info);
    EXPECT_EQ(button->Pressed(), c.staysPressed);
    window->Done(true);
    window = nullptr;
  }

  Button* releaseOnly = Make(ButtonFor(CommandReleaseOnly));
  Click("left", 150, 115);
  EXPECT_EQ(InputEvent.kind, EventNothing);
  EXPECT_FALSE(releaseOnly->Pressed());
  window->Done(true);

  // Released outside: nothing fires.
  Button* missed = Make(ButtonFor(50));
  Click("left", 150, 115, 300);
  EXPECT_EQ(InputEvent.kind, EventMouse);
  EXPECT_FALSE(missed->Pressed());
}

TEST_F(ButtonTest, EnterAndSpaceFireTheCurrentButtonWithoutTheEnabledTest) {
  DisableCommand(50);
  for (int16_t key : {KeyEnter, KeySpace}) {
    Button* button = Make(ButtonFor(50, 0, OptionTitle | OptionSelectable));
    window->MakeCurrent(button);
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    uint64_t before = EmulatedMs();
    window->HandleEvent();
    EXPECT_EQ(InputEvent.kind, EventCommand) << key;
    EXPECT_EQ(InputEvent.command, 50) << key;
    EXPECT_EQ(InputEvent.infoPointer, button) << key;
    EXPECT_GE(EmulatedMs() - before, 100u) << key;  // shown pressed for 100 ms
    EXPECT_FALSE(button->Pressed()) << key;
    window->Done(true);
    window = nullptr;
  }
  // Not the current child: the key does not reach it.
  Button* button = Make(ButtonFor(50));
  window->Insert(new Button(ButtonFor(51)));
  window->MakeCurrent(window->FirstChild());
  ClearEvent(InputEvent);
  InputEvent.kind = EventKey;
  InputEvent.key = KeyEnter;
  button->HandleEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  DisabledCommands = {};
}

// The visible letters are centred with every "~" counted as 8 pixels: a title
// with one hot letter starts 8 pixels right of the plain centring of its
// whole text, and only the hot letter is underlined.
TEST_F(ButtonTest, TitleIsCentredWithTheHotLetterUnderlined) {
  const std::string title = Utf8ToKamenicky("~Z~pět");
  const std::string letters = Utf8ToKamenicky("Zpět");
  Button button(ButtonFor(50, 0, OptionTitle, title));
  button.Draw();
  std::vector<uint8_t> drawn = Screen();

  ClearDevice();
  RaisedFace(ButtonBounds);
  int16_t cx = 160, cy = 115;
  int16_t x = static_cast<int16_t>(cx - TextWidth(title) / 2 + 8);
  SetDrawColour(FrameColour);
  SetTextAlign(LeftText, CenterText);
  DrawText(letters, x, cy);
  int16_t underline = static_cast<int16_t>(cy + Graphics.textHeight / 2 - 1);
  DrawLine(static_cast<int16_t>(x - 1), underline, static_cast<int16_t>(x + TextWidth(letters.substr(0, 1))),
           underline);
  EXPECT_EQ(Differences(drawn, Screen()), 0);
}

TEST_F(ButtonTest, PressedLookMovesTheContentAndReleaseRestoresIt) {
  Button* button = Make(ButtonFor(50, 0, OptionTitle, "Tlačítko"));
  button->Draw();
  std::vector<uint8_t> raised = Screen();
  ClearEvent(InputEvent);
  button->DrawPressed();
  EXPECT_TRUE(button->Pressed());
  std::vector<uint8_t> pressed = Screen();
  const int width = Graphics.largestX + 1;
  // The content (the inside less 2 columns and BevelWidth rows each side)
  // appears 2 pixels right and BevelWidth rows down.
  const Rect content{103, static_cast<int16_t>(101 + BevelWidth), 217, static_cast<int16_t>(129 - BevelWidth)};
  int moved = 0;
  for (int y = content.y1; y <= content.y2 && y + BevelWidth <= 129; ++y) {
    for (int x = content.x1; x <= content.x2 && x + 2 <= 219; ++x) {
      moved += raised[y * width + x] == pressed[(y + BevelWidth) * width + x + 2];
    }
  }
  int area = 0;
  for (int y = content.y1; y <= content.y2 && y + BevelWidth <= 129; ++y)
    for (int x = content.x1; x <= content.x2 && x + 2 <= 219; ++x) ++area;
  EXPECT_EQ(moved, area);
  EXPECT_EQ(pressed[101 * width + 150], ShadowColour);  // the inside's top line

  button->Release();
  EXPECT_EQ(Differences(raised, Screen()), 0);
  EXPECT_FALSE(button->Pressed());

  // With OptionShadowWhilePressed the face turns to the shadow colour.
  button->SetOptions(OptionTitle | OptionShadowWhilePressed);
  button->DrawPressed();
  int face = 0;
  pressed = Screen();
  for (int y = 100; y <= 130; ++y)
    for (int x = 100; x <= 220; ++x) face += pressed[y * width + x] == FaceColour;
  EXPECT_EQ(face, 0);
}

TEST_F(ButtonTest, FocusMarkOnlyForTheCurrentChild) {
  Button* button = Make(ButtonFor(50, 0, OptionTitle | OptionSelectable));
  FillRectColour(9, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  button->Draw();
  EXPECT_EQ(Pixel(150, 99), 9);
  window->MakeCurrent(button);
  button->Draw();
  EXPECT_EQ(Pixel(150, 99), FrameColour);
  EXPECT_EQ(Pixel(150, 98), FrameColour);
  button->HideFocus();
  EXPECT_EQ(Pixel(150, 99), window->BackgroundColour());
  FillRectColour(9, Rect{0, 0, Graphics.largestX, Graphics.largestY});
  button->SetOptions(OptionTitle | OptionNoFocusMark);
  button->Draw();
  EXPECT_EQ(Pixel(150, 99), 9);
}

// An icon file of two 12 x 10 icons in all four pixel values: the button
// draws the icon its number's low byte selects, centred one row below the
// middle of its face.
TEST_F(ButtonTest, IconButtonDrawsTheIconOfItsNumbersLowByte) {
  std::string file(1, '\x02');
  for (int icon = 1; icon <= 2; ++icon) {
    file += '\x0B';
    file += '\x09';
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 3; ++column) file += static_cast<char>((row * 37 + column * 11 + icon * 101) & 0xFF);
    }
  }
  WriteHostFile(scratch.File("BUTTONS.ICO"), file);
  IconSet icons;
  ASSERT_EQ(OpenIconSet(icons, "C:\\BUTTONS.ICO", 1), IconOk);
  ButtonSetup withNumber = ButtonFor(50, 0, OptionIcon);
  withNumber.iconNumber = 0x0302;  // icon 2
  Button second(withNumber);

  second.Draw();  // no icons set: only the face
  std::vector<uint8_t> drawn = Screen();
  ClearDevice();
  RaisedFace(ButtonBounds);
  EXPECT_EQ(Differences(drawn, Screen()), 0);

  SetButtonIcons(&icons);
  second.Draw();
  drawn = Screen();
  ClearDevice();
  RaisedFace(ButtonBounds);
  DrawIcon(160, 116, 2, icons);
  EXPECT_EQ(Differences(drawn, Screen()), 0);
  ClearDevice();
  RaisedFace(ButtonBounds);
  DrawIcon(160, 116, 1, icons);
  EXPECT_GT(Differences(drawn, Screen()), 0);  // the two icons differ
  SetButtonIcons(nullptr);
  CloseIconSet(icons);
}

TEST_F(ButtonTest, BroadcastReleaseRingsAndReleasesAStayingButton) {
  for (uint16_t options : {uint16_t{OptionTitle | OptionStaysPressed}, uint16_t{OptionTitle}}) {
    Button button(ButtonFor(130, 0, options));
    ClearEvent(InputEvent);
    button.DrawPressed();
    textOutput.clear();
    InputEvent.kind = EventBroadcast;
    InputEvent.command = BroadcastReleaseButton;
    button.HandleEvent();
    bool staying = (options & OptionStaysPressed) != 0;
    EXPECT_EQ(textOutput, staying ? "\a" : "") << options;
    EXPECT_EQ(button.Pressed(), !staying) << options;
  }
}

TEST_F(ButtonTest, TitleIsCutToTwelveCharacters) {
  Button button(ButtonFor(50, 0, OptionTitle, "abcdefghijklmnop"));
  EXPECT_EQ(button.Title(), "abcdefghijkl");
}

}  // namespace
