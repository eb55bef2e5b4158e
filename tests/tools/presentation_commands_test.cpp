/*
 * Runs mrqtool as a separate process and judges it by exit code, output streams and the files it
 * leaves. Most tests write a presentation with make and read it back with list, so the two
 * commands check each other; others lay out the 89-byte slide records by hand to feed list
 * contents that make would not produce. Each test works in a ScratchFolder of its own, and the
 * expected lines have tab-separated fields: slide number, file name, mark, draw effect, time,
 * erase effect and directory.
 */
#include "tools/mrqtool/presentation_commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// getline drops the line ends and gives no empty last line, so "a\n" counts as one line; the
// checks on the number of lines rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A 2 x 2 uncompressed 24-bit BMP, which the player loads.
std::string SmallBmp() {
  // Writes the low byte first: le(70, 4) gives 70, 0, 0, 0.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  // A row of two pixels takes 6 bytes and is padded to 8, as BMP rows end on a multiple of 4; two
  // rows make 16.
  std::string pixels(16, '\x40');
  // The fields add up to the 40 bytes that the first one states: 4 + 4 + 4 + 2 + 2 + 24. The zeros
  // at the end include the compression field, which means uncompressed.
  std::string info = le(40, 4) + le(2, 4) + le(2, 4) + le(1, 2) + le(24, 2) + std::string(24, '\0');
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header, and the
  // whole file is 70 bytes.
  return "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) + info + pixels;
}

TEST(MrqtoolPresentation, MakeThenListKeepsFileOrder) {
  ScratchFolder folder;
  std::vector<std::string> args{"make", folder.File("show.mrq"), "--dir", "C:\\OBRÁZKY"};
  // i % 12 + 1 stays within the draw effects 1 to 12: picture 1 gets effect 2, picture 11 gets 12
  // and picture 12 comes round to 1.
  for (int i = 1; i <= 25; ++i) args.push_back("PIC" + std::to_string(i) + ".PCX:draw=" + std::to_string(i % 12 + 1));
  ProgramRun make = RunProgram("mrqtool", args);
  ASSERT_EQ(make.exitCode, 0) << make.err;
  EXPECT_EQ(ReadHostFile(folder.File("show.mrq")).size(), 25u * 89u);

  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("show.mrq")});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 25u);
  // A slide without further options is marked, has time 5 and erase effect 1, and the directory
  // gets a closing backslash that --dir did not have.
  EXPECT_EQ(lines[0], "1\tPIC1.PCX\t*\t2 Rozsvícení\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[6], "7\tPIC7.PCX\t*\t8 Šnek dovnitř\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[10], "11\tPIC11.PCX\t*\t12 Žaluzie\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[11], "12\tPIC12.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  // The 13 characters are the number and the name with their tabs; the last slide shows that the
  // order is that of the arguments, not of sorted names.
  EXPECT_EQ(lines[24].substr(0, 13), "25\tPIC25.PCX\t");
}

TEST(MrqtoolPresentation, SlideOptions) {
  ScratchFolder folder;
  ProgramRun make = RunProgram(
      "mrqtool", {"make", folder.File("a.mrq"), "A.GIF:time=255:erase=13:unmarked", "B.BMP:draw=2:erase=2:time=0"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("a.mrq")});
  // The same number names different effects for drawing and erasing, as slide 2 shows, and 13
  // exists only for erasing. Bare names without --dir leave the directory empty, so the lines end
  // in a tab.
  EXPECT_EQ(list.out,
            "1\tA.GIF\t\t1 Bez efektu\t255\t13 Nesmazávat\t\n"
            "2\tB.BMP\t*\t2 Rozsvícení\t0\t2 Zhasnutí\t\n");
}

