// Help files for the help viewer's tests: topics built from placed texts,
// lines and links, written as mrqhelp.ix and mrqhelp.hlp, and a fixture on
// the emulated PC whose program directory holds them.
#pragma once

#include <string>
#include <vector>

#include "player/base/directories.h"
#include "player/ui/help_file.h"
#include "player/ui/help_history.h"
#include "tests/player/ui/toolkit_machine.h"

struct TestPlaced {
  int x = 0, y = 0;
  std::string text;
};

struct TestLink {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, target = 0, partner = 0;
};

struct TestTopic {
  std::vector<TestPlaced> placed;
  std::vector<std::string> lines;
  std::vector<TestLink> links;
};

// A link over columns x1 ... x2 of line row, as the help compiler lays it.
inline TestLink LinkOnRow(int row, int x1, int x2, int target, int partner = 0) {
  int y = HelpFirstLineY + HelpLinePitch * row;
  return TestLink{x1, y, x2, y + HelpLinkHeight, target, partner};
}

inline std::string Le(int value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i) & 0xFF);
  return s;
}

inline std::string LengthPrefixed(const std::string& text) { return static_cast<char>(text.size()) + text; }

inline std::string TopicBlock(const TestTopic& topic) {
  std::string block;
  for (const TestPlaced& p : topic.placed) block += Le(p.x, 2) + Le(p.y, 2) + LengthPrefixed(p.text);
  for (const std::string& line : topic.lines) block += LengthPrefixed(line);
  for (const TestLink& l : topic.links) {
    block += Le(l.x1, 2) + Le(l.y1, 2) + Le(l.x2, 2) + Le(l.y2, 2) + Le(l.target, 2) + static_cast<char>(l.partner);
  }
  return block;
}

inline std::string IndexRecord(int size, int offset, int placed, int lines, int links) {
  return Le(size, 2) + Le(offset, 4) + std::string(8, '\0') + static_cast<char>(placed) + static_cast<char>(lines) +
         static_cast<char>(links);
}

// Topic n + 1 is topics[n]; the text file starts with a few bytes of no topic.
inline void WriteHelpFiles(const ScratchFolder& folder, const std::vector<TestTopic>& topics) {
  std::string index, text = "MRQ";
  for (const TestTopic& topic : topics) {
    std::string block = TopicBlock(topic);
    index += IndexRecord(static_cast<int>(block.size()), static_cast<int>(text.size()),
                         static_cast<int>(topic.placed.size()), static_cast<int>(topic.lines.size()),
                         static_cast<int>(topic.links.size()));
    text += block;
  }
  WriteHostFile(folder.File("mrqhelp.ix"), index);
  WriteHostFile(folder.File("mrqhelp.hlp"), text);
}

inline std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("Radek " + std::to_string(i) + " textu napovedy");
  return lines;
}

// The topics of the tests:
//   1 contents: a heading, links on rows 1 and 2, a link broken over rows 3
//     and 4 (the first half names the second as its partner);
//   2 usage: two lines and a link back to 1;
//   3 thirty lines with placed texts on the empty rows 12 and 27, a link on row 2 to
//     topic 2 and one on row 25 to topic 1;
//   4 thirty lines with one link, on row 25 (off the screen at first);
//   5 twenty-three lines without links;
//   6 two overlapping links on row 1, to 2 and then to 3.
inline std::vector<TestTopic> StandardTopics() {
  TestTopic contents;
  contents.placed = {{17, 65, "Obsah"}};
  contents.lines = {"", "Prehravani prezentace", "Efekty a casy", "Odkaz pres dva", "radky a dost", "Bez odkazu"};
  contents.links = {LinkOnRow(1, 17, 120, 3), LinkOnRow(2, 17, 80, 4), LinkOnRow(3, 60, 130, 5, 1),
                    LinkOnRow(4, 17, 50, 5)};
  TestTopic usage;
  usage.lines = {"Pouziti napovedy", "Zpet na obsah"};
  usage.links = {LinkOnRow(1, 17, 110, 1)};
  TestTopic thirty;
  thirty.placed = {{100, HelpFirstLineY + HelpLinePitch * 12, "Uprostred"},
                   {100, HelpFirstLineY + HelpLinePitch * 27, "Dole"}};
  thirty.lines = NumberedLines(30);
  thirty.lines[12] = thirty.lines[27] = "";  // the rows of the placed texts
  thirty.links = {LinkOnRow(2, 17, 60, 2), LinkOnRow(25, 17, 60, 1)};
  TestTopic farLink;
  farLink.lines = NumberedLines(30);
  farLink.links = {LinkOnRow(25, 17, 60, 1)};
  TestTopic full;
  full.lines = NumberedLines(23);
  TestTopic overlapping;
  overlapping.lines = {"", "Dva odkazy pres sebe"};
  overlapping.links = {LinkOnRow(1, 17, 120, 2), LinkOnRow(1, 60, 160, 3)};
  return {contents, usage, thirty, farLink, full, overlapping};
}

class HelpViewerTest : public ToolkitTest {
 protected:
  void SetUp() override {
    StartToolkit(machine);
    savedProgramDirectory = ProgramDirectory;
    ProgramDirectory = "C:\\";
    ResetHelpHistory();
    WriteHelpFiles(scratch, StandardTopics());
  }
  void TearDown() override {
    ResetHelpHistory();
    ProgramDirectory = savedProgramDirectory;
    ToolkitTest::TearDown();
  }

  // The window lies centred on the 640 x 480 screen.
  static constexpr int WindowX = (639 - 334) / 2, WindowY = 0;
  // Screen position of a point of the window.
  static int ScreenX(int x) { return WindowX + x; }
  static int ScreenY(int y) { return WindowY + y; }

  ToolkitMachine machine;  // a derived fixture may change it in its constructor
  std::string savedProgramDirectory;
};
