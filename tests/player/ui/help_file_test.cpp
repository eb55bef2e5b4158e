/*
 * Tests reading help topics from an index file and a text file, both built byte by byte in a
 * scratch folder. An index record gives a block's size, its offset in the text file and three
 * counts; the block holds that many placed texts, lines and links, in that order. The fixture
 * writes two topics and notes the free arena memory, so that tests can tell whether a read kept
 * its block.
 */
#include "player/ui/help_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/base/directories.h"
#include "tests/test_support.h"

namespace {

// Low byte first. The shift works on the unsigned value, so negatives come out in two's
// complement: Le(-3, 2) gives FD FF.
std::string Le(int value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i) & 0xFF);
  return s;
}

// The length takes one byte, so a text may have at most 255 characters; an empty one is a single
// zero byte.
std::string Str(const std::string& text) { return static_cast<char>(text.size()) + text; }

std::string Placed(int x, int y, const std::string& text) { return Le(x, 2) + Le(y, 2) + Str(text); }

// 11 bytes: five words and the partner, a number of records forward from this link.
std::string Link(int x1, int y1, int x2, int y2, int target, int partner) {
  return Le(x1, 2) + Le(y1, 2) + Le(x2, 2) + Le(y2, 2) + Le(target, 2) + static_cast<char>(partner);
}

// 17 bytes: size, offset, eight filler bytes, then the three counts in one byte each.
std::string Record(int size, int offset, int placed, int lines, int links) {
  return Le(size, 2) + Le(offset, 4) + std::string(8, '\x5A') + static_cast<char>(placed) +
         static_cast<char>(lines) + static_cast<char>(links);
}

// Topic 1: a heading, two lines (one empty) and a link broken over two
// lines; topic 2 after it: one line, and a link whose partner is out of reach.
const std::string Topic1 = Placed(17, 65, "Obsah") + Str("") + Str("Viz \x9f" "as") +
                           Link(40, 82, 90, 96, 2, 1) + Link(17, 99, 50, 113, 2, 0);
const std::string Topic2 = Str("Jen jedna") + Link(17, 65, 60, 79, -3, 4);

class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(100000);
    RefuseAllocation(0);
    // "xyz" stands before the blocks, so topic 1 starts at 3 and topic 2 at 3 + 41 = 44; a reader
    // that ignored the offsets would fail.
    WriteFiles(Record(static_cast<int>(Topic1.size()), 3, 1, 2, 2) +
                   Record(static_cast<int>(Topic2.size()), static_cast<int>(3 + Topic1.size()), 0, 1, 1),
               "xyz" + Topic1 + Topic2);
    freeAtStart = FreeMemory();
  }
  void TearDown() override { RefuseAllocation(0); }

  void WriteFiles(const std::string& index, const std::string& text) {
    WriteHostFile(scratch.File("MRQHELP.IX"), index);
    WriteHostFile(scratch.File("MRQHELP.HLP"), text);
  }
  static uint8_t Read(int16_t topic, HelpTopic* out) {
    return ReadHelpTopicFrom("C:\\MRQHELP.IX", "C:\\MRQHELP.HLP", topic, out);
  }
  static void ExpectEmpty(const HelpTopic& topic) {
    EXPECT_TRUE(topic.block.Empty());
    EXPECT_TRUE(topic.placedTexts.empty());
    EXPECT_TRUE(topic.lines.empty());
    EXPECT_TRUE(topic.links.empty());
  }

  ScratchFolder scratch;
  uint32_t freeAtStart = 0;
};