// --raw stores any 16-bit effect number; list shows a number the player has
// no effect for as the number alone.
TEST(MrqtoolPresentation, RawEffectsAreListedAsNumbers) {
  ScratchFolder folder;
  // The numbers lie just outside both ranges, 0 and 13 for drawing and 14 for erasing, and 65535
  // is the largest that 16 bits hold.
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("r.mrq"), "--raw", "A.GIF:draw=0:erase=65535",
                                           "B.GIF:draw=13:erase=14"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("r.mrq")});
  EXPECT_EQ(list.out,
            "1\tA.GIF\t*\t0\t5\t65535\t\n"
            "2\tB.GIF\t*\t13\t5\t14\t\n");
}

TEST(MrqtoolPresentation, MalformedArgumentsGiveUsageAndLeaveTheFile) {
  ScratchFolder folder;
  const std::string file = folder.File("x.mrq");
  // Numeric cases sit at the edges: times 251 and 256 on either side of the special 255, effects
  // just below and above their ranges. A directory of 70 characters is one more than the 69 bytes
  // left in a record after its length byte at offset 19. --help after the file name is refused
  // too, though directly after the command it is accepted.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"list"},
      {"list", "a", "b"},
      {"list", "--all"},
      {"info"},
      {"info", "A.GIF", "--verbose"},
      {"render", "A.GIF"},
      {"render", "-x", "out.png"},
      {"make"},
      {"make", file},  // no picture: the file that is there would be emptied
      {"make", file, "TOOLONGNAME1.PCX"},
      {"make", file, "A.PCX:time=256"},
      {"make", file, "A.PCX:time=251"},
      {"make", file, "A.PCX:time=300"},
      {"make", file, "A.PCX:draw=x"},
      {"make", file, "A.PCX:draw=0"},
      {"make", file, "A.PCX:draw=13"},
      {"make", file, "A.PCX:draw=65535"},
      {"make", file, "A.PCX:erase=0"},
      {"make", file, "A.PCX:erase=14"},
      {"make", file, "A.PCX:draw=-1"},
      {"make", file, "A.PCX:draw=+2"},
      {"make", file, "A.PCX:shiny"},
      {"make", file, "日本.gif"},
      {"make", file, "A\x01.GIF"},
      {"make", file, "--help"},
      {"make", file, "--dir=C:\\日本", "A.GIF"},
      {"make", file, "--raw=1", "A.GIF"},
      {"make", file, "-v", "A.GIF"},
      {"make", file, "--dir"},
      {"make", file, "--dir", "C:\\日本", "A.GIF"},
      {"make", file, "--dir", std::string(70, 'D'), "A.GIF"},
  };
  for (const auto& args : cases) {
    // Written anew for each case, so that one case that damages the file does not make the
    // following ones fail as well.
    WriteHostFile(file, std::string(89, 'k'));
    ProgramRun run = RunProgram("mrqtool", args);
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find("usage"), std::string::npos) << shown << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(ReadHostFile(file), std::string(89, 'k')) << shown;
  }
}

// The edges of the arguments: the times 250 and 255, --dir=DIR and --dir DIR.
TEST(MrqtoolPresentation, TimesAndOptionForms) {
  ScratchFolder folder;
  // A --dir holds for the pictures after it until the next one, so A.GIF gets C:\X and B.GIF gets
  // C:\Y.
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("t.mrq"), "--dir=C:\\X", "A.GIF:time=250", "--dir",
                                           "C:\\Y", "B.GIF:time=255"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  EXPECT_EQ(RunProgram("mrqtool", {"list", folder.File("t.mrq")}).out,
            "1\tA.GIF\t*\t1 Bez efektu\t250\t1 Bez efektu\tC:\\X\\\n"
            "2\tB.GIF\t*\t1 Bez efektu\t255\t1 Bez efektu\tC:\\Y\\\n");
  make = RunProgram("mrqtool", {"make", folder.File("t.mrq"), "A.GIF:time=300"});
  EXPECT_EQ(make.exitCode, 2);
  EXPECT_NE(make.err.find("time=0, 1..250 or 255"), std::string::npos) << make.err;
}

