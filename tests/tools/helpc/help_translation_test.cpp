/*
 * Checks that a help translation keeps the topics and links of its original, at three levels.
 * Small sources are parsed and handed to MatchTranslation directly, then the help compiler is run
 * on files to see its exit code, message and output, and last the help files already built for
 * both languages are compared. The last test therefore needs the built files in MRQ_BIN_DIR.
 */
#include "tools/helpc/help_translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/display/bitmap_text.h"
#include "player/ui/help_file.h"
#include "tests/test_support.h"
#include "tools/helpc/help_source.h"

namespace {

// The sources given here must parse without errors. The message is evaluated only when the check
// fails, so front() is not called on an empty list.
std::vector<SourceTopic> Parse(const std::string& file, const std::string& source) {
  std::vector<SourceTopic> topics;
  std::vector<std::string> errors;
  ParseHelpSource(file, source, &topics, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return topics;
}

const char* const Czech =
    "@topic 1 obsah\n= Obsah\n[Efekty](efekty) a [cas](cas)\n[Zpet](obsah)\n"
    "@topic 5 efekty\nText s [odkazem\nna obsah](obsah).\n"
    "@topic 40 cas\nBez odkazu.\n";

// Topics are paired by number, and their links compared without regard to order; messages list
// them sorted. A missing topic is reported at its line in the original, the other differences at
// the line of the topic in the translation. Renaming topic 5 gives two errors, one for its name
// and one for the link to it from topic 1.
TEST(HelpTranslation, ATranslationMustHaveTheTopicsAndLinksOfItsOriginal) {
  const struct {
    const char* what;
    const char* english;
    std::vector<std::string> errors;
  } cases[] = {
      {"the same topics and links",
       "@topic 1 obsah\n= Contents\n[Effects](efekty) and [time](cas)\n[Back](obsah)\n"
       "@topic 5 efekty\nText with a [link to the\ncontents](obsah).\n@topic 40 cas\nNo link.\n",
       {}},
      {"links in another order, one broken over two rows where the original's is not",
       "@topic 1 obsah\n[Back](obsah), [time](cas)\nand [the\neffects](efekty)\n"
       "@topic 5 efekty\n[Contents](obsah)\n@topic 40 cas\nNo link.\n",
       {}},
      {"a topic missing",
       "@topic 1 obsah\n[Effects](efekty) [time](cas) [Back](obsah)\n@topic 5 efekty\n[C](obsah)\n",
       {"cz.txt:8: topic 40 cas has no translation"}},
      {"a topic too many",
       "@topic 1 obsah\n[Effects](efekty) [time](cas) [Back](obsah)\n@topic 5 efekty\n[C](obsah)\n"
       "@topic 40 cas\nNo link.\n@topic 41 extra\nMore.\n",
       {"en.txt:7: topic 41 is not in the set this one translates"}},
      {"a topic named anew",
       "@topic 1 obsah\n[Effects](effects) [time](cas) [Back](obsah)\n@topic 5 effects\n[C](obsah)\n"
       "@topic 40 cas\nNo link.\n",
       {"en.txt:1: topic obsah links to cas, effects, obsah, but cz.txt to cas, efekty, obsah",
        "en.txt:3: topic 5 is named effects, not efekty as in cz.txt"}},
      {"a link too few and one elsewhere",
       "@topic 1 obsah\n[Effects](efekty) [Back](obsah)\n@topic 5 efekty\n[Time](cas)\n@topic 40 cas\nNo link.\n",
       {"en.txt:1: topic obsah links to efekty, obsah, but cz.txt to cas, efekty, obsah",
        "en.txt:3: topic efekty links to cas, but cz.txt to obsah"}},
  };
  const std::vector<SourceTopic> original = Parse("cz.txt", Czech);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    // The result must be true exactly when no error is expected, and each case starts with an
    // empty error list.
    EXPECT_EQ(MatchTranslation(original, Parse("en.txt", c.english), &errors), c.errors.empty());
    EXPECT_EQ(errors, c.errors);
  }
}

TEST(HelpTranslation, TheProgramRefusesATranslationThatDiffers) {
  ScratchFolder scratch;
  WriteHostFile(scratch.File("cz.txt"), "@topic 1 obsah\n[Cas](cas)\n@topic 40 cas\nText\n");
  WriteHostFile(scratch.File("good.txt"), "@topic 1 obsah\n[Time](cas)\n@topic 40 cas\nText\n");
  WriteHostFile(scratch.File("bad.txt"), "@topic 1 obsah\nTime\n@topic 40 cas\nText\n");
  const std::string fonts = std::string(MRQ_BIN_DIR) + "/" + FontFileName;
  ProgramRun run = RunProgram(MRQ_HELPC, {"--fonts", fonts, "--output", scratch.path(), "--translates",
                                          scratch.File("cz.txt"), scratch.File("good.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(HostFileExists(scratch.File("mrqhelp.ix")));
  // Without this removal the last check would find the index of the successful run and could not
  // show that the refused one wrote none.
  std::filesystem::remove(scratch.File("mrqhelp.ix"));
  run = RunProgram(MRQ_HELPC, {"--fonts", fonts, "--output", scratch.path(), "--translates", scratch.File("cz.txt"),
                               scratch.File("bad.txt")});
  EXPECT_EQ(run.exitCode, 1);
  // The message carries the paths as they were given on the command line, and a topic without
  // links is described as linking to "none".
  EXPECT_EQ(run.err, scratch.File("bad.txt") + ":1: topic obsah links to none, but " + scratch.File("cz.txt") +
                         " to cas\n");
  EXPECT_FALSE(HostFileExists(scratch.File("mrqhelp.ix")));
}

// The build's English help files index the same topics as the Czech ones.
TEST(HelpTranslation, TheBuiltEnglishHelpFilesIndexTheCzechTopics) {
  const std::string bin = std::filesystem::absolute(MRQ_BIN_DIR).string();
  const std::string czech = ReadHostFile(bin + "/mrqhelp.ix"), english = ReadHostFile(bin + "/en/mrqhelp.ix");
  // Equal sizes are required before the loop, since substr throws when its start lies beyond the
  // end of a shorter string.
  ASSERT_EQ(english.size(), czech.size());
  ASSERT_FALSE(czech.empty());
  const std::string contents = czech.substr(0, HelpIndexRecordBytes);
  const std::string englishContents = english.substr(0, HelpIndexRecordBytes);
  for (size_t at = 0; at < czech.size(); at += HelpIndexRecordBytes) {
    SCOPED_TRACE(at / HelpIndexRecordBytes + 1);
    // The records of the two languages are not compared with each other, only the pattern: a
    // record that repeats the first one in Czech must repeat the first one in English too, and the
    // reverse.
    EXPECT_EQ(czech.substr(at, HelpIndexRecordBytes) == contents,
              english.substr(at, HelpIndexRecordBytes) == englishContents);
  }
  // Equal texts would mean that the English folder holds the Czech help.
  EXPECT_NE(ReadHostFile(bin + "/en/mrqhelp.hlp"), ReadHostFile(bin + "/mrqhelp.hlp"));
}

}  // namespace
