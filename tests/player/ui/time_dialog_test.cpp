#include "player/ui/time_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/input/key_codes.h"
#include "player/ui/button.h"
#include "player/ui/effect_names.h"
#include "player/ui/number_field.h"
#include "player/ui/radio_buttons.h"
#include "player/ui/view_drawing.h"
#include "tests/player/ui/dialog_fixture.h"

namespace {

class TimeDialogTest : public SlideDialogTest {
 protected:
  void Open(uint8_t time) {
    Slide().time = time;
    dialog = new TimeDialog();
    ClearEvent(InputEvent);
    dialog->Draw();
  }
  void TearDown() override {
    if (dialog != nullptr) {
      dialog->Done(true);
      EXPECT_EQ(Differences(desktop, Screen()), 0) << "the screen under the dialog came back";
    }
    SlideDialogTest::TearDown();
  }

  // Hands the dialog every event of the script, as its modal run would;
  // returns the refusal beeps (5 ms tones) heard on the way.
  int Run(const std::string& script, int events) {
    Script(script);
    int beeps = 0;
    for (int i = 0; i < events; ++i) {
      NextEvent();
      uint64_t before = EmulatedMs();
      dialog->HandleEvent();
      beeps += static_cast<int>((EmulatedMs() - before) / 5);
    }
    return beeps;
  }

  // The pixels of the time display other than its face.
  int DisplayInk() const {
    Rect r = dialog->Display()->Bounds();
    MoveRect(dialog->Bounds().x1, dialog->Bounds().y1, r);
    std::vector<uint8_t> screen = Screen();
    int ink = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) ink += screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x] != FaceColour;
    }
    return ink;
  }
  // The ink that TimeText of a time leaves, drawn alone in a display.
  int InkOf(uint8_t time) {
    uint8_t kept = Slide().time;
    Slide().time = time;
    TimeDisplay alone(Rect{0, 400, 80, 420});
    alone.Draw();
    std::vector<uint8_t> screen = Screen();
    int ink = 0;
    for (int y = 400; y <= 420; ++y) {
      for (int x = 0; x <= 80; ++x) ink += screen[static_cast<size_t>(y) * (Graphics.largestX + 1) + x] != FaceColour;
    }
    FillRectColour(6, Rect{0, 400, 80, 420});
    Slide().time = kept;
    return ink;
  }
  bool FieldEnabled() const { return !dialog->Field()->HasOption(OptionDisabled); }

  TimeDialog* dialog = nullptr;
};

TEST_F(TimeDialogTest, TheModeFollowsTheSlidesTime) {
  struct Case {
    uint8_t time;
    int16_t mode;
    const char* text;
  };
  const Case cases[] = {{0, 1, "000"}, {1, 2, "001"}, {65, 2, "065"}, {250, 2, "250"},
                        {251, 2, "251"}, {255, 3, "255"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.time));
    Slide().time = c.time;
    TimeDialog d;
    EXPECT_EQ(d.Bounds(), (Rect{95, 110, 435, 270}));
    EXPECT_EQ(d.Modes()->Value(), c.mode);
    EXPECT_EQ(d.Modes()->FocusedItem(), 1);
    EXPECT_EQ(d.Modes()->Command(), CommandTimeRadio);
    EXPECT_EQ(d.Modes()->HelpContext(), HelpTimeRadio);
    EXPECT_EQ(d.Field()->Command(), CommandTimeField);
    EXPECT_EQ(d.Field()->Text(), c.text);
    EXPECT_EQ(d.Field()->HasOption(OptionDisabled), c.mode != 2);
    EXPECT_EQ(d.CurrentChild()->Command(), CommandOk);
    d.Done(false);
  }
}

