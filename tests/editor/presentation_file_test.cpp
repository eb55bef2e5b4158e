/*
 * Checks saving a presentation, noticing that its file changed on the disk, and the file-name
 * helpers, against a real scratch folder mounted as drive C. The fixture builds two raw slide
 * records, writes them to PREZ.MRQ and loads them into the global slide list, so each test starts
 * with the list and the file in agreement. Tests then edit the list or the host file and compare
 * bytes, and injected DOS faults drive the failing saves.
 */
#include "editor/presentation_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/base/slide_list.h"
#include "tests/test_support.h"

namespace {

// Drive C is a scratch folder holding a presentation of two slides whose
// unused name and directory bytes are not zero.
class PresentationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(500000);
    ResetSlideList();
    for (int i = 0; i < 2; ++i) {
      SlideRecord record;
      // Filling with 0x55 first leaves nonzero bytes wherever the setters and fields below do not
      // write, so a save that rebuilt records from their fields instead of keeping their bytes
      // would show up.
      std::memset(&record, 0x55, sizeof record);
      SetSlideName(record, i == 0 ? "A.PCX" : "B.GIF");
      SetSlideDirectory(record, "C:\\PICS\\");
      record.marked = 1;
      record.drawEffect = 3;
      record.time = 5;
      record.eraseEffect = 1;
      original.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    WriteHostFile(scratch.File("PREZ.MRQ"), original);
    ASSERT_EQ(LoadPresentation("C:\\PREZ.MRQ"), 0);
  }
  void TearDown() override {
    // The fault and the drive table are global and outlive the fixture, so both are put back for
    // the next test.
    SetDosFault(DosFault::None);
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  ScratchFolder scratch;
  std::string original;
};

TEST_F(PresentationFile, SaveWritesTheRecordsAsHeldWithoutTheBlankLastSlide) {
  EXPECT_EQ(SlideBytes(), original);
  FirstSlide->record.time = 9;
  std::string expected = original;
  // The time's low byte is at offset 16 of the first record: 5 becomes 9 and no other byte may
  // differ.
  expected[16] = 9;
  // The lower-case path must reach the existing PREZ.MRQ, whose upper-case host name is read back
  // below.
  EXPECT_EQ(SavePresentation("c:\\prez.mrq"), "");
  EXPECT_EQ(ReadHostFile(scratch.File("PREZ.MRQ")), expected);
  EXPECT_FALSE(HostFileExists(scratch.File("PREZ.MRQ.NEW")));
  EXPECT_FALSE(HostFileExists(scratch.File("prez.mrq.NEW")));
  // An empty list saves an empty file.
  ClearSlideList();
  EXPECT_EQ(SavePresentation("C:\\PREZ.MRQ"), "");
  EXPECT_EQ(ReadHostFile(scratch.File("PREZ.MRQ")), "");
}

TEST_F(PresentationFile, FailedSaveLeavesTheFileAndNoNewFileAndSaysWhy) {
  FirstSlide->record.time = 9;
  struct Case {
    DosFault fault;
    const char* reason;
  };
  const Case cases[] = {
      {DosFault::CreateFails, "nový soubor nelze vytvořit: přístup odepřen"},
      {DosFault::WriteFails, "zápis nového souboru: zápis selhal"},
      {DosFault::DiskFull, "zápis nového souboru: zápis selhal"},
  };
  for (const Case& c : cases) {
    SetDosFault(c.fault);
    // The reason comes in the Kamenicky code page, so it is converted before being compared with
    // the UTF-8 literals here.
    std::string reason = KamenickyToUtf8(SavePresentation("C:\\PREZ.MRQ"));
    SetDosFault(DosFault::None);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(reason.find("Původní soubor zůstal beze změny."), std::string::npos) << reason;
    EXPECT_EQ(ReadHostFile(scratch.File("PREZ.MRQ")), original);
    // Nothing is left beside it, under any name.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      EXPECT_EQ(entry.path().filename(), "PREZ.MRQ");
      ++files;
    }
    // The loop alone would pass on an empty folder; the count proves the presentation is still
    // there.
    EXPECT_EQ(files, 1u);
  }
  // A folder that is not there.
  std::string reason = KamenickyToUtf8(SavePresentation("C:\\NOWHERE\\PREZ.MRQ"));
  EXPECT_NE(reason.find("složka neexistuje"), std::string::npos) << reason;
}

// The file on the disk against what was read: a touch with the same bytes is
// no change; other bytes, a removed file or a file made since are.
TEST_F(PresentationFile, DiskSnapshotTellsWhetherSomeoneElseChangedTheFile) {
  DiskSnapshot read = TakeDiskSnapshot("C:\\PREZ.MRQ");
  EXPECT_TRUE(read.exists);
  EXPECT_FALSE(DiskChangedSince(read, "C:\\PREZ.MRQ"));
  WriteHostFile(scratch.File("PREZ.MRQ"), original);  // rewritten, same bytes
  EXPECT_FALSE(DiskChangedSince(read, "C:\\PREZ.MRQ"));
  std::string other = original;
  // Same length, one byte changed from 5 to 7, so comparing sizes would not be enough.
  other[16] = 7;
  WriteHostFile(scratch.File("PREZ.MRQ"), other);
  EXPECT_TRUE(DiskChangedSince(read, "C:\\PREZ.MRQ"));
  std::filesystem::remove(scratch.File("PREZ.MRQ"));
  EXPECT_TRUE(DiskChangedSince(read, "C:\\PREZ.MRQ"));
  DiskSnapshot missing = TakeDiskSnapshot("C:\\NEW.MRQ");
  EXPECT_FALSE(missing.exists);
  EXPECT_FALSE(DiskChangedSince(missing, "C:\\NEW.MRQ"));
  // Even an empty file counts as a change here, because the snapshot recorded that there was none.
  WriteHostFile(scratch.File("NEW.MRQ"), "");
  EXPECT_TRUE(DiskChangedSince(missing, "C:\\NEW.MRQ"));
}

TEST_F(PresentationFile, FilesAndRecoveryNames) {
  EXPECT_EQ(RecoveryPath("C:\\SHOW\\PREZ.MRQ"), "C:\\SHOW\\PREZ.MRQ.REC");
  EXPECT_TRUE(DosFileExists("c:\\prez.mrq"));
  EXPECT_FALSE(DosFileExists("C:\\"));
  EXPECT_FALSE(DosFileExists("C:\\NONE.MRQ"));
  // Only C is mounted in SetUp, so a path on another drive finds nothing.
  EXPECT_FALSE(DosFileExists("Q:\\PREZ.MRQ"));
}

}  // namespace
