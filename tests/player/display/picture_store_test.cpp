/*
 * Checks a byte store that keeps positions below its capacity in memory blocks of 64000 bytes and
 * passes the rest on to a DOS file. The tests open it on a scratch folder standing in for drive
 * C:, seek, write or read in chunks, end the access, and compare blocks, file and position with a
 * pattern computed from the store position. I/O errors are shared global state that stays pending
 * until taken, so the tests clear it between steps. Later tests cover the blank picture written
 * through the stream buffer, and how that buffer shrinks when memory is short.
 */
#include "player/display/picture_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/text_screen.h"
#include "player/base/directories.h"
#include "player/core/player_reset.h"
#include "player/input/mouse.h"
#include "tests/test_support.h"

namespace {

// Store byte i of a test picture: varies within and across rows, so a byte
// put at a wrong place shows.
uint8_t PatternByte(int32_t i) { return static_cast<uint8_t>(i * 7 + i / 251); }

// The bytes expected at store positions from onwards. The pattern does not repeat every 256 bytes:
// position 0 gives 0, but position 256 gives 1792 + 1, which is 1 in a byte.
std::vector<uint8_t> Pattern(int32_t from, int32_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) bytes[static_cast<size_t>(k)] = PatternByte(from + k);
  return bytes;
}

// The store on "picture.tmp" in a scratch folder that is drive C: and the
// temporary directory.
class PictureStoreTest : public ::testing::Test {
 protected:
  // The drive map must be in place before the DOS files start. The stream buffer record is blanked
  // because the new arena no longer holds a buffer that an earlier test left open.
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(600000);
    StreamBuffer = StreamBufferRecord();
    ResetPlayer();
    TempDirectory = "C:\\";
    TempDrive = 3;
    SetDosFault(DosFault::None);
    TakeIoError();
  }

  // Clears the fault and the pending error, both global, and moves drive C: off the scratch folder
  // before that folder is destroyed with the fixture.
  void TearDown() override {
    SetDosFault(DosFault::None);
    TakeIoError();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // An assertion failing here leaves this helper but not the calling test. An error still pending
  // would keep later writes from the file, hence the check.
  void Open(int32_t capacity) {
    OpenPictureStore("C:\\picture.tmp", capacity);
    RewritePictureStore();
    ASSERT_EQ(TakeIoError(), 0);
  }

  // Writes bytes [from, from + count) of the pattern in chunks.
  void WritePattern(int32_t from, int32_t count, int32_t chunk) {
    // One seek is enough: each write moves the position on by the bytes it was given.
    SeekPictureStore(from);
    for (int32_t at = from; at < from + count; at += chunk) {
      // The last chunk may be shorter: 25600 bytes in chunks of 32000 make one write of 25600.
      int32_t n = std::min(chunk, from + count - at);
      std::vector<uint8_t> bytes = Pattern(at, n);
      // Lengths are 16 bits, so a chunk must stay below 65536 bytes.
      WritePictureStore(bytes.data(), static_cast<uint16_t>(n));
    }
    EndPictureStoreAccess();
  }

  // Mirrors WritePattern: one seek, then consecutive reads, with the same 16-bit limit on the
  // chunk.
  std::vector<uint8_t> Read(int32_t from, int32_t count, int32_t chunk) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    SeekPictureStore(from);
    for (int32_t at = 0; at < count; at += chunk) {
      ReadPictureStore(bytes.data() + at, static_cast<uint16_t>(std::min(chunk, count - at)));
    }
    EndPictureStoreAccess();
    return bytes;
  }

  // Reads the host file directly, so a check of the overflow bytes does not depend on the store's
  // own reading.
  std::string FileBytes() const { return ReadHostFile(scratch.File("picture.tmp")); }

  ScratchFolder scratch;
};

