/*
 * Checks how GetCommandEvent turns a key event into a command through the list headed by
 * KeyBindings. AddKeyBinding puts new nodes at the head, and the first enabled one for the key
 * wins. DisabledCommands, a bit set, decides which commands are skipped. List and bit set are both
 * global, so the tests empty or reset them between uses.
 */
#include "player/input/key_bindings.h"

#include "player/input/events.h"
#include "player/input/input_event.h"
#include "tests/player/input/input_test_machine.h"

namespace {

class KeyBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartInputMachine(); }
  // The nodes lie in the emulated memory that the next SetUp starts afresh, so the list has to be
  // emptied before that or its head would point into the old memory.
  void TearDown() override { ClearKeyBindings(&KeyBindings); }
};

TEST_F(KeyBindingsTest, FirstEnabledBindingFromTheHeadWins) {
  ASSERT_TRUE(AddKeyBinding(100, 27, &KeyBindings));
  ASSERT_TRUE(AddKeyBinding(101, 27, &KeyBindings));
  ASSERT_TRUE(AddKeyBinding(300, 'x', &KeyBindings));
  struct Case {
    const char* keys;
    uint8_t disabled;  // 0 for none
    uint16_t kind, command;
  };
  const Case cases[] = {
      {"\x1b", 0, EventCommand, 101},  // the newest binding is at the head
      {"\x1b", 101, EventCommand, 100},
      {"q", 0, EventKey, 0},
  };
  for (const Case& test : cases) {
    // Disabled commands last until they are reset, so without this the 101 of the second case
    // would carry over.
    DisabledCommands = {};
    if (test.disabled != 0) DisableCommand(test.disabled);
    if (test.keys[0] == '\x1b')
      StoreBiosKey(0x011B);
    else
      StoreText(test.keys);
    // Clears the command of the case before, so that the 0 expected for a plain key does not
    // depend on leftovers.
    ClearEvent(InputEvent);
    GetCommandEvent();
    EXPECT_EQ(InputEvent.kind, test.kind) << test.keys;
    EXPECT_EQ(InputEvent.command, test.command) << test.keys;
  }
  // Both bindings of Esc disabled: the key stays a key.
  DisableCommand(100);
  DisableCommand(101);
  StoreBiosKey(0x011B);
  GetCommandEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  EXPECT_EQ(InputEvent.key, 27);
  // Commands from 256 up cannot be disabled.
  StoreText("x");
  GetCommandEvent();
  EXPECT_EQ(InputEvent.kind, EventCommand);
  EXPECT_EQ(InputEvent.command, 300);
}

TEST_F(KeyBindingsTest, DisabledCommandsAreABitSet) {
  DisableCommand(0);
  DisableCommand(9);
  DisableCommand(255);
  // Command n is bit n % 8 of byte n / 8: 9 is bit 1 of byte 1 (0x02) and 255 is bit 7 of byte 31
  // (0x80).
  EXPECT_EQ(DisabledCommands[0], 0x01);
  EXPECT_EQ(DisabledCommands[1], 0x02);
  EXPECT_EQ(DisabledCommands[31], 0x80);
  EXPECT_FALSE(CommandEnabled(0));
  EXPECT_TRUE(CommandEnabled(1));
  EXPECT_FALSE(CommandEnabled(9));
  EXPECT_FALSE(CommandEnabled(255));
  EXPECT_TRUE(CommandEnabled(256));
  // 9 + 256 cut down to eight bits would be 9, which is disabled, so this also shows that the
  // number is not shortened.
  EXPECT_TRUE(CommandEnabled(9 + 256));
}

TEST_F(KeyBindingsTest, Command177NeedsAltShiftAndCtrl) {
  // Alt with Shift and Ctrl gives the Alt code of the key, negated.
  ASSERT_TRUE(AddKeyBinding(177, -(256 + 0x2D), &KeyBindings));
  struct Case {
    bool shift, ctrl;
    uint16_t kind, command;
  };
  // The key code is -301 in all three cases, so only the held Shift and Ctrl decide. Without both
  // the event is dropped to EventNothing and does not stay a key.
  const Case cases[] = {{true, true, EventCommand, 177}, {false, true, EventNothing, 0},
                        {true, false, EventNothing, 0}};
  for (const Case& test : cases) {
    PressPcKey(PcKeyLeftAlt);
    if (test.shift) PressPcKey(PcKeyLeftShift);
    if (test.ctrl) PressPcKey(PcKeyLeftCtrl);
    TapPcKey(NamedKey("x"));
    GetCommandEvent();
    EXPECT_EQ(InputEvent.kind, test.kind) << test.shift << test.ctrl;
    EXPECT_EQ(InputEvent.command, test.command) << test.shift << test.ctrl;
    EXPECT_EQ(InputEvent.key, -(256 + 0x2D));  // cleared events keep their key
    ReleasePcKey(PcKeyLeftCtrl);
    ReleasePcKey(PcKeyLeftShift);
    ReleasePcKey(PcKeyLeftAlt);
    ClearEvent(InputEvent);
  }
}

TEST_F(KeyBindingsTest, PlayerStartBindingNeverFires) {
  DisableCommand(0);
  ASSERT_TRUE(AddKeyBinding(0, 0, &KeyBindings));
  // Esc matches no binding here, so it passes the node for key 0 and stays a key.
  StoreBiosKey(0x011B);
  GetCommandEvent();
  EXPECT_EQ(InputEvent.kind, EventKey);
  EXPECT_EQ(InputEvent.key, 27);
}

TEST_F(KeyBindingsTest, NodesComeFromConventionalMemory) {
  uint32_t before = FreeMemory();
  ASSERT_TRUE(AddKeyBinding(5, 'a', &KeyBindings));
  ASSERT_TRUE(AddKeyBinding(6, 'b', &KeyBindings));
  EXPECT_LT(FreeMemory(), before);
  EXPECT_EQ(KeyBindings->command, 6);
  EXPECT_EQ(KeyBindings->next->command, 5);
  ClearKeyBindings(&KeyBindings);
  EXPECT_EQ(KeyBindings, nullptr);
  // Free memory is back to the exact figure, so both nodes were given back and not just the head.
  EXPECT_EQ(FreeMemory(), before);

  // Out of memory: no node, the list unchanged.
  StartMemory(0);
  EXPECT_FALSE(AddKeyBinding(7, 'c', &KeyBindings));
  EXPECT_EQ(KeyBindings, nullptr);
}

}  // namespace
