#include "player/display/restore_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/screen_image.h"
#include "platform/video/vga_ports.h"
#include "player/base/directories.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "tests/test_support.h"

namespace {

std::string textOutput;
void CollectText(std::string_view bytes) { textOutput.append(bytes); }

struct Piece {
  Rect area;
  int16_t kind;
  int32_t size;
  bool inMemory;
};

// VGA graphics on a headless display, a 32000-byte stream buffer, the
// temporary directory C:\ on a scratch folder, and a screen where every
// plane byte differs from its neighbours.
class RestoreStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().adapter = EmulatedAdapter::Vga;
    StartDosFiles();
    StartMemory(1000000);
    StartTextScreenForTest(true, CollectText, "");
    textOutput.clear();
    ResetPlayer();
    ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
    TempDirectory = "C:\\";
    OpenStreamBuffer(32000);
    PaintPattern();
  }

  void TearDown() override {
    if (store.bottom != nullptr) CloseRestoreStore(store);
    FreeStreamBuffer();
    SetDosFault(DosFault::None);
    LeaveGraphics();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  static void SetRegister(uint16_t indexPort, uint8_t index, uint8_t value) {
    VgaOutPort(indexPort, index);
    VgaOutPort(static_cast<uint16_t>(indexPort + 1), value);
  }

  static void PaintPattern() {
    SetRegister(PortGraphicsIndex, 1, 0x00);  // no set/reset
    SetRegister(PortGraphicsIndex, 3, 0x00);
    SetRegister(PortGraphicsIndex, 5, 0x00);
    SetRegister(PortGraphicsIndex, 8, 0xFF);
    for (int p = 0; p < 4; ++p) {
      SetRegister(PortSequencerIndex, 2, static_cast<uint8_t>(1 << p));
      for (int offset = 0; offset < 480 * 80; ++offset) {
        VgaWriteMemory(static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 7 + p * 31 + offset / 80));
      }
    }
    SetRegister(PortSequencerIndex, 2, 0x0F);
  }

  static std::vector<uint8_t> Screen() {
    std::vector<uint8_t> values;
    ReadPixelValues(640, 480, &values);
    return values;
  }

  // Pixels of r in shown equal those in expected; those outside r are 0.
  static void ExpectOnlyInside(const Rect& r, const std::vector<uint8_t>& expected, const std::vector<uint8_t>& shown) {
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
        uint8_t want = inside ? expected[y * 640 + x] : 0;
        if (shown[y * 640 + x] != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::vector<Piece> Pieces() const {
    std::vector<Piece> pieces;
    for (SavedArea* node = store.bottom; node != store.top; node = node->next) {
      pieces.push_back(Piece{node->area, node->kind, node->size, node->data != nullptr});
    }
    return pieces;
  }

  int64_t FileSize() const { return static_cast<int64_t>(std::filesystem::file_size(scratch.File("restore.tmp"))); }

  ScratchFolder scratch;
  RestoreStoreRecord store;
};

TEST_F(RestoreStoreTest, NarrowAreaIsSavedEightPixelsWider) {
  OpenRestoreStore(200000, "restore.tmp", store);
  std::vector<uint8_t> painted = Screen();
  SaveArea(Rect{100, 100, 103, 120}, store);
  std::vector<Piece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].area, (Rect{100, 100, 111, 120}));
  EXPECT_EQ(pieces[0].size, (12 / 8 + 2) * 4 * 21 + 4);
  ClearDevice();
  RestoreArea(true, store);
  ExpectOnlyInside(Rect{100, 100, 111, 120}, painted, Screen());
  EXPECT_EQ(store.count, 0);
}

TEST_F(RestoreStoreTest, FullScreenIsSavedInThreePiecesAndRestoredAtOnce) {
  OpenRestoreStore(900000, "restore.tmp", store);
  int32_t budget = store.budget;
  std::vector<uint8_t> painted = Screen();
  SaveArea(Rect{0, 0, 639, 479}, store);

  // Rows of (80 + 2) * 4 = 328 bytes; 65500 div 328 = 199 rows a piece.
  std::vector<Piece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 3u);
  const Piece expected[] = {
      {{0, 0, 639, 198}, 1, 328 * 199 + 4, true},
      {{0, 199, 639, 397}, 1, 328 * 199 + 4, true},
      {{0, 398, 639, 479}, 0, 328 * 82 + 4, true},
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pieces[i].area, expected[i].area) << i;
    EXPECT_EQ(pieces[i].kind, expected[i].kind) << i;
    EXPECT_EQ(pieces[i].size, expected[i].size) << i;
    EXPECT_TRUE(pieces[i].inMemory) << i;
  }
  EXPECT_EQ(store.count, 3);
  EXPECT_EQ(store.fileBytes, 0);
  EXPECT_EQ(store.budget, budget - (2 * 65276 + 26900));

  ClearDevice();
  RestoreArea(true, store);
  EXPECT_EQ(Screen(), painted);
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(store.budget, budget);
  EXPECT_EQ(store.top, store.bottom);
}