// The block count is the capacity divided by 64000, rounded up: 100000 gives 64000 + 36000, and
// the reduced 142000 gives 64000 + 64000 + 14000.
TEST_F(PictureStoreTest, CapacityMakesBlocksOf64000Bytes) {
  struct Case {
    uint32_t arena;
    int32_t requested;
    int32_t capacity;
    uint8_t blocks;
  };
  const Case cases[] = {
      {600000, 156000, 156000, 3},  // 64000, 64000, 28000
      {600000, 128000, 128000, 2},  // two full blocks
      {600000, 64000, 64000, 1},
      {600000, 100000, 100000, 2},
      {150000, 156000, 142000, 3},  // less free than asked: the free block less 8000
  };
  for (const Case& c : cases) {
    StartMemory(c.arena);
    ResetPlayer();
    // Measured after the arena and the player are set up, so the difference below is the store's
    // blocks alone.
    uint32_t freeBefore = FreeMemory();
    OpenPictureStore("C:\\picture.tmp", c.requested);
    EXPECT_EQ(PictureStore.capacity, c.capacity) << c.requested;
    EXPECT_EQ(PictureStore.blockCount, c.blocks) << c.requested;
    EXPECT_EQ(freeBefore - FreeMemory(), static_cast<uint32_t>(c.capacity)) << c.requested;
    DisposePictureStore();
    TakeIoError();
    EXPECT_EQ(FreeMemory(), freeBefore) << "blocks given back";
  }
}

// Blocks count from 1: position 63840 is in block 1 with 64000 - 63840 = 160 bytes of room. The
// room of the last block ends at the capacity, so 155999 of 156000 leaves one byte.
TEST_F(PictureStoreTest, CursorFollowsThePosition) {
  struct Case {
    int32_t capacity, position;
    uint8_t block;
    uint16_t offset, room;
    bool next;
  };
  const Case cases[] = {
      {156000, 0, 1, 0, 64000, true},
      {156000, 63840, 1, 63840, 160, true},
      {156000, 64000, 2, 0, 64000, true},
      {156000, 128000, 3, 0, 28000, false},
      {156000, 155999, 3, 27999, 1, false},
      {156000, 156000, 3, 28000, 0, false},  // at the capacity: memory with no room
      {128000, 127999, 2, 63999, 1, false},
      {128000, 128000, 3, 0, 0, false},      // names a block that does not exist
  };
  for (const Case& c : cases) {
    Open(c.capacity);
    SeekPictureStore(c.position);
    EXPECT_EQ(PictureStore.currentBlock, c.block) << c.capacity << " " << c.position;
    EXPECT_EQ(PictureStore.offsetInBlock, c.offset) << c.capacity << " " << c.position;
    EXPECT_EQ(PictureStore.roomInBlock, c.room) << c.capacity << " " << c.position;
    EXPECT_EQ(PictureStore.nextBlockInMemory, c.next) << c.capacity << " " << c.position;
  }
  // Still the 128000-byte store of the last case. At the capacity the cursor names a memory block
  // without room; one byte further it names the file.
  SeekPictureStore(128001);
  EXPECT_EQ(PictureStore.currentBlock, FileBlock);
  EXPECT_FALSE(PictureStore.nextBlockInMemory);
}

// The 320 bytes from 63840 end at 64160, so 160 go to each side of the boundary at 64000. The
// blocks array counts from 0, unlike currentBlock.
TEST_F(PictureStoreTest, WriteAcrossABlockBoundarySplitsIt) {
  Open(156000);
  WritePattern(63840, 320, 320);
  EXPECT_EQ(std::vector<uint8_t>(PictureStore.blocks[0] + 63840, PictureStore.blocks[0] + 64000), Pattern(63840, 160));
  EXPECT_EQ(std::vector<uint8_t>(PictureStore.blocks[1], PictureStore.blocks[1] + 160), Pattern(64000, 160));
  EXPECT_EQ(PictureStorePosition(), 64160);
  // The size is the end of the furthest write, although the bytes before 63840 were not written.
  EXPECT_EQ(PictureStoreSize(), 64160);
}

TEST_F(PictureStoreTest, PictureWithinTheCapacityNeverTouchesTheFile) {
  Open(156000);
  // Open has created the file. With its name removed, a later creation would show in the last
  // check.
  ASSERT_EQ(unlink(scratch.File("picture.tmp").c_str()), 0);
  WritePattern(0, 153600, 32000);
  EXPECT_EQ(Read(0, 153600, 32000), Pattern(0, 153600));
  EXPECT_EQ(PictureStoreSize(), 153600);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(HostFileExists(scratch.File("picture.tmp")));
}