TEST(MrqtoolPresentation, AnEmptyPresentationIsMadeOnlyAnew) {
  ScratchFolder folder;
  // The counterpart of the refused make without pictures: here no file of that name exists, so an
  // empty one may be created.
  ProgramRun make = RunProgram("mrqtool", {"make", folder.File("empty.mrq")});
  EXPECT_EQ(make.exitCode, 0) << make.err;
  EXPECT_TRUE(HostFileExists(folder.File("empty.mrq")));
  EXPECT_EQ(ReadHostFile(folder.File("empty.mrq")), "");
}

TEST(MrqtoolPresentation, ListSaysWhatIsWrongWithTheFile) {
  ScratchFolder folder;
  // 90 bytes is one more than a single record, so the size is no whole number of slides.
  WriteHostFile(folder.File("bad.mrq"), std::string(90, 'x'));
  const struct {
    std::string path;
    const char* reason;
    int exitCode;
  } cases[] = {
      {folder.File("bad.mrq"), "not a presentation file", 1},
      {folder.File("nonexist.mrq"), "file not found", 1},
      // What cannot be read whole as a presentation: exit code 2.
      {folder.path(), "a folder", 2},
      {"/dev/zero", "not a regular file", 2},
      {folder.File("fifo.mrq"), "not a regular file", 2},
      {folder.File("huge.mrq"), "larger than the 32766 slides a presentation can hold", 2},
  };
  // Opening a FIFO for reading blocks while it has no writer, and /dev/zero has no end, so a list
  // that simply read its argument would hang on either instead of exiting with 2.
  ASSERT_EQ(mkfifo(folder.File("fifo.mrq").c_str(), 0644), 0);
  // One record more than the slide list counts, as a sparse file.
  ASSERT_EQ(truncate((WriteHostFile(folder.File("huge.mrq"), ""), folder.File("huge.mrq")).c_str(), 32767 * 89), 0);
  for (const auto& c : cases) {
    ProgramRun run = RunProgram("mrqtool", {"list", c.path});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.path;
    // One line for each failure: the path as given, then the reason.
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.path + ": " + c.reason), std::string::npos) << run.err;
  }
}

// A record read from a file can hold any bytes: control characters are
// escaped, so that each slide stays on one line.
TEST(MrqtoolPresentation, ListEscapesControlCharacters) {
  ScratchFolder folder;
  std::string record(89, '\0');
  // The name is stored as a length byte and up to 12 characters, which is why the next field
  // begins at offset 13.
  record[0] = 5;
  record.replace(1, 5, "A\nB\tC");
  record[13] = 1;  // marked
  record[14] = 1;  // draw effect 1, little-endian
  record[16] = 5;  // time
  record[17] = 1;  // erase effect 1
  record[19] = 4;  // directory length
  record.replace(20, 4, "C:\\\x1b");
  // Two equal records make an unescaped line feed visible as extra lines, where exactly two are
  // expected.
  WriteHostFile(folder.File("ctl.mrq"), record + record);
  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("ctl.mrq")});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 2u) << list.out;
  // The backslash that belongs to the directory is not doubled: of the two before x1B, the second
  // begins the escape.
  EXPECT_EQ(lines[0], "1\tA\\x0AB\\x09C\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\\\x1B");
}

