#include "player/pictures/picture_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "tests/test_support.h"

namespace {

uint8_t FileByte(int32_t i) { return static_cast<uint8_t>(i * 13 + i / 256); }

std::string FileOf(int32_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int32_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(FileByte(i));
  return bytes;
}

class PictureFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(100000);
  }

  void TearDown() override {
    if (PictureFileIsOpen()) ClosePictureFile();
    PictureFileStatus();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  void OpenFileOf(int32_t size, int16_t window, bool centred) {
    WriteHostFile(scratch.File("pic.dat"), FileOf(size));
    AssignPictureFile("C:\\pic.dat");
    OpenPictureFile(window, centred);
    ASSERT_EQ(PictureFileStatus(), 0);
    ASSERT_TRUE(PictureFileIsOpen());
  }

  // Reads count bytes at position and checks them against the file.
  void ExpectBlockAt(int32_t position, uint16_t count) {
    std::vector<uint8_t> bytes(count);
    SeekPictureFile(position);
    ASSERT_EQ(ReadPictureBlock(bytes.data(), count), count) << position;
    EXPECT_EQ(PictureFileStatus(), 0) << position;
    for (uint16_t k = 0; k < count; ++k) ASSERT_EQ(bytes[k], FileByte(position + k)) << position + k;
    EXPECT_EQ(PictureFilePosition(), position + count);
  }

  ScratchFolder scratch;
};

TEST_F(PictureFileReaderTest, WindowSizeOfTheRequestTakenFromTheArena) {
  struct Case {
    int16_t requested, window;
  };
  const Case cases[] = {{-1, 8192}, {20000, 8192}, {1000, 1000}, {8192, 8192}, {500, 500}};
  for (const Case& c : cases) {
    uint32_t freeBefore = FreeMemory();
    OpenFileOf(100, c.requested, false);
    EXPECT_EQ(CurrentPictureWindow().size, c.window) << c.requested;
    EXPECT_EQ(CurrentPictureWindow().halfSize, c.window / 2) << c.requested;
    EXPECT_GE(freeBefore - FreeMemory(), static_cast<uint32_t>(c.window)) << c.requested;
    EXPECT_EQ(PictureFileSize(), 100);
    ClosePictureFile();
    EXPECT_EQ(PictureFileStatus(), 0);
    EXPECT_FALSE(PictureFileIsOpen());
    EXPECT_EQ(FreeMemory(), freeBefore) << c.requested;
  }
}

TEST_F(PictureFileReaderTest, BytesComeFromTheWindowAfterOneRefill) {
  OpenFileOf(100, 1000, false);
  EXPECT_EQ(ReadPictureByte(), FileByte(0));
  EXPECT_EQ(CurrentPictureWindow().start, 0);
  EXPECT_EQ(CurrentPictureWindow().end, 100);
  // Changing the file now shows whether the reader goes back to it.
  WriteHostFile(scratch.File("pic.dat"), std::string(100, 'x'));
  for (int32_t i = 1; i < 100; ++i) ASSERT_EQ(ReadPictureByte(), FileByte(i)) << i;
  EXPECT_EQ(PictureFileStatus(), 0);
  // At the end of the file: no byte and an error.
  EXPECT_EQ(ReadPictureByte(), 0);
  EXPECT_NE(PictureFileStatus(), 0);
  EXPECT_EQ(PictureFilePosition(), 100);
}

TEST_F(PictureFileReaderTest, WindowBytesForADecodersOwnPointer) {
  OpenFileOf(3000, 1000, false);
  const uint8_t* bytes = nullptr;
  EXPECT_EQ(PictureBytesInWindow(bytes), 0u) << "no window before the first read";
  EXPECT_EQ(ReadPictureByte(), FileByte(0));
  ASSERT_EQ(PictureBytesInWindow(bytes), 999u);
  EXPECT_EQ(bytes[0], FileByte(1));
  EXPECT_EQ(bytes[998], FileByte(999));
  // Taking bytes moves the position on; the window stays.
  SeekPictureFile(PictureFilePosition() + 998);
  ASSERT_EQ(PictureBytesInWindow(bytes), 1u);
  EXPECT_EQ(bytes[0], FileByte(999));
  SeekPictureFile(1000);
  EXPECT_EQ(PictureBytesInWindow(bytes), 0u) << "past the window";
  SeekPictureFile(-1);
  EXPECT_EQ(PictureBytesInWindow(bytes), 0u) << "before the window";
  // A byte read outside places the window there.
  SeekPictureFile(2500);
  EXPECT_EQ(ReadPictureByte(), FileByte(2500));
  ASSERT_EQ(PictureBytesInWindow(bytes), 499u);
  EXPECT_EQ(bytes[0], FileByte(2501));
  EXPECT_EQ(PictureFileStatus(), 0);
}

