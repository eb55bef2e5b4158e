// The help topic sources: UTF-8 text files in a small markup of our own,
// parsed into topics of rows with their links, in the Kamenicky code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The markup, one row of the help window a line:
//
//   # a comment (a line whose first character is '#')
//   @topic 3 rozsviceni       starts topic 3, which links name "rozsviceni"
//   = Nadpis                  a heading: a placed text in the bold font
//   Text s [odkazem](jmeno).  a line; [text](name) links the text to a topic
//
// Every other line, empty ones too, is a line of the topic; empty lines at
// the end of a topic are dropped. A link's text may break over two lines: a
// '[' left open at the end of a line goes on in the next one. A backslash
// before one of [ ] \ = # @ stands for that character itself.

// One link, or one half of a link broken over two lines, as a range of
// bytes of its row's text.
struct SourceLink {
  size_t begin = 0, end = 0;
  std::string target;      // the name of the topic it leads to
  bool continues = false;  // the link goes on in the next row
};

struct SourceRow {
  bool heading = false;
  std::string text;  // Kamenicky
  std::vector<SourceLink> links;
  int line = 0;  // in the source file
};

struct SourceTopic {
  int number = 0;
  std::string name;
  std::string file;
  int line = 0;  // of its @topic line
  std::vector<SourceRow> rows;
};

// Parses one source file and appends its topics. Each fault of the markup
// appends one message "file:line: what" to errors.
void ParseHelpSource(const std::string& file, std::string_view text, std::vector<SourceTopic>* topics,
                     std::vector<std::string>* errors);

// "file:line: message"
std::string SourceError(const std::string& file, int line, const std::string& message);