TEST_F(RestoreStoreTest, ShortBudgetSendsTheRestAndTheNextSavesToTheFile) {
  OpenRestoreStore(200000, "restore.tmp", store);
  store.budget = 15000;
  std::vector<uint8_t> painted = Screen();
  const Rect big{0, 0, 159, 226};   // rows of 88 bytes, 19980 bytes in all
  const Rect small{200, 200, 219, 219};  // 324 bytes
  SaveArea(big, store);
  // Limit 15000 - 10000 = 5000: 56 rows in memory, the other 171 in the file.
  std::vector<Piece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].area, (Rect{0, 0, 159, 55}));
  EXPECT_EQ(pieces[0].kind, 1);
  EXPECT_TRUE(pieces[0].inMemory);
  EXPECT_EQ(pieces[1].area, (Rect{0, 56, 159, 226}));
  EXPECT_EQ(pieces[1].kind, 0);
  EXPECT_FALSE(pieces[1].inMemory);
  EXPECT_EQ(store.fileBytes, 88 * 171 + 4);
  EXPECT_EQ(FileSize(), 88 * 171 + 4);
  EXPECT_EQ(store.budget, 15000 - (88 * 56 + 4));

  SaveArea(small, store);
  EXPECT_FALSE(Pieces().back().inMemory);
  EXPECT_EQ(store.fileBytes, 88 * 171 + 4 + 324);
  EXPECT_EQ(FileSize(), 88 * 171 + 4 + 324);

  // The effects shrink the stream buffer; the pieces in the file still come back.
  SetTransferBufferSize(500);
  ClearDevice();
  RestoreArea(true, store);
  ExpectOnlyInside(small, painted, Screen());
  EXPECT_EQ(FileSize(), 88 * 171 + 4);
  ClearDevice();
  RestoreArea(true, store);
  ExpectOnlyInside(big, painted, Screen());
  EXPECT_EQ(store.fileBytes, 0);
  EXPECT_EQ(FileSize(), 0);
  EXPECT_EQ(store.budget, 15000);
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(PendingIoError(), 0);
}

TEST_F(RestoreStoreTest, APieceThatTakesAllRowsUnderTheMarkEndsItsSave) {
  OpenRestoreStore(200000, "restore.tmp", store);
  // 16 wide, 10 high: rows of 16 bytes, 164 bytes; a limit of 162 bytes still
  // holds all 10 rows, and the mark sends the next save to the file.
  store.budget = 10000 + 162;
  std::vector<uint8_t> painted = Screen();
  const Rect first{0, 0, 15, 9};
  SaveArea(first, store);
  ASSERT_EQ(Pieces().size(), 1u);
  EXPECT_EQ(Pieces()[0].kind, 0);
  EXPECT_TRUE(Pieces()[0].inMemory);
  EXPECT_EQ(store.fileBytes, 1);

  SaveArea(Rect{100, 100, 119, 119}, store);
  EXPECT_FALSE(Pieces().back().inMemory);
  RestoreArea(false, store);
  EXPECT_EQ(store.count, 1);  // the first save is still there
  EXPECT_EQ(store.fileBytes, 0);

  ClearDevice();
  RestoreArea(true, store);
  ExpectOnlyInside(first, painted, Screen());
  EXPECT_EQ(store.count, 0);

  // Restored while only the mark is set: the piece comes from memory.
  store.budget = 10000 + 162;
  SaveArea(first, store);
  ASSERT_EQ(store.fileBytes, 1);
  PaintPattern();
  ClearDevice();
  RestoreArea(true, store);
  ExpectOnlyInside(first, painted, Screen());
  EXPECT_EQ(store.count, 0);
}

// A row wider than the staging buffer cannot go to the file: that save is
// kept as an empty one, so each restore still pops exactly one save and the
// window over it works without its saved background.
TEST_F(RestoreStoreTest, ASaveWhoseRowsDoNotFitTheStagingBufferIsKeptEmpty) {
  SetTransferBufferSize(200);  // the staging buffer takes the stream buffer's size
  OpenRestoreStore(200000, "restore.tmp", store);
  ASSERT_EQ(store.stagingSize, 200);
  store.budget = 10000;  // nothing in memory: every piece goes to the file
  std::vector<uint8_t> painted = Screen();
  const Rect small{200, 200, 219, 219};  // rows of 16 bytes: pieces of 12 rows
  const Rect wide{0, 300, 639, 309};     // rows of 328 bytes
  SaveArea(small, store);
  int16_t afterSmall = store.count;
  int32_t fileAfterSmall = store.fileBytes;
  SaveArea(wide, store);
  EXPECT_EQ(store.count, afterSmall + 1);
  EXPECT_EQ(Pieces().back().size, 0);
  EXPECT_EQ(Pieces().back().kind, 0);
  EXPECT_EQ(store.fileBytes, fileAfterSmall);
  SaveArea(small, store);

  RestoreArea(false, store);
  EXPECT_EQ(store.count, afterSmall + 1);  // the wide save is still there
  ClearDevice();
  RestoreArea(true, store);                // the wide one: nothing to draw
  EXPECT_EQ(store.count, afterSmall);
  ExpectOnlyInside(Rect{0, 0, -1, -1}, painted, Screen());
  RestoreArea(true, store);
  ExpectOnlyInside(small, painted, Screen());
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(store.fileBytes, 0);
  EXPECT_EQ(PendingIoError(), 0);
}

