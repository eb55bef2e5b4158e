/*
 * Turns marked-up UTF-8 text into topics of rows in a single pass, line by line. ParseHelpSource
 * cuts the lines and hands them, numbered, to a SourceParser, which sorts comments, directives and
 * rows; a row goes through Inline for its escapes and links, and Append converts its text to
 * Kamenicky. Between rows the parser keeps the topic being filled and whether a link is still
 * open. Faults go to the caller's list and parsing continues, so one run can report several. End
 * has to follow the last line, because only closing a topic trims its empty rows and reports a
 * link left open.
 */
#include "tools/helpc/help_source.h"

#include <charconv>

#include "platform/dos/codepage.h"

namespace {

constexpr int LargestTopic = 32767;  // link targets are signed 16-bit

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A backslash before any other character is no escape: both characters then stay in the text.
bool Escapable(char c) { return c == '[' || c == ']' || c == '\\' || c == '=' || c == '#' || c == '@'; }

// The parse of one file: the topic being filled and the link left open at
// the end of the last row.
class SourceParser {
 public:
  SourceParser(const std::string& file, std::vector<SourceTopic>* topics, std::vector<std::string>* errors)
      : file_(file), topics_(topics), errors_(errors) {}

  void Line(std::string_view text, int line) {
    line_ = line;
    // Comments leave before the check of the open link, so a comment line may stand between the
    // two halves of a broken link.
    if (!text.empty() && text[0] == '#') return;
    if (text.starts_with("@")) {
      // The old topic is closed before the directive is checked. After a faulty directive no topic
      // is open, so the text below it is not added to the previous topic.
      EndTopic();
      Directive(text);
      return;
    }
    if (topic_ == nullptr) {
      if (!text.empty()) Error("text before the first @topic");
      return;
    }
    SourceRow row;
    row.line = line;
    // Trailing spaces are already cut, so a heading without text arrives as a bare "=". A line
    // such as "=x" is ordinary text.
    if (text == "=" || text.starts_with("= ")) {
      row.heading = true;
      text.remove_prefix(text.size() > 1 ? 2 : 1);
    }
    if (openLink_ && (row.heading || text.empty())) {
      Error("the link opened in the line before ends in no line");
      // Cleared so that Inline starts this row outside a link and the fault is not reported again.
      openLink_ = false;
    }
    Inline(text, &row);
    topic_->rows.push_back(std::move(row));
  }

  void End() { EndTopic(); }

 private:
  void Error(const std::string& message) { errors_->push_back(SourceError(file_, line_, message)); }

  void Directive(std::string_view text) {
    std::string_view word = text.substr(0, text.find(' '));
    if (word != "@topic") {
      Error("unknown directive '" + std::string(word) + "' (only @topic)");
      return;
    }
    std::string_view rest = text.substr(word.size());
    while (rest.starts_with(" ")) rest.remove_prefix(1);
    int number = 0;
    auto [end, problem] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    // from_chars stops at the first character that is no digit and reports overflow through
    // problem. The space required next rejects "12abc"; for "3 rozsviceni" the number is 3 and "
    // rozsviceni" remains.
    if (problem != std::errc() || number < 1 || number > LargestTopic || !rest.starts_with(" ")) {
      Error("@topic needs a number from 1 to 32767 and a name");
      return;
    }
    while (rest.starts_with(" ")) rest.remove_prefix(1);
    if (rest.empty()) {
      Error("@topic needs a name after its number");
      return;
    }
    for (char c : rest) {
      if (!IsNameCharacter(c)) {
        Error("a topic name is made of letters a-z, digits, '-' and '_'");
        return;
      }
    }
    topics_->push_back(SourceTopic{number, std::string(rest), file_, line_, {}});
    // Points into the vector, whose growth may move its elements. That holds because EndTopic
    // clears the pointer before the next topic is pushed.
    topic_ = &topics_->back();
  }

