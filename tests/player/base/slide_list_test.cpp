/*
 * Exercises the doubly linked slide list and the loader that fills it from a file of 89-byte
 * records. RecordBytes and Records build the file contents, Load writes them to the scratch drive
 * and opens them by DOS name, and CheckedLength walks the result and compares it with the list
 * view. The list ends in a blank node that is not in the file, so a loaded list is one longer than
 * its records, and a failed load leaves just that node.
 */
#include "player/base/slide_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/core/player_reset.h"
#include "player/ui/slide_list_view.h"
#include "tests/test_support.h"

namespace {

// Lays out one record: name length at 0, name from 1, mark at 13, draw effect at 14, time at 16,
// erase effect at 17, directory length at 19 and its text from 20. The 16-bit values go low byte
// first, so 300 becomes 2C 01. A name may have at most 12 characters, or the mark overwrites it; a
// directory over 69 would make the record longer than 89 bytes.
std::string RecordBytes(const std::string& name, uint8_t marked, uint16_t draw, uint8_t time, uint16_t erase,
                        const std::string& directory) {
  std::string bytes(89, '\xEE');  // bytes beyond a string's length mean nothing
  bytes[0] = static_cast<char>(name.size());
  bytes.replace(1, name.size(), name);
  bytes[13] = static_cast<char>(marked);
  bytes[14] = static_cast<char>(draw & 0xFF);
  bytes[15] = static_cast<char>(draw >> 8);
  bytes[16] = static_cast<char>(time);
  bytes[17] = static_cast<char>(erase & 0xFF);
  bytes[18] = static_cast<char>(erase >> 8);
  bytes[19] = static_cast<char>(directory.size());
  bytes.replace(20, directory.size(), directory);
  return bytes;
}

// The draw effect carries the record's position, counted from 1, so a test can prove the order by
// a second field besides the name.
std::string Records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += RecordBytes("P" + std::to_string(i) + ".PCX", 1, static_cast<uint16_t>(i), 3, 5, "C:\\PICS\\");
  }
  return bytes;
}

class SlideListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    DosChangeDirectory("C:\\");
    StartMemory(500000);
    ResetPlayer();
    CreateSlideListView();
  }

  void TearDown() override {
    DisposeSlideListView();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // Returns the loader's result, 0 for success. The host file is in lower case and opened in upper
  // case, so this relies on the DOS layer ignoring case.
  uint16_t Load(const std::string& bytes) {
    WriteHostFile(scratch.File("show.mrq"), bytes);
    return LoadPresentation("C:\\SHOW.MRQ");
  }

  // Walks the list both ways and checks its links and its blank tail.
  int CheckedLength() {
    int forward = 0;
    SlideNode* last = nullptr;
    for (SlideNode* node = FirstSlide; node != nullptr; node = node->next) {
      EXPECT_EQ(node->previous, last);
      last = node;
      ++forward;
    }
    EXPECT_EQ(last, TailSlide);
    EXPECT_EQ(TailSlide->record.nameLength, 0);
    EXPECT_EQ(TailSlide->record.marked, 0);
    // The plus passes a temporary: EXPECT_EQ binds references, which a 16-bit field at an odd
    // offset, like the erase effect at 17, cannot give.
    EXPECT_EQ(+TailSlide->record.drawEffect, 1);
    EXPECT_EQ(+TailSlide->record.eraseEffect, 1);
    EXPECT_EQ(forward, SlideCount());
    // ShowList brings the view up to date with the list; the visible rows and scroll maximum
    // checked by the loading test also rely on this call.
    TheSlideListView->ShowList();
    EXPECT_EQ(TheSlideListView->count, SlideCount());
    EXPECT_EQ(TheSlideListView->currentNode, FirstSlide);
    return forward;
  }

  ScratchFolder scratch;
};

// Inserting and removing nodes keeps the links and the count, and the blank
// last node cannot be removed.
TEST_F(SlideListTest, InsertAndRemoveKeepTheCount) {
  ClearSlideList();
  // Taken with only the blank node in the list, so the same figure at the end proves that all
  // three inserted nodes were given back.
  uint32_t freeBefore = FreeMemory();
  SlideNode* tail = TailSlide;
  SlideNode* first = InsertSlideBefore(tail);
  ASSERT_NE(first, nullptr);
  SlideNode* second = InsertSlideBefore(tail);
  SlideNode* zeroth = InsertSlideBefore(first);
  EXPECT_EQ(SlideCount(), 4);
  EXPECT_EQ(FirstSlide, zeroth);
  EXPECT_EQ(zeroth->next, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, tail);
  EXPECT_EQ(tail->previous, second);
  // Removing the blank node is refused with a null result; removing another node returns the one
  // after it.
  EXPECT_EQ(RemoveSlide(tail), nullptr);
  EXPECT_EQ(RemoveSlide(zeroth), first);
  EXPECT_EQ(FirstSlide, first);
  EXPECT_EQ(first->previous, nullptr);
  EXPECT_EQ(RemoveSlide(second), tail);
  EXPECT_EQ(first->next, tail);
  EXPECT_EQ(SlideCount(), 2);
  RemoveSlide(first);
  EXPECT_EQ(FirstSlide, tail);
  EXPECT_EQ(SlideCount(), 1);
  EXPECT_EQ(FreeMemory(), freeBefore);
}

