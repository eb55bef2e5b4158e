/*
 * Runs the modal message box against scripted input and checks its height, the ways to close it
 * and what it leaves behind. MessageBox returns only once an event closes it, so each script is
 * set up before the call, and a picture of the open box has to come from a snapshot within the
 * script.
 */
#include "player/ui/message_box.h"

#include <gtest/gtest.h>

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
