/*
 * Lays out parsed help topics as two files: a text file of topic blocks and an index with one
 * fixed-size record per topic number. CompileHelp hands the topics to a Compiler, whose Run first
 * registers the numbers and names, then lets Lay build each block, and last writes the index.
 * Names must all be known before the first block, since links may lead to later topics. Messages
 * are collected in one list, so a run can report several faults, and any fault empties the output.
 */
#include "tools/helpc/help_compiler.h"

#include <cstdint>
#include <map>

#include "player/display/bitmap_text.h"
#include "player/ui/help_file.h"

namespace {

constexpr int LargestCount = 255;       // the counts of an index record are bytes
constexpr int LargestBlock = 0xFFFF;    // the block size is 16-bit
constexpr int LargestWidth = HelpTextRight - HelpLineX + 1;

void Put16(std::string* out, int value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8 & 0xFF));
}

void Put32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The length byte holds 255 at most. A longer text has already drawn an error from Measure, so its
// cut length never leaves CompileHelp.
void PutString(std::string* out, const std::string& text) {
  out->push_back(static_cast<char>(text.size()));
  *out += text;
}

struct Block {
  std::string placedTexts, lines, links;
  int placedCount = 0, lineCount = 0, linkCount = 0;
};

// The maps hold pointers into the topics given to Run, which must stay unmoved while it works.
class Compiler {
 public:
  explicit Compiler(std::vector<std::string>* errors) : errors_(errors) {}

  bool Run(const std::vector<SourceTopic>& topics, HelpFiles* out) {
    for (const SourceTopic& topic : topics) {
      // emplace keeps the first entry when the key is taken, so number and name point at the
      // earlier topic for the message.
      auto [number, newNumber] = byNumber_.emplace(topic.number, &topic);
      if (!newNumber) Twice(topic, "topic " + std::to_string(topic.number), *number->second);
      auto [name, newName] = byName_.emplace(topic.name, &topic);
      if (!newName) Twice(topic, "a topic named '" + topic.name + "'", *name->second);
    }
    if (byNumber_.count(1) == 0) errors_->push_back("helpc: no topic 1, the contents, which every other number shows");
    if (!errors_->empty()) return false;

    std::map<int, std::string> records;
    for (const auto& [number, topic] : byNumber_) {
      Block block = Lay(*topic);
      std::string bytes = block.placedTexts + block.lines + block.links;
      if (bytes.size() > LargestBlock) Error(*topic, topic->line, "the topic takes more than 65535 bytes");
      std::string& record = records[number];
      Put16(&record, static_cast<int>(bytes.size()));
      // The offset is the length of the text so far and must be taken before the block is
      // appended. With 2 + 4 + 8 + 3 bytes a record takes 17.
      Put32(&record, static_cast<uint32_t>(out->text.size()));
      record += std::string(8, '\0');
      record.push_back(static_cast<char>(block.placedCount));
      record.push_back(static_cast<char>(block.lineCount));
      record.push_back(static_cast<char>(block.linkCount));
      out->text += bytes;
    }
    if (!errors_->empty()) return false;
    for (int number = 1; number <= records.rbegin()->first; ++number) {
      // For topics 1, 2 and 5 the numbers 3 and 4 get a copy of record 1, which points at the same
      // block, so no text is stored twice.
      auto record = records.find(number);
      out->index += record != records.end() ? record->second : records[1];
    }
    return true;
  }

 private:
  void Error(const SourceTopic& topic, int line, const std::string& message) {
    errors_->push_back(SourceError(topic.file, line, message));
  }

  void Twice(const SourceTopic& topic, const std::string& what, const SourceTopic& first) {
    Error(topic, topic.line, what + " is defined twice (first at " + first.file + ":" + std::to_string(first.line) + ")");
  }