// The inner braces end the topic's life before the last check, which shows that its destructor
// returns the block to the arena.
TEST_F(HelpFileTest, ReadsTheThreeListsOfATopicBlockInFileOrder) {
  {
    HelpTopic topic;
    ASSERT_EQ(Read(1, &topic), HelpOk);
    EXPECT_EQ(topic.topic, 1);
    ASSERT_EQ(topic.placedTexts.size(), 1u);
    EXPECT_EQ(topic.placedTexts[0].x, 17);
    EXPECT_EQ(topic.placedTexts[0].y, 65);
    EXPECT_EQ(topic.placedTexts[0].text, "Obsah");
    ASSERT_EQ(topic.lines.size(), 2u);
    EXPECT_EQ(topic.lines[0], "");
    EXPECT_EQ(topic.lines[1], "Viz \x9f" "as");
    ASSERT_EQ(topic.links.size(), 2u);
    const HelpLink& first = topic.links[0];
    EXPECT_EQ(first.x1, 40);
    EXPECT_EQ(first.y1, 82);
    EXPECT_EQ(first.x2, 90);
    EXPECT_EQ(first.y2, 96);
    EXPECT_EQ(first.target, 2);
    EXPECT_EQ(first.partner, 1);
    EXPECT_EQ(topic.links[1].partner, 0);
    EXPECT_LT(FreeMemory(), freeAtStart);  // the block lies in the arena

    ASSERT_EQ(Read(2, &topic), HelpOk);  // the earlier block goes back first
    EXPECT_EQ(topic.lines.size(), 1u);
    EXPECT_EQ(topic.lines[0], "Jen jedna");
    ASSERT_EQ(topic.links.size(), 1u);
    EXPECT_EQ(topic.links[0].target, -3);
    EXPECT_EQ(topic.links[0].partner, 0);  // 4 records on, past the list
  }
  EXPECT_EQ(FreeMemory(), freeAtStart);
}

TEST_F(HelpFileTest, ATopicOutsideTheIndexReadsTopicOne) {
  // A part record at the end does not count as a topic.
  WriteHostFile(scratch.File("MRQHELP.IX"), ReadHostFile(scratch.File("MRQHELP.IX")) + "12345");
  // The index has two whole records, so 3 is the first number past it; topic.topic reports the
  // topic read, not the one asked for.
  for (int16_t asked : {0, -1, 3, 32767, -32768}) {
    SCOPED_TRACE(asked);
    HelpTopic topic;
    ASSERT_EQ(Read(asked, &topic), HelpOk);
    EXPECT_EQ(topic.topic, 1);
    EXPECT_EQ(topic.lines.size(), 2u);
  }
}

TEST_F(HelpFileTest, AMissingFileGivesFilesMissing) {
  for (const char* name : {"MRQHELP.IX", "MRQHELP.HLP"}) {
    SCOPED_TRACE(name);
    // Writes both files again, so that in the second pass only the text file is missing and not
    // the index deleted in the first.
    SetUp();
    ASSERT_EQ(DosDelete(std::string("C:\\") + name), DosOk);
    HelpTopic topic;
    EXPECT_EQ(Read(1, &topic), HelpFilesMissing);
    ExpectEmpty(topic);
  }
}

// Whatever the index says, nothing is read outside the block or the file
// (the sanitizer build checks the reads) and nothing is kept.
TEST_F(HelpFileTest, ADamagedIndexOrBlockGivesDamagedAndKeepsNothing) {
  struct Case {
    const char* what;
    std::string index;
    std::string text;
  };
  const std::string block = Str("ab") + Link(1, 2, 3, 4, 5, 0);  // 13 bytes
  // The index cut to 16 bytes is one short of a record. The string case claims 6 characters in a
  // 3-byte block, which has room for 2 after the length byte.
  const Case cases[] = {
      {"an empty index", "", block},
      {"an index shorter than a record", Record(13, 0, 0, 1, 1).substr(0, 16), block},
      {"a block beyond the file", Record(13, 1, 0, 1, 1), block},
      {"an offset beyond the file", Record(1, 0x7FFFFFF0, 0, 0, 0), block},
      {"an offset that wraps", Record(0xFFFF, -1, 0, 0, 0), block},
      {"one line more than the block holds", Record(13, 0, 0, 2, 1), block},
      {"a placed text the block does not hold", Record(13, 0, 1, 1, 1), block},
      {"a link more than the block holds", Record(13, 0, 0, 1, 2), block},
      {"a string longer than the block", Record(3, 0, 0, 1, 0), Str("abcdef")},
      {"counts in an empty block", Record(0, 0, 0, 1, 0), block},
      {"counts of 255", Record(13, 0, 255, 255, 255), block},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFiles(c.index, c.text);
    HelpTopic topic;
    EXPECT_EQ(Read(1, &topic), HelpDamaged);
    ExpectEmpty(topic);
    // The topic is still alive here, so a failed read must itself have returned any block it took.
    EXPECT_EQ(FreeMemory(), freeAtStart);
  }
}