TEST_F(RestoreStoreTest, EachRestoreBeyondTheSavesRingsTheBell) {
  OpenRestoreStore(200000, "restore.tmp", store);
  RestoreArea(true, store);
  RestoreArea(false, store);
  EXPECT_EQ(textOutput, "\a\a");
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(store.top, store.bottom);

  SaveArea(Rect{0, 0, 99, 99}, store);
  RestoreArea(true, store);
  EXPECT_EQ(textOutput, "\a\a");
  RestoreArea(true, store);
  EXPECT_EQ(textOutput, "\a\a\a");
}

TEST_F(RestoreStoreTest, CloseDropsEverySaveWithoutDrawingAndDeletesTheFile) {
  uint32_t freeBefore = FreeMemory();
  OpenRestoreStore(200000, "restore.tmp", store);
  ASSERT_TRUE(HostFileExists(scratch.File("restore.tmp")));
  SaveArea(Rect{0, 0, 639, 479}, store);
  SaveArea(Rect{10, 10, 100, 100}, store);
  store.budget = 0;
  SaveArea(Rect{200, 200, 300, 300}, store);  // into the file
  EXPECT_GT(store.fileBytes, 0);
  ClearDevice();
  CloseRestoreStore(store);
  std::vector<uint8_t> blank(640 * 480, 0);
  EXPECT_EQ(Screen(), blank);
  EXPECT_FALSE(HostFileExists(scratch.File("restore.tmp")));
  EXPECT_EQ(FreeMemory(), freeBefore);
  EXPECT_EQ(store.bottom, nullptr);
}

TEST_F(RestoreStoreTest, FailedFileWritesKeepTheBookkeepingAndDrawNoGarbage) {
  OpenRestoreStore(200000, "restore.tmp", store);
  store.budget = 0;
  SetDosFault(DosFault::WriteFails);
  SaveArea(Rect{0, 0, 99, 99}, store);
  EXPECT_NE(PendingIoError(), 0);
  EXPECT_EQ(store.fileBytes, (100 / 8 + 2) * 4 * 100 + 4);
  SetDosFault(DosFault::None);
  ClearDevice();
  RestoreArea(true, store);
  EXPECT_EQ(store.fileBytes, 0);
  EXPECT_EQ(store.count, 0);
  std::vector<uint8_t> blank(640 * 480, 0);
  EXPECT_EQ(Screen(), blank);
  TakeIoError();
}

TEST_F(RestoreStoreTest, ALinkInPlaceOfTheFileIsNeverFollowed) {
  WriteHostFile(scratch.File("target"), "precious");
  std::filesystem::create_symlink(scratch.File("target"), scratch.File("restore.tmp"));
  OpenRestoreStore(200000, "restore.tmp", store);
  EXPECT_NE(TakeIoError(), 0);
  store.budget = 0;
  SaveArea(Rect{0, 0, 99, 99}, store);  // a piece for the file
  EXPECT_NE(TakeIoError(), 0);
  RestoreArea(true, store);
  TakeIoError();
  CloseRestoreStore(store);
  TakeIoError();
  EXPECT_EQ(ReadHostFile(scratch.File("target")), "precious");
}

std::string fatalReport;

// Runs at the exit, before the graphics library's own exit step: what the
// program left behind at that moment.
void ReportAtExit() {
  std::FILE* file = std::fopen(fatalReport.c_str(), "w");
  std::fprintf(file, "graphics=%d attribute=%d\n", InGraphicsMode() ? 1 : 0, TextScreenCell(1, 2) >> 8);
  for (int row = 1; row <= 3; ++row) std::fprintf(file, "%s|\n", TextScreenRow(row).c_str());
  std::fclose(file);
}

TEST_F(RestoreStoreTest, TooLittleMemoryEndsTheProgramAfterLeavingGraphics) {
  GTEST_FLAG_SET(death_test_style, "fast");
  fatalReport = scratch.File("report.txt");
  EXPECT_EXIT(
      {
        AtDosExit(ReportAtExit);
        AllocateMemory(LargestFreeBlock() - 3000);
        OpenRestoreStore(200000, "restore.tmp", store);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadHostFile(fatalReport),
            "graphics=0 attribute=7\n"
            "|\n"
            "Nedostatek mista v pameti pro Obnovu, konec programu.|\n"
            "|\n");
}

}  // namespace
