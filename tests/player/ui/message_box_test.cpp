#include "player/ui/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dos/codepage.h"
#include "tests/player/ui/toolkit_machine.h"

namespace {

class MessageBoxTest : public ToolkitTest {
 protected:
  // One plain colour everywhere means that black found in column 100 belongs to the box.
  static void Blank() { FillRectColour(9, Rect{0, 0, Graphics.largestX, Graphics.largestY}); }

  // Each further line of text adds fh + 2 pixels.
  static int Height(int lines) {
    int fh = Graphics.textHeight;
    return 5 * fh + (fh + 2) * lines + MessageBottomMargin;
  }
  static int Top(int lines) { return (Graphics.largestY - Height(lines)) / 2; }
};

// The box is centred: (99, top) to (539, top + height); its inner frame runs
// down column 100 from top + 1 to top + height - 1.
TEST_F(MessageBoxTest, HeightCountsTheLineBreaksOfCharacter13Only) {
  struct Case {
    const char* text;
    int lines;
  };
  // Lines are the character 13s plus one: "a\fb\rc" has one, so 2 lines, and the \f adds none.
  const Case cases[] = {{"Soubor nelze přečíst.", 1}, {"a\rb\rc", 3}, {"a\fb", 1}, {"a\fb\rc", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Blank();
    std::vector<uint8_t> before = Screen();
    // The snapshot at 0.1 s catches the box open; Enter closes it at 0.2 s.
    Script("0.1 snapshot " + scratch.File("box.png") + "\n0.2 key Enter\n");
    MessageBox(Utf8ToKamenicky(c.text));
    EXPECT_EQ(Differences(before, Screen()), 0);  // the screen under the box is back

    RgbImage shot;
    ASSERT_TRUE(ReadPng(scratch.File("box.png"), &shot));
    auto black = [&](int x, int y) {
      const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 3];
      return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    // The first and last black rows give the frame's extent; -1 remains if there is none.
    int first = -1, last = -1;
    for (int y = 0; y < shot.height; ++y) {
      if (!black(100, y)) continue;
      if (first < 0) first = y;
      last = y;
    }
    EXPECT_EQ(first, Top(c.lines) + 1);
    EXPECT_EQ(last, Top(c.lines) + Height(c.lines) - 1);
    EXPECT_TRUE(black(99 + 220, Top(c.lines) + 1));  // the top of the frame, at the middle
  }
}

// A line too wide for the box (a long path in a "cannot open" message, a
// long sentence) is broken inside the box, at a blank where one lets the
// start fit, else where the box ends, which grows by a line for each
// break; nothing is drawn outside the box and closing it leaves the screen
// as it was.
TEST_F(MessageBoxTest, LinesTooWideForTheBoxAreBrokenInsideIt) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"Nelze otevřít C:\\PREZENTACE\\DOVOLENA\\OBRAZKY\\MORE\\PLAZ\\VECER\\ZAPAD\\SLUNCE\\OBRAZEK1.PCX", 3},
      {"Obrázek nelze přečíst, protože jeho soubor je poškozený nebo má formát, který přehrávač nezná.", 2},
      {"C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\U\\V\\W\\X\\Y\\Z\\"
       "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\IIIIIIII\\JJJJJJJJ\\"
       "KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\QQQQQQQQ\\RRRRRRRR.PCX",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PaintBackground();
    std::vector<uint8_t> before = Screen();
    Script("0.1 snapshot " + scratch.File("box.png") + "\n0.2 key Enter\n");
    MessageBox(Utf8ToKamenicky(c.text));
    EXPECT_EQ(Differences(before, Screen()), 0);

    RgbImage shot;
    ASSERT_TRUE(ReadPng(scratch.File("box.png"), &shot));
    RgbFrame under;
    ColourPixelValues(before, shot.width, shot.height, &under);
    // The box is what changed: exactly its rectangle, centred, as high as
    // its lines ask.
    int x1 = shot.width, y1 = shot.height, x2 = -1, y2 = -1;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * shot.width + x) * 3;
        if (std::equal(&shot.pixels[at], &shot.pixels[at + 3], &under.pixels[at])) continue;
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
      }
    }
    EXPECT_EQ(x1, 99);
    EXPECT_EQ(x2, 539);
    EXPECT_EQ(y1, Top(c.lines));
    EXPECT_EQ(y2, Top(c.lines) + Height(c.lines));
  }
}

TEST_F(MessageBoxTest, EnterEscAndAClickOnOkCloseIt) {
  const int fh = Graphics.textHeight;
  const int top = Top(1), height = Height(1);
  // x = 319 is the middle of the box, which runs from 99 to 539.
  const std::string okX = std::to_string(99 + 220), okY = std::to_string(top + height - fh - MessageBottomMargin / 2);
  const std::string scripts[] = {
      "0.1 key Enter\n",
      "0.1 key Esc\n",
      "0.1 down left " + okX + " " + okY + "\n0.2 up left " + okX + " " + okY + "\n",
      // Help requests and other keys do not close it.
      "0.1 key F1\n0.2 key x\n0.3 key Tab\n0.4 key Enter\n",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    Blank();
    std::vector<uint8_t> before = Screen();
    Script(script);
    uint64_t start = EmulatedMs();
    MessageBox("Hotovo.");
    EXPECT_EQ(InputEvent.kind, EventNothing);
    EXPECT_EQ(Differences(before, Screen()), 0);
    // It ended on the script's last event, not before.
    EXPECT_GE(EmulatedMs() - start, script.find("0.4") != std::string::npos ? 400u : 100u);
    // The saved screen area must be released once the box has gone.
    EXPECT_EQ(RestoreStore.count, 0);
  }
}

TEST_F(MessageBoxTest, TheViewportIsKept) {
  // The box spans columns 99 to 539, beyond this viewport, yet the caller's setting has to survive
  // the call.
  SetViewport(10, 10, 200, 200, true);
  Script("0.1 key Esc\n");
  MessageBox("Hotovo.");
  EXPECT_EQ(Graphics.viewportX1, 10);
  EXPECT_EQ(Graphics.viewportY2, 200);
}

}  // namespace
