#include "tools/mrqtool/presentation_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(MrqtoolPresentation, MakeThenListKeepsFileOrder) {
  ScratchFolder folder;
  std::vector<std::string> args{folder.File("show.mrq"), "--dir", "C:\\OBRÁZKY"};
  for (int i = 1; i <= 25; ++i) args.push_back("PIC" + std::to_string(i) + ".PCX:draw=" + std::to_string(i % 13));
  ProgramRun make = RunProgram("mrqtool", [&] {
    std::vector<std::string> all{"make"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }());
  ASSERT_EQ(make.exitCode, 0) << make.err;
  EXPECT_EQ(ReadHostFile(folder.File("show.mrq")).size(), 25u * 89u);

  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("show.mrq")});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "1\tPIC1.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[7], "8\tPIC8.PCX\t*\t8 Šnek dovnitř\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[11], "12\tPIC12.PCX\t*\t12 Žaluzie\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[12], "13\tPIC13.PCX\t*\t0\t5\t1 Bez efektu\tC:\\OBRÁZKY\\");
  EXPECT_EQ(lines[24].substr(0, 13), "25\tPIC25.PCX\t");
}

TEST(MrqtoolPresentation, SlideOptions) {
  ScratchFolder folder;
  ProgramRun make = RunProgram(
      "mrqtool", {"make", folder.File("a.mrq"), "A.GIF:time=255:erase=13:unmarked", "B.BMP:draw=2:erase=2:time=0"});
  ASSERT_EQ(make.exitCode, 0) << make.err;
  ProgramRun list = RunProgram("mrqtool", {"list", folder.File("a.mrq")});
  EXPECT_EQ(list.out,
            "1\tA.GIF\t\t1 Bez efektu\t255\t13 Nesmazávat\t\n"
            "2\tB.BMP\t*\t2 Rozsvícení\t0\t2 Zhasnutí\t\n");
}

TEST(MrqtoolPresentation, MalformedArgumentsGiveUsage) {
  ScratchFolder folder;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"list"},
      {"list", "a", "b"},
      {"make"},
      {"make", folder.File("x.mrq"), "TOOLONGNAME1.PCX"},
      {"make", folder.File("x.mrq"), "A.PCX:time=256"},
      {"make", folder.File("x.mrq"), "A.PCX:draw=x"},
      {"make", folder.File("x.mrq"), "A.PCX:shiny"},
      {"make", folder.File("x.mrq"), "--dir"},
  };
  for (const auto& args : cases) {
    ProgramRun run = RunProgram("mrqtool", args);
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

TEST(MrqtoolPresentation, ListOfAFileThatIsNotAPresentation) {
  ScratchFolder folder;
  WriteHostFile(folder.File("bad.mrq"), std::string(90, 'x'));
  ProgramRun run = RunProgram("mrqtool", {"list", folder.File("bad.mrq")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("bad.mrq"), std::string::npos);
}

}  // namespace