TEST_F(SlideListTest, LoadsRecordsInFileOrder) {
  struct Case {
    int records;
    int count;
    int visibleRows;
    int scrollMaximum;
  };
  // The blank node counts as a row: 25 records make 26 nodes, of which 20 rows are visible, and
  // the scroll maximum is the count less one, 25.
  for (const Case& c : {Case{0, 1, 1, 0}, Case{2, 3, 3, 2}, Case{25, 26, 20, 25}}) {
    ASSERT_EQ(Load(Records(c.records)), 0) << c.records;
    EXPECT_EQ(CheckedLength(), c.count);
    EXPECT_EQ(TheSlideListView->visibleRows, c.visibleRows);
    EXPECT_EQ(TheSlideListView->scrollBar->Maximum(), c.scrollMaximum);
    int position = 1;
    for (SlideNode* node = FirstSlide; node != TailSlide; node = node->next, ++position) {
      EXPECT_EQ(SlideName(node->record), "P" + std::to_string(position) + ".PCX");
      EXPECT_EQ(+node->record.drawEffect, position);
    }
  }
}

TEST_F(SlideListTest, KeepsEveryRecordByteForByte) {
  std::string record = RecordBytes("ODD.GIF", 0, 99, 255, 13, "D:\\X\\");
  std::string other = RecordBytes("NULL.BMP", 7, 0, 0, 0, "");
  ASSERT_EQ(Load(record + other), 0);
  ASSERT_EQ(CheckedLength(), 3);
  // Compares the raw bytes, so the EEh filler must survive as well, and values such as a mark of 7
  // or an effect of 0 must not be tidied up.
  EXPECT_EQ(std::memcmp(&FirstSlide->record, record.data(), 89), 0);
  EXPECT_EQ(std::memcmp(&FirstSlide->next->record, other.data(), 89), 0);
  EXPECT_EQ(SlideDirectory(FirstSlide->record), "D:\\X\\");
}

TEST_F(SlideListTest, RejectsWhatIsNotAPresentation) {
  ASSERT_EQ(Load(Records(3)), 0);
  // One byte more than a whole record is refused, and the three slides loaded before are gone too.
  EXPECT_EQ(Load(Records(1) + "x"), 102);  // 90 bytes
  EXPECT_EQ(CheckedLength(), 1);
  EXPECT_EQ(LoadPresentation(""), 102);
  EXPECT_EQ(LoadPresentation("C:\\MISSING.MRQ"), 102);
  EXPECT_EQ(CheckedLength(), 1);
}

TEST_F(SlideListTest, NameIsCutTo70Characters) {
  std::string name70 = "C:\\" + std::string(63, 'A') + ".MRQ";  // 70 characters
  ASSERT_EQ(name70.size(), 70u);
  WriteHostFile(scratch.File(name70.substr(3)), Records(1));
  // The file exists only under the 70-character name, so the load succeeds only if the five X's
  // are dropped.
  EXPECT_EQ(LoadPresentation(name70 + "XXXXX"), 0);
  EXPECT_EQ(CheckedLength(), 2);
}

TEST_F(SlideListTest, RunningOutOfMemoryLeavesAClearList) {
  // Leaves room for about 40 nodes in the largest block, so a load of 100 records runs out
  // partway.
  uint32_t spare = 40 * sizeof(SlideNode);
  uint32_t hogSize = LargestFreeBlock() - spare;
  void* hog = AllocateMemory(hogSize);
  ASSERT_NE(hog, nullptr);
  EXPECT_EQ(Load(Records(100)), LoadOutOfMemory);
  EXPECT_EQ(CheckedLength(), 1);
  FreeMemory(hog, hogSize);
  EXPECT_EQ(Load(Records(100)), 0) << "the memory of the failed load came back";
  EXPECT_EQ(CheckedLength(), 101);
}

TEST_F(SlideListTest, ClearingFreesTheNodes) {
  uint32_t before = FreeMemory();
  ASSERT_EQ(Load(Records(30)), 0);
  EXPECT_LT(FreeMemory(), before);
  ClearSlideList();
  // Equality here also means the list held its blank node, and no more, when the first figure was
  // taken.
  EXPECT_EQ(FreeMemory(), before);
  EXPECT_EQ(CheckedLength(), 1);
}

}  // namespace