// Capacity 100000 makes blocks of 64000 and 36000 bytes, and store position p beyond it lies at
// file byte p - 100000.
TEST_F(PictureStoreTest, BytesBeyondTheCapacityGoToTheFileInOrder) {
  Open(100000);
  WritePattern(0, 96000, 32000);
  EXPECT_EQ(FileBytes().size(), 0u);
  // The chunk at 96000: 4000 bytes to the end of block 2, 28000 to file bytes 0..27999.
  WritePattern(96000, 32000, 32000);
  // Position 96000 is offset 96000 - 64000 = 32000 in the second block.
  EXPECT_EQ(std::vector<uint8_t>(PictureStore.blocks[1] + 32000, PictureStore.blocks[1] + 36000), Pattern(96000, 4000));
  std::string file = FileBytes();
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), Pattern(100000, 28000));
  // The last chunk, 25600 bytes at 128000, goes to file bytes 28000..53599.
  WritePattern(128000, 25600, 32000);
  file = FileBytes();
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), Pattern(100000, 53600));
  EXPECT_EQ(PictureStoreSize(), 153600);
  EXPECT_EQ(TakeIoError(), 0);

  // Read back in chunks and row by row.
  EXPECT_EQ(Read(0, 153600, 32000), Pattern(0, 153600));
  // Row 312 covers positions 99840 to 100159, so one of these row reads takes its first 160 bytes
  // from memory and the rest from the file.
  EXPECT_EQ(Read(0, 153600, 320), Pattern(0, 153600));
  EXPECT_EQ(Read(99990, 20, 20), Pattern(99990, 20));
  EXPECT_EQ(TakeIoError(), 0);
}

// The two capacities reach the file differently: at 100000 the cursor is at the end of block 2, at
// 128000 it names a block 3 that was not allocated. Either way the read must skip memory and begin
// with the first file byte.
TEST_F(PictureStoreTest, ReadingAtTheCapacityStartsAtFileByteZero) {
  for (int32_t capacity : {100000, 128000}) {
    Open(capacity);
    WritePattern(0, 153600, 32000);
    SeekPictureStore(capacity);
    EXPECT_EQ(PictureStore.roomInBlock, 0);
    std::vector<uint8_t> bytes(64);
    ReadPictureStore(bytes.data(), 64);
    EXPECT_EQ(bytes, Pattern(capacity, 64)) << capacity;
    // The first 50 bytes come from memory, the other 50 from file bytes 0 to 49.
    EXPECT_EQ(Read(capacity - 50, 100, 100), Pattern(capacity - 50, 100)) << capacity;
    EXPECT_EQ(TakeIoError(), 0);
  }
}

// Of the 3000 bytes, 2000 are in the file. Failing to create it anew leaves an error, yet size and
// position must return to 0, or the next picture would start behind the old one.
TEST_F(PictureStoreTest, RewriteEmptiesTheStoreEvenWhenTheFileCannotBeCreated) {
  Open(1000);
  WritePattern(0, 3000, 1000);
  EXPECT_EQ(PictureStoreSize(), 3000);
  SetDosFault(DosFault::CreateFails);
  RewritePictureStore();
  EXPECT_NE(TakeIoError(), 0);
  EXPECT_EQ(PictureStoreSize(), 0);
  EXPECT_EQ(PictureStorePosition(), 0);
}

// The first 1000 bytes fit in memory and the other 2000 fail. Position and size advance as if they
// had been written, so later pieces keep their places.
TEST_F(PictureStoreTest, FailedFileWritesLeaveAPendingErrorAndTheStoreMovesOn) {
  Open(1000);
  SetDosFault(DosFault::WriteFails);
  WritePattern(0, 3000, 3000);
  EXPECT_EQ(PictureStorePosition(), 3000);
  EXPECT_EQ(PictureStoreSize(), 3000);
  // PendingIoError looks at the error without clearing it; TakeIoError below returns it and clears
  // it.
  EXPECT_NE(PendingIoError(), 0);
  EXPECT_EQ(std::vector<uint8_t>(PictureStore.blocks[0], PictureStore.blocks[0] + 1000), Pattern(0, 1000));

  // While the error is pending nothing reaches the file.
  SetDosFault(DosFault::None);
  WritePattern(1000, 500, 500);
  EXPECT_EQ(FileBytes().size(), 0u);
  EXPECT_NE(TakeIoError(), 0);
  EXPECT_EQ(PendingIoError(), 0);

  // Once taken, the file works again.
  WritePattern(1000, 500, 500);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(Read(1000, 500, 500), Pattern(1000, 500));
  // Reading past the file's end is an error too.
  Read(1400, 200, 200);
  // The file holds 500 bytes, for positions 1000 to 1499. Reading 1400 to 1599 asks for file bytes
  // 400 to 599, of which 100 exist.
  EXPECT_EQ(TakeIoError(), DosReadPastEnd);
}