TEST_F(TimeDialogTest, ModesAndTypingChangeTheSlideAsTheyHappen) {
  Open(0);
  EXPECT_FALSE(FieldEnabled());
  EXPECT_EQ(dialog->Field()->Text(), "000");
  EXPECT_EQ(DisplayInk(), 0);

  // "~N~astavit": one second, the field enabled and showing 001.
  Run("0.05 key Alt+n\n", 1);
  EXPECT_EQ(dialog->Modes()->Value(), 2);
  EXPECT_EQ(Slide().time, 1);
  EXPECT_TRUE(FieldEnabled());
  EXPECT_EQ(dialog->Field()->Text(), "001");
  EXPECT_EQ(TimeText(1), std::string(6, static_cast<char>(GlyphDigitBlank)) + "1 s");
  EXPECT_EQ(DisplayInk(), InkOf(1));
  EXPECT_GT(DisplayInk(), 0);

  // The label's letter takes the focus to the field, its cursor at the start;
  // Del leaves 01 (still 1), and 3 makes 301: above 250, so 250 with a beep.
  EXPECT_EQ(Run("0.05 key Alt+a\n0.1 key Del\n0.15 key 3\n", 4), 1);
  EXPECT_EQ(dialog->CurrentChild(), dialog->Field());
  EXPECT_EQ(dialog->Field()->Text(), "250");
  EXPECT_EQ(Slide().time, 250);
  EXPECT_EQ(DisplayInk(), InkOf(250));

  // Emptying the field to 0 in this mode gives one second again.
  EXPECT_EQ(Run("0.05 key End\n0.1 key Backspace\n0.15 key Backspace\n0.2 key Backspace\n", 4), 0);
  EXPECT_EQ(dialog->Field()->Text(), "001");
  EXPECT_EQ(Slide().time, 1);

  // "N~e~konečný": infinite, the field disabled and showing 000.
  Run("0.05 key Alt+e\n", 1);
  EXPECT_EQ(Slide().time, 255);
  EXPECT_FALSE(FieldEnabled());
  EXPECT_EQ(dialog->Field()->Text(), "000");
  EXPECT_EQ(TimeText(255), "     nek.");
  EXPECT_EQ(DisplayInk(), InkOf(255));
  // A disabled field takes no typing.
  Run("0.05 key 7\n", 1);
  EXPECT_EQ(dialog->Field()->Text(), "000");
  EXPECT_EQ(Slide().time, 255);

  // "~B~ez čekání": no waiting, an empty display.
  Run("0.05 key Alt+b\n", 1);
  EXPECT_EQ(Slide().time, 0);
  EXPECT_EQ(DisplayInk(), 0);
}

TEST_F(TimeDialogTest, AClickOnAModeChoosesIt) {
  Open(42);
  Rect box = dialog->Modes()->ItemBox(3);
  std::string at = " " + std::to_string(dialog->Bounds().x1 + box.x2 + 20) + " " +
                   std::to_string(dialog->Bounds().y1 + (box.y1 + box.y2) / 2) + "\n";
  Script("0.05 down left" + at + "0.3 up left" + at);
  NextEvent();
  dialog->HandleEvent();
  EXPECT_EQ(dialog->CurrentChild(), dialog->Modes());
  EXPECT_EQ(dialog->Modes()->Value(), 3);
  EXPECT_EQ(Slide().time, 255);
  EXPECT_FALSE(FieldEnabled());
}

TEST_F(TimeDialogTest, ATimeAboveTheLimitFromAFileIsLimitedAtTheFirstChange) {
  Open(251);
  EXPECT_EQ(dialog->Field()->Text(), "251");
  EXPECT_TRUE(FieldEnabled());
  // Full: a digit is refused. Del at the start leaves 51, which the slide
  // takes; 9 then makes 951, limited to 250 with a beep.
  EXPECT_EQ(Run("0.05 key Alt+a\n0.1 key 4\n0.15 key Del\n", 4), 1);
  EXPECT_EQ(dialog->Field()->Text(), "51");
  EXPECT_EQ(Slide().time, 51);
  EXPECT_EQ(Run("0.05 key 9\n", 1), 1);
  EXPECT_EQ(dialog->Field()->Text(), "250");
  EXPECT_EQ(Slide().time, 250);
}

// Tab goes OK, "Zpět", the number field, the modes, and Shift+Tab back;
// both pass over the field where it is disabled (modes 1 and 3).
TEST_F(TimeDialogTest, TabPassesOverTheDisabledField) {
  for (uint8_t time : {0, 30, 255}) {
    SCOPED_TRACE(static_cast<int>(time));
    Open(time);
    View* ok = dialog->CurrentChild();
    View* back = nullptr;
    for (View* child = dialog->FirstChild(); back == nullptr; child = child->Next()) {
      if (child != ok && child->HasOption(OptionSelectable) && dynamic_cast<Button*>(child) != nullptr) back = child;
    }
    std::vector<View*> order = {ok, back, dialog->Field(), dialog->Modes()};
    if (time != 30) order.erase(order.begin() + 2);
    for (int16_t key : {KeyTab, KeyShiftTab}) {
      for (size_t step = 1; step <= order.size(); ++step) {
        ClearEvent(InputEvent);
        InputEvent.kind = EventKey;
        InputEvent.key = key;
        dialog->HandleEvent();
        const size_t expected = key == KeyTab ? step % order.size() : (order.size() - step) % order.size();
        EXPECT_EQ(dialog->CurrentChild(), order[expected]) << (key == KeyTab ? "Tab " : "Shift+Tab ") << step;
      }
    }
    dialog->Done(true);
    dialog = nullptr;
  }
}

