/*
 * Compiles short help sources in memory, reads the result back through the player's own reader and
 * compares it with the expected positions and messages. The fixture prepares drives, memory and
 * fonts before each test, because laying out a topic measures its text in the build's fonts.
 * Compile runs the parser and then the compiler, and Read passes the result through the scratch
 * folder as drive D:. The last two tests go further: one runs the helpc program itself, the other
 * checks the help files of the build.
 */
#include "tools/helpc/help_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/display/bitmap_text.h"
#include "player/ui/help_file.h"
#include "tests/test_support.h"
#include "tools/helpc/help_source.h"

namespace {

constexpr int Widest = HelpTextRight - HelpLineX + 1;

// The build's fonts, read as helpc reads them; drive D: is a scratch folder.
class HelpCompilerTest : public ::testing::Test {
 protected:
  // The drives are set before DosPathOfHost is asked for the font file's DOS path, which has to
  // lie on one of them. A failed ASSERT here makes gtest skip the body of the test, so no test
  // measures text without fonts.
  void SetUp() override {
    MutableMachine().drives = {{'C', "/"}, {'D', scratch.path()}};
    StartDosFiles();
    StartMemory(200000);
    StartBitmapText();
    // Drive C: is the root of the host, so the path must be absolute to be found on it.
    std::string fonts = std::filesystem::absolute(std::string(MRQ_BIN_DIR) + "/" + FontFileName).string();
    ASSERT_EQ(OpenBitmapFonts(DosPathOfHost(fonts)), FontOk) << fonts;
  }

  // Parses and compiles the one source file "t.txt"; the messages of both steps.
  std::vector<std::string> Compile(const std::string& source, HelpFiles* files) {
    std::vector<SourceTopic> topics;
    std::vector<std::string> errors;
    ParseHelpSource("t.txt", source, &topics, &errors);
    // After a parse fault CompileHelp is not called and files keeps what the caller passed in;
    // only a fault found by CompileHelp empties it.
    if (errors.empty()) CompileHelp(topics, files, &errors);
    return errors;
  }

  uint8_t Read(const HelpFiles& files, int16_t topic, HelpTopic* out) {
    WriteHostFile(scratch.File("MRQHELP.IX"), files.index);
    WriteHostFile(scratch.File("MRQHELP.HLP"), files.text);
    return ReadHelpTopicFrom("D:\\MRQHELP.IX", "D:\\MRQHELP.HLP", topic, out);
  }

  // TextWidth works on code page text, so the UTF-8 is converted first: Nápověda is 10 bytes in
  // UTF-8 but 8 in Kamenicky. The font stays selected after the call.
  static int Width(uint8_t font, const std::string& utf8) {
    SelectFont(font);
    return TextWidth(Utf8ToKamenicky(utf8));
  }

  // The longest run of the character that the line font fits into the window.
  static std::string WidestRun(const std::string& c) {
    // Grows by one character while the longer run still fits, so run + c is the first that is too
    // wide. The character needs a width above zero, or the loop would not end.
    std::string run;
    while (Width(HelpLineFont, run + c) <= Widest) run += c;
    return run;
  }

