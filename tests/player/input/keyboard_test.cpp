/*
 * Checks how BIOS keys turn into key codes and how the shift flags turn into the modifier fields
 * of InputEvent. Each test starts the input machine, stores or presses keys on it and reads the
 * result back. Waiting keys form a queue: peeking leaves the first one in place, while reading
 * takes it out.
 */
#include "player/input/keyboard.h"

#include "player/input/input_event.h"
#include "tests/player/input/input_test_machine.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { StartInputMachine(); }
};

TEST_F(KeyboardTest, KeyCodesOfBiosKeys) {
  struct Case {
    uint8_t character, scanCode;
    int16_t code;
  };
  // Without a character the code is 256 plus the scan code: 0x3B gives 256 + 59 = 315. Character
  // 224 adds 1000 instead. A digit with a scan code from 0x47 to 0x53 gives 256 plus the
  // character, so '0' at 0x52 is 304, the same code as character 0 at 0x30.
  const Case cases[] = {
      {13, 0x1C, 13},      {27, 0x01, 27},      {'a', 0x1E, 'a'},    {0, 0x3B, 315},
      {0, 0x0F, 271},      {0, 0x1E, 286},      {1, 0x1E, 1},        {'7', 0x47, 311},
      {'0', 0x52, 304},    {'.', 0x53, '.'},    {'7', 0x08, '7'},    {0, 0x47, 327},
      {224, 0x47, 1071},   {224, 0x48, 1072},   {224, 0x53, 1083},   {0, 0x85, 389},
      {'/', 0xE0, '/'},    {13, 0xE0, 13},      {0x8E, 0x00, 0x8E},  {0, 0x30, 304},
      {'5', 0x4C, 309},    {'9', 0x54, '9'},    {'9', 0x46, '9'},    {'3', 0x53, 307},
  };
  for (const Case& test : cases) {
    StoreBiosKey(static_cast<uint16_t>(test.scanCode << 8 | test.character));
    EXPECT_EQ(ReadKeyCode(), test.code) << int(test.character) << "/" << int(test.scanCode);
  }
}

TEST_F(KeyboardTest, WaitingKeyStaysUntilRead) {
  EXPECT_FALSE(KeyWaiting());
  StoreText("xy");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(PeekKeyChar(), 'x');
  EXPECT_EQ(PeekKeyChar(), 'x');
  EXPECT_EQ(ReadKeyCode(), 'x');
  EXPECT_EQ(PeekKeyChar(), 'y');
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());
  FlushKeys();  // nothing waiting: returns at once
  EXPECT_EQ(BiosKeyCount(), 0);
}

TEST_F(KeyboardTest, ModifiersFromTheShiftFlags) {
  struct Case {
    PcKey held;
    uint8_t InputEventRecord::*field;
  };
  const Case cases[] = {{PcKeyLeftShift, &InputEventRecord::shift},
                        {RightShiftKey, &InputEventRecord::shift},
                        {PcKeyLeftCtrl, &InputEventRecord::ctrl},
                        {PcKeyLeftAlt, &InputEventRecord::alt}};
  for (const Case& test : cases) {
    PressPcKey(test.held);
    ReadModifiers();
    EXPECT_EQ(InputEvent.*test.field, 1);
    // The sum shows that the held key sets no second modifier field.
    EXPECT_EQ(InputEvent.shift + InputEvent.ctrl + InputEvent.alt, 1);
    ReleasePcKey(test.held);
    ReadModifiers();
    EXPECT_EQ(InputEvent.*test.field, 0);
  }
  EXPECT_EQ(InputEvent.numLock, 1);
  // NumLock starts on, so this tap turns it off, while one tap turns each of the other locks on.
  TapPcKey(NumLockKey);
  TapPcKey(CapsLockKey);
  TapPcKey(PcKey{0x46, false});
  ReadModifiers();
  EXPECT_EQ(InputEvent.numLock, 0);
  EXPECT_EQ(InputEvent.capsLock, 1);
  EXPECT_EQ(InputEvent.scrollLock, 1);
}

}  // namespace