// F1 asks for the topic of the current control: OK, "Zpět", the modes, and
// for the number field, which has none, the dialog's own topic.
TEST_F(TimeDialogTest, F1ShowsTheTopicOfTheCurrentControlOrOfTheDialog) {
  static std::vector<uint16_t> shown;
  SetHelpViewer(HelpViewer{.show = [](uint16_t topic) { shown.push_back(topic); }});
  struct Case {
    uint8_t time;
    std::vector<uint16_t> topics;  // at OK, after one Tab, two, three
  };
  const Case cases[] = {{30, {HelpOkButton, HelpBackButton, HelpTimeDialog, HelpTimeRadio}},
                        {0, {HelpOkButton, HelpBackButton, HelpTimeRadio, HelpOkButton}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.time));
    shown.clear();
    Slide().time = c.time;
    TimeDialog* d = new TimeDialog();
    Script("0.1 key F1\n0.2 key Tab\n0.3 key F1\n0.4 key Tab\n0.5 key F1\n0.6 key Tab\n0.7 key F1\n0.8 key Esc\n");
    EXPECT_EQ(d->ExecuteModal(d), CommandCancel);
    d->Done(true);
    EXPECT_EQ(shown, c.topics);
  }
}

// The keys the help gives for a new time: Alt+N (the field gets 001), Alt+A
// (into the field, the cursor at its start), Del, Del, the first digit, Del,
// the other digits, Enter. They give the time from every mode. Clearing the
// field first does not: the field becomes 001 as soon as it holds 0, and the
// digits typed then go in front of its 1 or are refused.
TEST_F(TimeDialogTest, TheKeysTheHelpGivesSetANewTime) {
  for (uint8_t start : {0, 1, 30, 200, 250, 255}) {
    for (int target : {1, 7, 12, 45, 100, 199, 250}) {
      SCOPED_TRACE(std::to_string(start) + " to " + std::to_string(target));
      Slide().time = start;
      const std::string digits = std::to_string(target);
      std::string script = "0.1 key Alt+N\n0.2 key Alt+A\n0.3 key Del\n0.4 key Del\n0.5 key " + digits.substr(0, 1) +
                           "\n0.6 key Del\n";
      for (size_t i = 1; i < digits.size(); ++i) script += "0." + std::to_string(6 + i) + " key " + digits.substr(i, 1) + "\n";
      script += "0.9 key Enter\n";
      TimeDialog* d = new TimeDialog();
      Script(script);
      EXPECT_EQ(d->ExecuteModal(d), CommandOk);
      d->Done(true);
      EXPECT_EQ(Slide().time, target);
    }
  }
  Slide().time = 30;
  TimeDialog* d = new TimeDialog();
  Script("0.1 key Alt+A\n0.2 key Del\n0.3 key Del\n0.4 key Del\n0.5 key 1\n0.6 key 2\n0.7 key Enter\n");
  EXPECT_EQ(d->ExecuteModal(d), CommandOk);
  d->Done(true);
  EXPECT_EQ(Slide().time, 101);  // 030, 30, 0 = 001, 01, 101, and the 2 refused
}

TEST_F(TimeDialogTest, TheModalRunEndsWithOkOrCancel) {
  Slide().time = 30;
  for (const auto& [script, result] : {std::pair{"0.1 key Enter\n", CommandOk}, std::pair{"0.1 key Esc\n", CommandCancel},
                                       std::pair{"0.1 key Tab\n0.2 key Space\n", CommandCancel}}) {
    SCOPED_TRACE(script);
    TimeDialog* d = new TimeDialog();
    Script(script);
    EXPECT_EQ(d->ExecuteModal(d), result);
    d->Done(true);
    EXPECT_EQ(Differences(desktop, Screen()), 0);
  }
  EXPECT_EQ(Slide().time, 30);
}

TEST_F(TimeDialogTest, SnapshotsOfTheDialogOpenedWithoutWaitingAndSetTo250) {
  Slide().time = 0;
  TimeDialog* d = new TimeDialog();
  Script("0.1 snapshot " + Shot("time_dialog_vga_1") + "\n0.2 key Alt+n\n0.3 key Alt+a\n0.4 key Del\n0.5 key 3\n" +
         "0.6 snapshot " + Shot("time_dialog_vga_2") + "\n0.7 key Enter\n");
  EXPECT_EQ(d->ExecuteModal(d), CommandOk);
  d->Done(true);
  EXPECT_EQ(Slide().time, 250);
  ExpectGolden("time_dialog_vga_1");
  ExpectGolden("time_dialog_vga_2");
}

}  // namespace