  ScratchFolder scratch;
};

// The topics stand in the order 1, 5, 2 and link forwards, so the compiler has to sort them and
// look names up only when all are known. A byte order mark and a comment line come before the
// first @topic without being taken for text.
TEST_F(HelpCompilerTest, TopicsAreLaidOutAsTheWindowShowsThem) {
  const std::string source =
      "\xEF\xBB\xBF# topics 1, 2 and 5; 3 and 4 show the contents\n"
      "@topic 1 obsah\n"
      "= Nápověda\n"
      "Viz [Použití](pouziti) a [konec\n"
      "textu](konec).\n"
      "\n"
      "\n"
      "@topic 5 konec\n"
      "Znaky \\[, \\] a \\\\.\n"
      "@topic 2 pouziti\n"
      "\n"
      "Druhý řádek\n";
  HelpFiles files;
  ASSERT_EQ(Compile(source, &files), std::vector<std::string>{});
  ASSERT_EQ(files.index.size(), 5 * HelpIndexRecordBytes);
  // The highest number is 5, so three topics give five records. Topic n has its record n - 1
  // records from the start: 2 and 3 here are topics 3 and 4, both copies of the contents' record.
  EXPECT_EQ(files.index.substr(2 * HelpIndexRecordBytes, HelpIndexRecordBytes), files.index.substr(0, HelpIndexRecordBytes));
  EXPECT_EQ(files.index.substr(3 * HelpIndexRecordBytes, HelpIndexRecordBytes), files.index.substr(0, HelpIndexRecordBytes));

  HelpTopic topic;
  ASSERT_EQ(Read(files, 1, &topic), HelpOk);
  ASSERT_EQ(topic.placedTexts.size(), 1u);
  EXPECT_EQ(topic.placedTexts[0].x, HelpLineX);
  EXPECT_EQ(topic.placedTexts[0].y, HelpFirstLineY);
  EXPECT_EQ(topic.placedTexts[0].text, Utf8ToKamenicky("Nápověda"));
  // The heading's row is an empty line; the empty lines at the end are gone.
  ASSERT_EQ(topic.lines.size(), 3u);
  EXPECT_EQ(topic.lines[0], "");
  EXPECT_EQ(topic.lines[1], Utf8ToKamenicky("Viz Použití a konec"));
  EXPECT_EQ(topic.lines[2], "textu.");
  ASSERT_EQ(topic.links.size(), 3u);
  struct Expected {
    int x1, y1, x2, target, partner;
  };
  const int row1 = HelpFirstLineY + HelpLinePitch, row2 = row1 + HelpLinePitch;
  // Brackets and topic names take no room, as positions come from the visible text. x2 is the last
  // pixel of the link, hence the - 1. The link broken over two lines gives two records, and the
  // first half carries target 5 and partner 1 although only the second half names the topic.
  const Expected expected[] = {
      {HelpLineX + Width(HelpLineFont, "Viz "), row1, HelpLineX + Width(HelpLineFont, "Viz Použití") - 1, 2, 0},
      {HelpLineX + Width(HelpLineFont, "Viz Použití a "), row1, HelpLineX + Width(HelpLineFont, "Viz Použití a konec") - 1, 5, 1},
      {HelpLineX, row2, HelpLineX + Width(HelpLineFont, "textu") - 1, 5, 0},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HelpLink& link = topic.links[i];
    EXPECT_EQ(link.x1, expected[i].x1);
    EXPECT_EQ(link.y1, expected[i].y1);
    EXPECT_EQ(link.x2, expected[i].x2);
    EXPECT_EQ(link.y2, expected[i].y1 + HelpLinkHeight);
    EXPECT_EQ(link.target, expected[i].target);
    EXPECT_EQ(link.partner, expected[i].partner);
  }

  ASSERT_EQ(Read(files, 5, &topic), HelpOk);
  ASSERT_EQ(topic.lines.size(), 1u);
  EXPECT_EQ(topic.lines[0], "Znaky [, ] a \\.");
  ASSERT_EQ(Read(files, 2, &topic), HelpOk);
  EXPECT_EQ(topic.lines.size(), 2u);  // an empty line at the start stays
  ASSERT_EQ(Read(files, 4, &topic), HelpOk);
  EXPECT_EQ(topic.lines.size(), 3u);  // the contents
}

TEST_F(HelpCompilerTest, ALineFitsUpToTheScrollBar) {
  const std::string fits = WidestRun("m");
  HelpFiles files;
  // The heading's run is sized in the line font, while the compiler measures headings in
  // HelpTextFont; it has to fit there as well.
  EXPECT_EQ(Compile("@topic 1 a\n" + fits + "\n= " + WidestRun("i") + "\n", &files).size(), 0u);
  std::vector<std::string> errors = Compile("@topic 1 a\nx\n" + fits + "m\n", &files);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "t.txt:3: the line is " + std::to_string(Width(HelpLineFont, fits + "m")) +
                           " pixels wide; the help window shows " + std::to_string(Widest));
  // files still held the good result of the first call; the failed one empties it.
  EXPECT_TRUE(files.index.empty() && files.text.empty());
}