TEST_F(HelpFileTest, ABlockMayBeEmptyOrEndInBytesOfNoList) {
  // A size of 0 is valid when all counts are 0. The second block has 5 bytes: 3 for the line "ab"
  // and 2 that no count claims.
  WriteFiles(Record(0, 0, 0, 0, 0) + Record(5, 0, 0, 1, 0), Str("ab") + "zz");
  HelpTopic topic;
  ASSERT_EQ(Read(1, &topic), HelpOk);
  ExpectEmpty(topic);
  ASSERT_EQ(Read(2, &topic), HelpOk);
  ASSERT_EQ(topic.lines.size(), 1u);
  EXPECT_EQ(topic.lines[0], "ab");
}

// A partner is kept when it leads to a link in the list: counting from 0, 1 + 2 and 2 + 1 both
// give 3, the last of four, while 0 + 255 and 3 + 1 lie past it and become 0.
TEST_F(HelpFileTest, PartnerOffsetsThatLeadNowhereCountAsZero) {
  std::string links = Link(0, 0, 0, 0, 1, 255) + Link(0, 0, 0, 0, 1, 2) + Link(0, 0, 0, 0, 1, 1) +
                      Link(0, 0, 0, 0, 1, 1);
  WriteFiles(Record(static_cast<int>(links.size()), 0, 0, 0, 4), links);
  HelpTopic topic;
  ASSERT_EQ(Read(1, &topic), HelpOk);
  ASSERT_EQ(topic.links.size(), 4u);
  EXPECT_EQ(topic.links[0].partner, 0);
  EXPECT_EQ(topic.links[1].partner, 2);  // record 4 of 4
  EXPECT_EQ(topic.links[2].partner, 1);
  EXPECT_EQ(topic.links[3].partner, 0);  // the last record has no record after it
}

TEST_F(HelpFileTest, ABlockTheArenaRefusesGivesNoMemory) {
  HelpTopic topic;
  RefuseAllocation(1);
  EXPECT_EQ(Read(1, &topic), HelpNoMemory);
  ExpectEmpty(topic);
  EXPECT_EQ(FreeMemory(), freeAtStart);
}

TEST_F(HelpFileTest, TheFilesAreReadFromTheProgramDirectory) {
  WriteHostFile(scratch.File("mrqhelp.ix"), ReadHostFile(scratch.File("MRQHELP.IX")));
  WriteHostFile(scratch.File("mrqhelp.hlp"), ReadHostFile(scratch.File("MRQHELP.HLP")));
  DosDelete("C:\\MRQHELP.IX");
  DosDelete("C:\\MRQHELP.HLP");
  // A global, saved so that the last line can put it back.
  const std::string programDirectory = ProgramDirectory;
  ProgramDirectory = "C:\\";
  HelpTopic topic;
  ASSERT_EQ(ReadHelpTopic(2, &topic), HelpOk);
  EXPECT_EQ(topic.lines[0], "Jen jedna");
  ProgramDirectory = "C:\\NOWHERE\\";
  EXPECT_EQ(ReadHelpTopic(2, &topic), HelpFilesMissing);
  ProgramDirectory = programDirectory;
}

}  // namespace