TEST_F(PictureFileReaderTest, WindowIsMovedBackToEndAtTheFileEnd) {
  OpenFileOf(5000, 1000, false);
  SeekPictureFile(5000 - 769);
  EXPECT_EQ(ReadPictureByte(), FileByte(5000 - 769));
  ExpectBlockAt(5000 - 768, 768);
  EXPECT_EQ(CurrentPictureWindow().start, 4000);
  EXPECT_EQ(CurrentPictureWindow().end, 5000);
  // A file smaller than the window is held whole.
  ClosePictureFile();
  OpenFileOf(300, 1000, false);
  ExpectBlockAt(200, 50);
  EXPECT_EQ(CurrentPictureWindow().start, 0);
  EXPECT_EQ(CurrentPictureWindow().end, 300);
}

TEST_F(PictureFileReaderTest, CentredWindowServesABackwardWalk) {
  OpenFileOf(100000, 8192, true);
  ExpectBlockAt(90000, 320);
  EXPECT_EQ(CurrentPictureWindow().start, 85904);
  EXPECT_EQ(CurrentPictureWindow().end, 94096);
  // While the walk stays in the window the changed file is not read.
  WriteHostFile(scratch.File("pic.dat"), std::string(100000, 'x'));
  int32_t position = 90000 - 320;
  for (; position >= 85904; position -= 320) {
    ExpectBlockAt(position, 320);
    ASSERT_EQ(CurrentPictureWindow().start, 85904) << position;
  }
  // The first read below the window centres a new one on it.
  WriteHostFile(scratch.File("pic.dat"), FileOf(100000));
  ExpectBlockAt(position, 320);
  EXPECT_EQ(CurrentPictureWindow().start, position - 4096);
  EXPECT_EQ(CurrentPictureWindow().end, position + 4096);
  // Near the start the window keeps its length.
  ExpectBlockAt(1000, 320);
  EXPECT_EQ(CurrentPictureWindow().start, 0);
  EXPECT_EQ(CurrentPictureWindow().end, 8192);
}

TEST_F(PictureFileReaderTest, BlocksLargerThanTheWindowAreReadDirectly) {
  struct Case {
    bool centred;
    uint16_t count;
  };
  // In centred mode half the window is the limit.
  const Case cases[] = {{false, 10000}, {true, 5000}};
  for (const Case& c : cases) {
    OpenFileOf(30000, 8192, c.centred);
    ExpectBlockAt(100, c.count);
    EXPECT_FALSE(CurrentPictureWindow().valid);
    EXPECT_EQ(ReadPictureByte(), FileByte(100 + c.count));
    EXPECT_TRUE(CurrentPictureWindow().valid);
    EXPECT_LE(CurrentPictureWindow().start, 100 + c.count);
    ClosePictureFile();
  }
}

TEST_F(PictureFileReaderTest, ShortAndFailedReads) {
  // Not open: status 146 and nothing read.
  uint8_t bytes[20] = {};
  EXPECT_EQ(ReadPictureBlock(bytes, 20), 0);
  EXPECT_EQ(PictureFileStatus(), PictureFileNotOpen);
  EXPECT_EQ(PictureFileStatus(), 0) << "reading the status clears it";
  ReadPictureByte();
  EXPECT_EQ(PictureFileStatus(), PictureFileNotOpen);

  // A read past the end delivers what is there.
  OpenFileOf(100, 1000, false);
  SeekPictureFile(90);
  EXPECT_EQ(ReadPictureBlock(bytes, 20), 10);
  EXPECT_NE(PictureFileStatus(), 0);
  EXPECT_EQ(bytes[9], FileByte(99));
  EXPECT_EQ(PictureFilePosition(), 100);
  // Before the start nothing is delivered.
  SeekPictureFile(-5);
  EXPECT_EQ(ReadPictureBlock(bytes, 10), 0);
  EXPECT_NE(PictureFileStatus(), 0);
  ClosePictureFile();

  // A missing file does not open.
  AssignPictureFile("C:\\missing.pcx");
  OpenPictureFile(1000, false);
  EXPECT_NE(PictureFileStatus(), 0);
  EXPECT_FALSE(PictureFileIsOpen());
  EXPECT_FALSE(OpenPictureForReading("C:\\missing.pcx", 1000, false));
  EXPECT_EQ(PictureFileStatus(), 0);
}

}  // namespace