// Each source is refused with the file and line of its fault.
TEST_F(HelpCompilerTest, FaultsOfTheSourcesAreRefusedWithTheirFileAndLine) {
  struct Case {
    std::string source;
    std::string message;
  };
  std::string longTopic = "@topic 1 a\n";
  for (int i = 0; i < 256; ++i) longTopic += "r\n";
  // 52 rows of 5 links make 260, over the limit of 255, while the rows stay well below their own
  // limits in number and length.
  std::string manyLinks = "@topic 1 a\n";
  for (int i = 0; i < 52; ++i) manyLinks += "[a](a) [a](a) [a](a) [a](a) [a](a)\n";
  // A broken link to an unknown topic is reported at its second line, where the name stands.
  // Faults of a whole topic, such as too many lines or links, take the line of its @topic, and a
  // missing topic 1 has no line at all.
  const Case cases[] = {
      {"@topic 1 a\nJdi [jinam](nikde).\n", "t.txt:2: a link to the topic 'nikde', which no source defines"},
      {"@topic 1 a\n[dva\nřádky](nikde)\n", "t.txt:3: a link to the topic 'nikde', which no source defines"},
      {"@topic 1 a\n= " + WidestRun("m") + "mmm\n", "t.txt:2: the heading is"},
      {"@topic 2 a\ntext\n", "helpc: no topic 1"},
      {"@topic 1 a\n@topic 1 b\n", "t.txt:2: topic 1 is defined twice (first at t.txt:1)"},
      {"@topic 1 a\n@topic 2 a\n", "t.txt:2: a topic named 'a' is defined twice (first at t.txt:1)"},
      {"@topic 1 a\nCena 5 €\n", "t.txt:2: a character that the Kamenicky code page does not have"},
      {"@topic 1 a\na\tb\n", "t.txt:2: a control character"},
      {"úvod\n@topic 1 a\n", "t.txt:1: text before the first @topic"},
      {"@topic 1 a\n\n[otevřený\n", "t.txt:3: a link left open at the end of the topic"},
      {"@topic 1 a\n[tři\nřádky\ndlouhý](a)\n", "t.txt:3: a link may break over two lines, not more"},
      {"@topic 1 a\n[otevřený\n\n", "t.txt:3: the link opened in the line before ends in no line"},
      {"@topic 1 a\n[a [b](a)](a)\n", "t.txt:2: a '[' inside a link"},
      {"@topic 1 a\n[a] b\n", "t.txt:2: a link's text must be followed by (name of a topic)"},
      {"@topic 1 a\n[](a)\n", "t.txt:2: a link without text"},
      {"@topic 1 a\n= [a](a)\n", "t.txt:2: a heading cannot hold a link"},
      {"@topic 0 a\n", "t.txt:1: @topic needs a number from 1 to 32767 and a name"},
      {"@topic 40000 a\n", "t.txt:1: @topic needs a number"},
      {"@topic 3\n", "t.txt:1: @topic needs a number"},
      {"@topic 3 jméno\n", "t.txt:1: a topic name is made of"},
      {"@tema 1 a\n", "t.txt:1: unknown directive '@tema'"},
      {"@topic\n", "t.txt:1: @topic needs a number"},
      {"@topic 1 a\n= [a\n", "t.txt:2: a heading cannot hold a link"},
      {"@topic 1 a\n" + std::string(256, '.') + "\n", "t.txt:2: the row has more than 255 characters"},
      {longTopic, "t.txt:1: the topic has 256 lines; at most 255 fit"},
      {manyLinks, "t.txt:1: the topic has 260 links; at most 255 fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    HelpFiles files;
    std::vector<std::string> errors = Compile(c.source, &files);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].substr(0, c.message.size()), c.message) << errors[0];
    EXPECT_TRUE(files.index.empty() && files.text.empty());
  }
}