// Uses OpenPictureStore directly because Open insists on no error, and here creating the file must
// fail. The write then has 1000 bytes for the file, which must not reach the link's target.
TEST_F(PictureStoreTest, ALinkNamedPictureTmpIsNeverFollowed) {
  WriteHostFile(scratch.File("target"), "keep me");
  ASSERT_EQ(symlink(scratch.File("target").c_str(), scratch.File("picture.tmp").c_str()), 0);
  OpenPictureStore("C:\\picture.tmp", 1000);
  RewritePictureStore();
  EXPECT_NE(TakeIoError(), 0);
  WritePattern(0, 2000, 2000);
  EXPECT_NE(TakeIoError(), 0);
  EXPECT_EQ(ReadHostFile(scratch.File("target")), "keep me");
}

TEST_F(PictureStoreTest, DisposeDeletesTheFileAndFreesTheBlocks) {
  // Taken before Open, since Open allocates the blocks that disposing must return.
  uint32_t freeBefore = FreeMemory();
  Open(100000);
  WritePattern(0, 153600, 32000);
  ASSERT_TRUE(HostFileExists(scratch.File("picture.tmp")));
  DisposePictureStore();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(HostFileExists(scratch.File("picture.tmp")));
  EXPECT_FALSE(PictureStore.open);
  EXPECT_EQ(PictureStoreSize(), 0);
  EXPECT_EQ(FreeMemory(), freeBefore);
}

// A row is four plane sections, each filled with 255 or 0 by one bit of the colour: 9 is binary
// 1001, so planes 0 and 3 are set. Sections round up to whole bytes: width 100 gives 13, a row of
// 52, and 9 rows fit a 500-byte buffer.
TEST_F(PictureStoreTest, BlankPictureFillsThePlanesOfItsColour) {
  struct Case {
    uint8_t colour;
    int16_t width, height;
    uint16_t bufferSize;
    int32_t capacity;
  };
  const Case cases[] = {
      {9, 640, 480, 32000, 156000},  // chunks of 100 rows
      {9, 640, 480, 4000, 156000},   // chunks of 12 rows
      {0, 640, 480, 32000, 156000},
      {15, 640, 350, 32000, 100000},  // partly in the file
      {6, 100, 50, 500, 156000},      // 13-byte plane sections
  };
  for (const Case& c : cases) {
    StartMemory(600000);
    ResetPlayer();
    OpenStreamBuffer(c.bufferSize);
    // The origin starts at 5, 7 so that its reset to 0, 0 can be seen.
    StreamBuffer.geometry = {c.width, c.height, 5, 7, 15, 4};
    Open(c.capacity);
    uint16_t shape = MouseState.cursorShape.identifier;
    EXPECT_EQ(FillBlankPicture(c.colour), 0) << int(c.colour);
    EXPECT_EQ(MouseState.cursorShape.identifier, shape);
    EXPECT_EQ(StreamBuffer.geometry.originX, 0);
    EXPECT_EQ(StreamBuffer.geometry.originY, 0);
    int32_t planeBytes = (c.width + 7) / 8;
    int32_t rowBytes = 4 * planeBytes;
    ASSERT_EQ(PictureStoreSize(), rowBytes * c.height) << int(c.colour);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int plane = 0; plane < 4; ++plane) {
      std::fill_n(row.begin() + plane * planeBytes, planeBytes, (c.colour >> plane & 1) ? 255 : 0);
    }
    std::vector<uint8_t> stored = Read(0, rowBytes * c.height, rowBytes * 10);
    for (int y = 0; y < c.height; ++y) {
      ASSERT_TRUE(std::equal(row.begin(), row.end(), stored.begin() + y * rowBytes))
          << "colour " << int(c.colour) << " row " << y;
    }
    FreeStreamBuffer();
  }
}