  // Appends a piece of UTF-8 text to the row in Kamenicky.
  void Append(std::string_view utf8, SourceRow* row) {
    for (char c : utf8) {
      // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
      // negative there and pass for control characters.
      if (static_cast<unsigned char>(c) < 32) {
        Error("a control character (a tab?) in the text");
        return;
      }
    }
    std::string kamenicky = Utf8ToKamenicky(utf8);
    // Converting back and comparing finds characters that were lost or replaced on the way.
    if (KamenickyToUtf8(kamenicky) != utf8) Error("a character that the Kamenicky code page does not have");
    row->text += kamenicky;
  }

  // The text of a row with its escapes and links.
  void Inline(std::string_view text, SourceRow* row) {
    // Link ranges count bytes of the converted row text, not of the source. "Text s
    // [odkazem](jmeno)." gives the text "Text s odkazem." and a link from 7 to 14. A link
    // continued from the row before begins at 0.
    size_t linkBegin = 0;
    bool inLink = openLink_;
    bool continued = openLink_;
    openLink_ = false;
    std::string piece;
    auto flush = [&] {
      Append(piece, row);
      piece.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\\' && i + 1 < text.size() && Escapable(text[i + 1])) {
        piece += text[++i];
      } else if (c == '[') {
        if (inLink) {
          Error("a '[' inside a link (write \\[ for the character)");
          return;
        }
        // The pending piece has to reach the row first, since its converted length is where the
        // link begins.
        flush();
        inLink = true;
        linkBegin = row->text.size();
      } else if (c == ']' && inLink) {
        flush();
        size_t close = text.find(')', i);
        if (i + 1 >= text.size() || text[i + 1] != '(' || close == std::string_view::npos) {
          Error("a link's text must be followed by (name of a topic)");
          return;
        }
        std::string target(text.substr(i + 2, close - i - 2));
        if (target.empty()) Error("a link without the name of its topic");
        if (row->text.size() == linkBegin) Error("a link without text");
        row->links.push_back(SourceLink{linkBegin, row->text.size(), target, false});
        inLink = false;
        // Goes on after the ')', so that the topic's name does not become text.
        i = close;
      } else {
        piece += c;
      }
    }
    flush();
    if (row->heading && (inLink || !row->links.empty())) {
      Error("a heading cannot hold a link");
    } else if (inLink) {
      // An empty list here means that the link carried into this row never closed. If it did
      // close, a new link may open in the same row and go on in the next.
      if (continued && row->links.empty()) {
        Error("a link may break over two lines, not more");
      } else if (row->text.size() == linkBegin) {
        Error("a '[' at the end of a line (write \\[ for the character)");
      } else {
        openLink_ = true;
        // The first half; it leads where the second half, the first link
        // of the next row, leads.
        row->links.push_back(SourceLink{linkBegin, row->text.size(), {}, true});
      }
    }
  }

  void EndTopic() {
    if (openLink_) Error("a link left open at the end of the topic");
    openLink_ = false;
    if (topic_ == nullptr) return;
    // An empty heading is kept, as it is still a row of its own; only plain empty rows are
    // trimmed.
    while (!topic_->rows.empty() && topic_->rows.back().text.empty() && !topic_->rows.back().heading) {
      topic_->rows.pop_back();
    }
    topic_ = nullptr;
  }

  const std::string& file_;
  std::vector<SourceTopic>* topics_;
  std::vector<std::string>* errors_;
  SourceTopic* topic_ = nullptr;
  int line_ = 0;
  bool openLink_ = false;  // the last row ended inside a link
};

}  // namespace

std::string SourceError(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

void ParseHelpSource(const std::string& file, std::string_view text, std::vector<SourceTopic>* topics,
                     std::vector<std::string>* errors) {
  SourceParser parser(file, topics, errors);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // the byte order mark some editors write
  int line = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    // Cutting '\r' makes files with CRLF line ends parse like those with LF.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!row.empty() && (row.back() == '\r' || row.back() == ' ')) row.remove_suffix(1);
    parser.Line(row, ++line);
  }
  parser.End();
}