TEST_F(HelpCompilerTest, TheProgramWritesNothingForAFaultySource) {
  WriteHostFile(scratch.File("good.txt"), "@topic 1 obsah\nText\n");
  WriteHostFile(scratch.File("bad.txt"), "@topic 2 b\n[odkaz](nikde)\n");
  const std::string fonts = std::string(MRQ_BIN_DIR) + "/" + FontFileName;
  ProgramRun run = RunProgram(MRQ_HELPC, {"--fonts", fonts, "--output", scratch.path(), scratch.File("good.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string index = ReadHostFile(scratch.File("mrqhelp.ix"));
  EXPECT_EQ(index.size(), HelpIndexRecordBytes);

  run = RunProgram(MRQ_HELPC, {"--fonts", fonts, "--output", scratch.path(), scratch.File("good.txt"),
                               scratch.File("bad.txt")});
  EXPECT_EQ(run.exitCode, 1);
  // The whole of stderr is compared, so one fault gives exactly one line, with the path as given
  // on the command line.
  EXPECT_EQ(run.err, scratch.File("bad.txt") + ":2: a link to the topic 'nikde', which no source defines\n");
  EXPECT_EQ(ReadHostFile(scratch.File("mrqhelp.ix")), index);  // the last good files stay

  run = RunProgram(MRQ_HELPC, {"--fonts", scratch.File("none.fnt"), "--output", scratch.path(), scratch.File("good.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot read the font file"), std::string::npos);
  // Wrong arguments, here neither fonts nor a source, end with 2; faults in the input files end
  // with 1.
  EXPECT_EQ(RunProgram(MRQ_HELPC, {"--output", scratch.path()}).exitCode, 2);
}

// The help files of the build, made from data/help: every topic reads, its
// links lead to topics of their own, and the topics the toolkit asks for by
// help context are there.
TEST_F(HelpCompilerTest, TheBuiltHelpFilesHoldEveryTopicTheToolkitAsksFor) {
  const std::string bin = std::filesystem::absolute(MRQ_BIN_DIR).string();
  const std::string index = ReadHostFile(bin + "/mrqhelp.ix");
  ASSERT_GE(index.size(), 82 * HelpIndexRecordBytes);
  ASSERT_EQ(index.size() % HelpIndexRecordBytes, 0u);
  const int records = static_cast<int>(index.size() / HelpIndexRecordBytes);
  // A number without a topic repeats record 1. A topic of its own begins at another offset in the
  // text file, so its record differs even when sizes and counts are the same.
  auto own = [&](int topic) {
    return topic == 1 || index.substr((topic - 1) * HelpIndexRecordBytes, HelpIndexRecordBytes) !=
                             index.substr(0, HelpIndexRecordBytes);
  };
  for (int topic : {1, 2, 16, 37, 38, 39, 82}) EXPECT_TRUE(own(topic)) << "topic " << topic;
  std::set<int> linked;
  for (int16_t number = 1; number <= records; ++number) {
    if (!own(number)) continue;
    SCOPED_TRACE(number);
    HelpTopic topic;
    ASSERT_EQ(ReadHelpTopicFrom(DosPathOfHost(bin + "/mrqhelp.ix"), DosPathOfHost(bin + "/mrqhelp.hlp"), number, &topic),
              HelpOk);
    EXPECT_FALSE(topic.lines.empty());
    for (const HelpLink& link : topic.links) {
      // The range is tested first, as own would otherwise cut a record from outside the index.
      EXPECT_TRUE(link.target >= 1 && link.target <= records && own(link.target)) << link.target;
      linked.insert(link.target);
    }
  }
  EXPECT_TRUE(linked.count(2) == 1) << "the contents leads to the usage page";
}

}  // namespace