// The picture's 153600 bytes would fit in memory, but a full disk still refuses it with -1. The
// 1000 bytes stored earlier are gone too.
TEST_F(PictureStoreTest, BlankPictureNeedsRoomOnTheTemporaryDrive) {
  OpenStreamBuffer(32000);
  StreamBuffer.geometry = {640, 480, 0, 0, 15, 4};
  Open(156000);
  WritePattern(0, 1000, 1000);
  SetDosFault(DosFault::DiskFull);
  EXPECT_EQ(FillBlankPicture(0), -1);
  EXPECT_EQ(PictureStoreSize(), 0);
}

// With capacity 100000 the last 53600 bytes go to the file, so the write fault is met. The error
// is handed back as the result and is no longer pending.
TEST_F(PictureStoreTest, BlankPictureReturnsTheFileError) {
  OpenStreamBuffer(32000);
  StreamBuffer.geometry = {640, 480, 0, 0, 15, 4};
  Open(100000);
  SetDosFault(DosFault::WriteFails);
  EXPECT_EQ(FillBlankPicture(0), DosWriteFailed);
  EXPECT_EQ(PendingIoError(), 0);
}

// When the wanted size does not fit, three quarters of the free memory is used. Freeing the old
// 8000 bytes first matters: 20000 gives 15000, whereas the 12000 left beside the old buffer would
// give 9000.
TEST_F(PictureStoreTest, TransferBufferTakesThreeQuartersWhenShort) {
  struct Case {
    uint32_t arena;
    uint16_t first, wanted, expected;
  };
  const Case cases[] = {
      {20000, 8000, 32000, 15000},  // 20000 free once the old buffer is given back
      {600000, 32000, 500, 500},
      {600000, 500, 32000, 32000},
  };
  for (const Case& c : cases) {
    StartMemory(c.arena);
    StreamBuffer = StreamBufferRecord();
    OpenStreamBuffer(c.first);
    SetTransferBufferSize(c.wanted);
    EXPECT_EQ(StreamBuffer.size, c.expected) << c.arena << " " << c.wanted;
    EXPECT_NE(StreamBuffer.buffer, nullptr);
    FreeStreamBuffer();
    EXPECT_EQ(LargestFreeBlock(), c.arena);
  }
}

// Opening falls back to a fixed 4000 bytes, not to three quarters of the free memory as resizing
// does.
TEST_F(PictureStoreTest, StreamBufferFallsBackTo4000Bytes) {
  StartMemory(10000);
  OpenStreamBuffer(32000);
  EXPECT_EQ(StreamBuffer.size, 4000);
  EXPECT_NE(StreamBuffer.buffer, nullptr);
}

// The text screen's output of the death test's child, kept in a file.
std::string textOutputFile;

// Opens and closes the file on each call, so the bytes are on disk whenever the child process
// exits.
void AppendToOutputFile(std::string_view bytes) {
  std::FILE* file = std::fopen(textOutputFile.c_str(), "ab");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The death test runs its block in a child process whose memory the parent cannot see, so the
// message comes back through the file. An arena as small as the 4000-byte fallback is not enough.
TEST_F(PictureStoreTest, StreamBufferWithoutMemoryEndsTheProgram) {
  textOutputFile = scratch.File("out.txt");
  EXPECT_EXIT(
      {
        StartTextScreenForTest(false, AppendToOutputFile, "");
        StartMemory(4000);
        OpenStreamBuffer(32000);
      },
      ::testing::ExitedWithCode(1), "");
  std::string output;
  // Carriage returns are dropped so that the comparison sees plain line feeds.
  for (char c : ReadHostFile(textOutputFile)) {
    if (c != '\r') output += c;
  }
  EXPECT_EQ(output, "\nNedostatek mista v pameti pro Stream, konec programu.\n");
}

}  // namespace