// A picture given with a folder is stored by its bare name, with the folder
// in the DOS form of its drive; pictures the player would not show are
// named on stderr and the file is written all the same (--no-prepare: the
// 24-bit IN.BMP is kept as it is, not prepared).
TEST(MrqtoolPresentation, MakeTakesHostPathsAndWarnsAboutPictures) {
  ScratchFolder folder;
  const std::string drive = folder.File("dos");
  const std::string pics = drive + "/pics/sub";
  ASSERT_EQ(system(("mkdir -p " + pics + " " + folder.File("elsewhere")).c_str()), 0);
  WriteHostFile(pics + "/IN.BMP", SmallBmp());
  WriteHostFile(pics + "/TEXT.GIF", "hello");
  // Drive D is a folder inside drive C, so the same picture can be reached through both.
  std::map<std::string, std::string> env{{"MRQ_DRIVE_C", drive}, {"MRQ_DRIVE_D", pics}};
  // The relative paths are resolved from the working folder, which is the root of drive C. --dir
  // comes after the first three pictures and so affects only the last one.
  ProgramRun make = RunProgram(
      "mrqtool",
      {"make", drive + "/s.mrq", "--no-prepare", "pics/sub/IN.BMP:draw=3", "pics/sub/TEXT.GIF", "pics/GONE.PCX", "--dir",
       "D:\\", "IN.BMP"},
      env, drive);
  ASSERT_EQ(make.exitCode, 0) << make.err;
  std::vector<std::string> warnings = Lines(make.err);
  // The two IN.BMP slides give no warning; the last is found through drive D.
  ASSERT_EQ(warnings.size(), 2u) << make.err;
  EXPECT_NE(warnings[0].find("slide 2, pics/sub/TEXT.GIF: not a picture the player reads"), std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[1].find("slide 3, pics/GONE.PCX: file not found"), std::string::npos) << warnings[1];

  // Pictures in the presentation's folder or below it are stored with the
  // path from there, so that the show can move.
  ProgramRun list = RunProgram("mrqtool", {"list", drive + "/s.mrq"}, env);
  // The first three directories are relative to the folder of s.mrq, while the one given by --dir
  // is stored as written.
  EXPECT_EQ(list.out,
            "1\tIN.BMP\t*\t3 Shora a zdola\t5\t1 Bez efektu\tpics\\sub\\\n"
            "2\tTEXT.GIF\t*\t1 Bez efektu\t5\t1 Bez efektu\tpics\\sub\\\n"
            "3\tGONE.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tpics\\\n"
            "4\tIN.BMP\t*\t1 Bez efektu\t5\t1 Bez efektu\tD:\\\n");
  // A picture elsewhere keeps its folder's DOS path.
  make = RunProgram("mrqtool", {"make", pics + "/u.mrq", "--no-prepare", drive + "/pics/GONE.PCX", "./IN.BMP"}, env,
                    drive);
  ASSERT_EQ(make.exitCode, 0) << make.err;
  EXPECT_EQ(RunProgram("mrqtool", {"list", pics + "/u.mrq"}, env).out,
            "1\tGONE.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\pics\\\n"
            "2\tIN.BMP\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\\n");

  // A folder that no drive reaches cannot be written into a record.
  ProgramRun outside = RunProgram("mrqtool", {"make", drive + "/t.mrq", folder.File("elsewhere") + "/A.BMP"}, env);
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_NE(outside.err.find("no DOS drive holds the folder"), std::string::npos) << outside.err;
  EXPECT_FALSE(HostFileExists(drive + "/t.mrq"));
}

TEST(MrqtoolHelp, HelpAndVersion) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"make", "--help"},
                                                                                     {"info", "--help"}}) {
    // Help that was asked for is a success: it goes to standard output with nothing on standard
    // error, and the same parts are expected whether or not a command comes before --help.
    ProgramRun run = RunProgram("mrqtool", args);
    EXPECT_EQ(run.exitCode, 0) << args[0];
    EXPECT_EQ(run.err, "");
    for (const char* part : {"mrqtool info PICTURE", "mrqtool make PRESENTATION", "mrqtool list", "mrqtool render",
                             "   1  Bez efektu", "  12  Žaluzie", "  13  Nesmazávat", "1 to 250 seconds",
                             "255: until a key, at most 42 min 30 s",
                             "  11  not a PCX, GIF, TIFF or BMP picture; also a file"}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    // The draw effects end at 12.
    EXPECT_EQ(run.out.find("  13  Nesmazávat"), run.out.rfind("  13  ")) << run.out;
  }
  ProgramRun version = RunProgram("mrqtool", {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this tests the prefix.
  EXPECT_EQ(version.out.rfind("mrqtool ", 0), 0u) << version.out;
}

}  // namespace
