#include "player/ui/effect_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <string>

#include "platform/dos/codepage.h"
#include "player/ui/effect_names.h"
#include "player/ui/label.h"
#include "player/ui/radio_buttons.h"
#include "tests/player/ui/dialog_fixture.h"

namespace {

class EffectMenuTest : public SlideDialogTest {
 protected:
  // Runs the menu of a kind over the script; returns the result and stores
  // the chosen number.
  uint16_t Run(int kind, const std::string& script) {
    EffectMenu* menu = new EffectMenu(kind);
    Script(script);
    uint16_t result = menu->ExecuteModal(menu);
    uint8_t value[2] = {};
    menu->StoreValue(value);
    std::memcpy(&chosen, value, sizeof chosen);
    focusedAtEnd = menu->Group()->FocusedItem();
    menu->Done(true);
    EXPECT_EQ(Differences(desktop, Screen()), 0) << "the screen under the menu came back";
    return result;
  }
  int16_t chosen = 0;
  int16_t focusedAtEnd = 0;
};

TEST_F(EffectMenuTest, TheTwoKindsListTheirItemsAndStartAtTheSlidesEffect) {
  Slide().drawEffect = 7;
  Slide().eraseEffect = 13;
  struct Case {
    int kind;
    Rect bounds;
    const char* title;
    int16_t items, value;
  };
  const Case cases[] = {{DrawKind, {370, 10, 630, 330}, "Nabídka efektů vykreslení", 12, 7},
                        {EraseKind, {260, 10, 520, 350}, "Nabídka efektů smazání", 13, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EffectMenu menu(c.kind);
    EXPECT_EQ(menu.Bounds(), c.bounds);
    EXPECT_EQ(KamenickyToUtf8(menu.Title()), c.title);
    EXPECT_EQ(menu.Group()->ItemCount(), c.items);
    EXPECT_EQ(menu.Group()->Value(), c.value);
    EXPECT_EQ(menu.Group()->FocusedItem(), 1);
    EXPECT_FALSE(menu.Group()->IsCurrent());
    // The OK button is current; the label names the group.
    auto* ok = dynamic_cast<Button*>(menu.CurrentChild());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Command(), CommandOk);
    EXPECT_EQ(ok->HelpContext(), HelpOkButton);
    int labels = 0;
    View* child = menu.FirstChild();
    do {
      if (auto* label = dynamic_cast<Label*>(child)) {
        ++labels;
        EXPECT_EQ(label->Link(), menu.Group());
        EXPECT_EQ(KamenickyToUtf8(label->Text()), "Nabíd~k~a:");
      }
      child = child->Next();
    } while (child != menu.FirstChild());
    EXPECT_EQ(labels, 1);
    menu.Done(false);
  }
}

TEST_F(EffectMenuTest, TabReachesTheGroupAfterZpetAndEnterInItIsOk) {
  Slide().drawEffect = 7;
  // OK, "Zpět", the group; the focus is still on item 1, Down moves it to 2.
  EXPECT_EQ(Run(DrawKind, "0.1 key Tab\n0.2 key Tab\n0.3 key Down\n0.4 key Space\n0.5 key Enter\n"), CommandOk);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(focusedAtEnd, 2);
  // The slide itself is the caller's to change.
  EXPECT_EQ(Slide().drawEffect, 7);
}

// F1 asks for the topic of the current control: OK, "Zpět", and for the
// group, which has none, the menu's own topic.
TEST_F(EffectMenuTest, F1ShowsTheTopicOfTheCurrentControlOrOfTheMenu) {
  static std::vector<uint16_t> shown;
  shown.clear();
  SetHelpViewer(HelpViewer{.show = [](uint16_t topic) { shown.push_back(topic); }});
  for (int kind : {DrawKind, EraseKind}) {
    SCOPED_TRACE(kind);
    shown.clear();
    EXPECT_EQ(Run(kind, "0.1 key F1\n0.2 key Tab\n0.3 key F1\n0.4 key Tab\n0.5 key F1\n0.6 key Esc\n"),
              CommandCancel);
    EXPECT_EQ(shown, (std::vector<uint16_t>{HelpOkButton, HelpBackButton, HelpEffectMenu}));
  }
}

TEST_F(EffectMenuTest, TheLabelsLetterAndAnItemsLetterChoose) {
  Slide().eraseEffect = 1;
  // Alt+K makes the group current; "s" is the letter of "Od ~s~tředu" and
  // of "Ne~s~mazávat", and the last of them is chosen.
  EXPECT_EQ(Run(EraseKind, "0.1 key Alt+k\n0.2 key s\n0.3 key Enter\n"), CommandOk);
  EXPECT_EQ(chosen, 13);
  // Alt+D chooses "Šnek ~d~ovnitř" while OK is current.
  EXPECT_EQ(Run(EraseKind, "0.1 key Alt+d\n0.3 key Enter\n"), CommandOk);
  EXPECT_EQ(chosen, 8);
}

TEST_F(EffectMenuTest, EscAndZpetCancel) {
  Slide().drawEffect = 3;
  EXPECT_EQ(Run(DrawKind, "0.1 key Alt+d\n0.2 key Esc\n"), CommandCancel);
  EXPECT_EQ(chosen, 8);  // chosen, but the caller drops it
  EXPECT_EQ(Run(DrawKind, "0.1 key Tab\n0.2 key Enter\n"), CommandCancel);
  EXPECT_EQ(chosen, 3);
  // A click on "Zpět" at (165, 100, 235, 128) in the menu at (370, 10).
  EXPECT_EQ(Run(DrawKind, "0.1 down left 570 125\n0.2 up left 570 125\n"), CommandCancel);
  // A click on OK.
  EXPECT_EQ(Run(DrawKind, "0.1 down left 570 80\n0.2 up left 570 80\n"), CommandOk);
  EXPECT_EQ(chosen, 3);
}

TEST_F(EffectMenuTest, DrawMenuAsOpenedOnEffect7) {
  Slide().drawEffect = 7;
  EXPECT_EQ(Run(DrawKind, "0.1 snapshot " + Shot("effect_menu_draw_vga") + "\n0.2 key Esc\n"), CommandCancel);
  ExpectGolden("effect_menu_draw_vga");
}

class EgaEffectMenuTest : public EffectMenuTest {
 protected:
  EgaEffectMenuTest() { adapter = EmulatedAdapter::Ega; }
};

TEST_F(EgaEffectMenuTest, EraseMenuWithTheFocusMoved) {
  Slide().eraseEffect = 13;
  EXPECT_EQ(Run(EraseKind, "0.1 key Tab\n0.15 key Tab\n0.2 key Up\n0.25 key Up\n0.3 snapshot " +
                               Shot("effect_menu_erase_ega") + "\n0.4 key Esc\n"),
            CommandCancel);
  EXPECT_EQ(focusedAtEnd, 12);
  ExpectGolden("effect_menu_erase_ega");
}

}  // namespace
