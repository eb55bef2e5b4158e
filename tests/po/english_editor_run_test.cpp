// mrqedit end to end in English and in Czech: one edit by the hot keys of
// each language saves the same file byte for byte, and the English screens
// on the way match the golden PNGs in golden/ (MRQ_UPDATE_GOLDEN=1 writes
// them anew: look at them before committing them).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/test_support.h"

namespace {

constexpr size_t RecordSize = 89;
constexpr size_t MarkedAt = 13, DrawAt = 14, TimeAt = 16, EraseAt = 17;

// The locale variables of a run, whatever those of the test's own shell.
std::map<std::string, std::string> Locale(const std::string& lang) {
  return {{"LANG", lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
}

class EnglishEditorRun : public ::testing::Test {
 protected:
  // A presentation of three slides in a folder of its own; mrqedit edits it
  // with the script in which "{x}" stands for the hot key of the language.
  std::string Edit(const std::string& folder, const std::string& lang, const std::map<std::string, std::string>& keys,
                   ProgramRun* run) {
    const std::string drive = scratch.File(folder);
    mkdir(drive.c_str(), 0755);
    mkdir((drive + "/temp").c_str(), 0755);
    ProgramRun made = RunProgram("mrqtool", {"make", "PREZ.MRQ", "pics/A.PCX", "pics/B.GIF:draw=3", "pics/C.BMP:time=2"},
                                 {{"MRQ_DRIVE_C", drive}, {"MRQ_QUIET", "1"}}, drive);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    original = ReadHostFile(drive + "/PREZ.MRQ");
    std::string script =
        "0.5 snapshot @list\n"
        // Slide 2: draw effect 7 by its hot letter in the menu.
        "1.0 key Down\n1.3 key Right\n1.6 key Right\n1.9 key Enter\n"
        "2.5 snapshot @menu_draw\n"
        "2.8 key Alt+{right}\n3.1 key Enter\n"
        // Its time: the field by the label's hot letter, 2 digits deleted, 1 typed before the 5.
        "3.5 key Right\n3.8 key Enter\n"
        "4.3 key Alt+{time}\n4.6 key Del\n4.9 key Del\n5.2 key 1\n"
        "5.7 snapshot @time_dialog\n"
        "6.0 key Enter\n"
        // Its erase effect: 13, the picture kept.
        "6.3 key Right\n6.6 key Enter\n"
        "7.1 snapshot @menu_erase\n"
        "7.4 key Alt+{keep}\n7.7 key Enter\n"
        // Its mark off; slide 1 deleted by the toolbar's hot key.
        "8.0 key Left\n8.3 key Left\n8.6 key Left\n8.9 key Enter\n"
        "9.2 key Up\n9.5 key Alt+{delete}\n"
        "9.9 key F1\n10.4 snapshot @help\n10.7 key Esc\n"
        "11.0 key F2\n11.5 snapshot @saved\n"
        // One more change, and the end saves it through the question.
        "12.0 key Enter\n12.5 key Esc\n13.0 snapshot @question\n13.3 key Alt+{save}\n";
    for (const auto& [name, key] : keys) {
      const std::string mark = "{" + name + "}";
      for (size_t at = script.find(mark); at != std::string::npos; at = script.find(mark)) {
        script.replace(at, mark.size(), key);
      }
    }
    for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
      size_t end = script.find_first_of(" \n", at);
      script.replace(at, end - at, Shot(folder, script.substr(at + 1, end - at - 1)));
    }
    WriteHostFile(drive + "/edit.script", script);
    std::map<std::string, std::string> env = Locale(lang);
    env["MRQ_DRIVE_C"] = drive;
    env["TEMP"] = "C:\\temp";
    env["MRQ_CLOCK"] = "virtual";
    env["MRQ_SCRIPT"] = drive + "/edit.script";
    *run = RunProgram("mrqedit", {"PREZ.MRQ"}, env, drive);
    return ReadHostFile(drive + "/PREZ.MRQ");
  }

  std::string Shot(const std::string& folder, const std::string& name) const {
    return scratch.File(folder + "/" + name + ".png");
  }

  void ExpectGolden(const std::string& name) const {
    const std::string golden = std::string(MRQ_TEST_SOURCE_DIR) + "/golden/editor_" + name + ".png";
    if (std::getenv("MRQ_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::copy_file(Shot("en", name), golden, std::filesystem::copy_options::overwrite_existing);
    }
    RgbImage expected, actual;
    ASSERT_TRUE(ReadPng(golden, &expected)) << golden;
    ASSERT_TRUE(ReadPng(Shot("en", name), &actual)) << Shot("en", name);
    EXPECT_EQ(CompareImages(expected, actual), "") << golden;
  }

  ScratchFolder scratch;
  std::string original;
};

TEST_F(EnglishEditorRun, TheSameEditByEachLanguagesHotKeysSavesTheSameFile) {
  ProgramRun czechRun, englishRun;
  const std::string czech = Edit("cs", "cs_CZ.UTF-8",
                                 {{"right", "p"}, {"time", "a"}, {"keep", "s"}, {"delete", "s"}, {"save", "u"}}, &czechRun);
  EXPECT_EQ(czechRun.exitCode, 0) << czechRun.err;
  const std::string english = Edit("en", "en_US.UTF-8",
                                   {{"right", "r"}, {"time", "t"}, {"keep", "k"}, {"delete", "d"}, {"save", "s"}},
                                   &englishRun);
  EXPECT_EQ(englishRun.exitCode, 0) << englishRun.err;
  EXPECT_EQ(english, czech);

  // What the edit made of the slides: B.GIF first, with draw effect 7, time
  // 15, erase effect 13, marked again by the change after the save.
  ASSERT_EQ(english.size(), 2 * RecordSize);
  std::string expected = original.substr(RecordSize, RecordSize);
  expected[DrawAt] = 7;
  expected[TimeAt] = 15;
  expected[EraseAt] = 13;
  EXPECT_EQ(english.substr(0, RecordSize), expected);
  EXPECT_EQ(english[MarkedAt], 1);
  EXPECT_EQ(english.substr(RecordSize), original.substr(2 * RecordSize));

  for (const char* name : {"list", "menu_draw", "time_dialog", "menu_erase", "help", "saved", "question"}) {
    SCOPED_TRACE(name);
    ExpectGolden(name);
  }
}

// The window closed on unsaved changes that cannot be kept (a folder stands
// where the recovery file would go): the English line on stderr
// ends where the reason begins, and the reason, in the language of the
// screen, is a line of its own.
TEST_F(EnglishEditorRun, AReasonInTheScreensLanguageIsALineOfItsOwn) {
  for (const char* lang : {"C", "en_US.UTF-8"}) {
    SCOPED_TRACE(lang);
    const std::string drive = scratch.File(lang);
    mkdir(drive.c_str(), 0755);
    mkdir((drive + "/temp").c_str(), 0755);
    mkdir((drive + "/PREZ.MRQ.REC").c_str(), 0755);
    ASSERT_EQ(RunProgram("mrqtool", {"make", "PREZ.MRQ", "A.PCX"}, {{"MRQ_DRIVE_C", drive}, {"MRQ_QUIET", "1"}}, drive)
                  .exitCode,
              0);
    WriteHostFile(drive + "/edit.script", "0.5 key Right\n0.8 key Enter\n");
    std::map<std::string, std::string> env = Locale(lang);
    env.insert({{"MRQ_DRIVE_C", drive}, {"TEMP", "C:\\temp"}, {"MRQ_CLOCK", "virtual"},
                {"MRQ_SCRIPT", drive + "/edit.script"}});
    ProgramRun run = RunProgram("mrqedit", {"PREZ.MRQ"}, env, drive);
    EXPECT_EQ(run.exitCode, 1);
    const std::string reason = std::string(lang) == "C" ? "Prezentaci nelze uložit: nový soubor nelze vytvořit: "
                                                        : "The presentation cannot be saved: the new file cannot be made: ";
    EXPECT_NE(run.err.find("\nmrqedit: the window was closed on unsaved changes, and they cannot be kept in "
                           "PREZ.MRQ.REC:\nmrqedit: " + reason),
              std::string::npos)
        << run.err;
  }
}

// The player's banner and end texts follow the locale (English under any
// but C and Czech); its stderr line is English in every one.
TEST(PlayerInEnglish, TheBannerAndEndTextsFollowTheLocale) {
  ScratchFolder scratch;
  for (const char* lang : {"C", "cs_CZ.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> env = Locale(lang);
    env["MRQ_CLOCK"] = "virtual";
    ProgramRun run = RunProgram("mrq", {"MISSING.MRQ"}, env, scratch.path());
    EXPECT_EQ(run.exitCode, 0);
    const bool english = std::string(lang) != "C" && std::string(lang).rfind("cs", 0) != 0;
    EXPECT_EQ(run.out, english ? "\nMRQ 1.0 - stand-alone presentation module\n"
                                 "Presentation player on an emulated PC\n\n"
                                 "Invalid presentation data file !\n\n"
                                 "Example: MRQ prez1.mrq c\n"
                                 "prez1.mrq - presentation data file\n"
                                 "c         - the presentation repeats until Esc (optional parameter)\n\n"
                               : "\nMRQ 1.0 - samostatny prezentacny modul\n"
                                 "Prehravac prezentaci na emulovanem PC\n\n"
                                 "Nekorektni datovy soubor prezentace !\n\n"
                                 "Priklad: MRQ prez1.mrq c\n"
                                 "prez1.mrq - datovy soubor prezentace\n"
                                 "c         - prezentace se ma spoustet cyklicky (nepovinny parametr)\n\n");
    EXPECT_NE(run.err.find("mrq: cannot read the presentation MISSING.MRQ"), std::string::npos) << run.err;
  }
}

}  // namespace