  // Pixels the text takes in the font, and a message when it would reach
  // under the scroll bar.
  int Measure(const SourceTopic& topic, const SourceRow& row, uint8_t font) {
    // The font stays selected, and Lay measures link positions with it afterwards.
    SelectFont(font);
    int width = TextWidth(row.text);
    if (row.text.size() > LargestCount) {
      Error(topic, row.line, "the row has more than 255 characters");
    } else if (width > LargestWidth) {
      Error(topic, row.line, std::string(row.heading ? "the heading" : "the line") + " is " + std::to_string(width) +
                                 " pixels wide; the help window shows " + std::to_string(LargestWidth));
    }
    return width;
  }

  Block Lay(const SourceTopic& topic) {
    Block block;
    if (topic.rows.size() > LargestCount) {
      Error(topic, topic.line, "the topic has " + std::to_string(topic.rows.size()) + " lines; at most 255 fit");
      return block;
    }
    std::vector<const SourceLink*> links;
    std::vector<int> linkLines;
    for (size_t k = 0; k < topic.rows.size(); ++k) {
      const SourceRow& row = topic.rows[k];
      const int y = HelpFirstLineY + HelpLinePitch * static_cast<int>(k);
      ++block.lineCount;
      if (row.heading) {
        Measure(topic, row, HelpTextFont);
        ++block.placedCount;
        Put16(&block.placedTexts, HelpLineX);
        Put16(&block.placedTexts, y);
        PutString(&block.placedTexts, row.text);
        // An empty line keeps the heading's row in the list, so the lines below stay at their
        // places.
        PutString(&block.lines, "");
        continue;
      }
      Measure(topic, row, HelpLineFont);
      PutString(&block.lines, row.text);
      for (const SourceLink& link : row.links) {
        // begin and end are byte offsets, end one past the link. If the text takes 40 pixels up to
        // begin and 90 up to end, the link covers pixels 40 to 89 from HelpLineX.
        int x1 = HelpLineX + TextWidth(std::string_view(row.text).substr(0, link.begin));
        int x2 = HelpLineX + TextWidth(std::string_view(row.text).substr(0, link.end)) - 1;
        Put16(&block.links, x1);
        Put16(&block.links, y);
        Put16(&block.links, x2);
        Put16(&block.links, y + HelpLinkHeight);
        links.push_back(&link);
        linkLines.push_back(row.line);
        block.links.append(3, '\0');  // target and partner, filled below
      }
    }
    if (links.size() > LargestCount) {
      Error(topic, topic.line, "the topic has " + std::to_string(links.size()) + " links; at most 255 fit");
      return block;
    }
    block.linkCount = static_cast<int>(links.size());
    for (size_t i = 0; i < links.size(); ++i) {
      // The first half of a broken link leads where its second half, the
      // next record, leads, and names that record as its partner.
      const SourceLink& link = links[i]->continues && i + 1 < links.size() ? *links[i + 1] : *links[i];
      auto target = byName_.find(link.target);
      int number = 0;
      if (target != byName_.end()) {
        number = target->second->number;
      } else if (!links[i]->continues) {
        // Only the half that closes the link reports; the first half looks up the same name and
        // would double the message.
        Error(topic, linkLines[i], "a link to the topic '" + link.target + "', which no source defines");
      }
      std::string field;
      Put16(&field, number);
      field.push_back(static_cast<char>(links[i]->continues ? 1 : 0));
      // The four coordinates fill bytes 0 to 7 of a record, so the three bytes set aside start at
      // 8.
      block.links.replace(i * HelpLinkRecordBytes + 8, 3, field);
    }
    return block;
  }

  std::vector<std::string>* errors_;
  std::map<int, const SourceTopic*> byNumber_;
  std::map<std::string, const SourceTopic*> byName_;
};

}  // namespace

bool CompileHelp(const std::vector<SourceTopic>& topics, HelpFiles* out, std::vector<std::string>* errors) {
  *out = HelpFiles{};
  size_t errorsBefore = errors->size();
  // A list of its own lets Run take any entry as its own failure, even when the caller's list
  // already holds messages.
  std::vector<std::string> found;
  Compiler compiler(&found);
  bool ok = compiler.Run(topics, out);
  errors->insert(errors->end(), found.begin(), found.end());
  if (!ok) *out = HelpFiles{};
  return ok && errors->size() == errorsBefore;
}
