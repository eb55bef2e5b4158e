// The help topics: the index mrqhelp.ix and the text file mrqhelp.hlp in the
// program directory, read one topic block at a time for the help viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/memory_arena.h"

inline constexpr const char* HelpIndexFileName = "mrqhelp.ix";
inline constexpr const char* HelpTextFileName = "mrqhelp.hlp";

// The folder of the help files in the language of the messages: the
// program directory for the Czech topics, its folder en\ for the English.
std::string HelpFolder();

// The index is a sequence of 17-byte records without a header; record k
// describes topic k + 1. Little-endian: block size (2, unsigned), block
// offset in the text file (4), 8 bytes of our own (written as zeros), then
// the counts of placed texts, lines and link records (1 byte each).
inline constexpr uint32_t HelpIndexRecordBytes = 17;
// A topic block holds, in this order: the placed texts (x and y, signed
// 16-bit, then a string), the lines (strings) and the link records (x1, y1,
// x2, y2, target topic, all signed 16-bit, then the partner offset byte).
// A string is a length byte followed by that many Kamenicky characters.
inline constexpr uint32_t HelpLinkRecordBytes = 11;

// Where a topic lies in the help window's coordinates: line k (from 0) is
// drawn in the line font at x HelpLineX with its top at HelpFirstLineY +
// HelpLinePitch * k; HelpVisibleLines of them fit the text view.
inline constexpr int16_t HelpLineX = 17;
inline constexpr int16_t HelpFirstLineY = 65;
inline constexpr int16_t HelpLinePitch = 17;
inline constexpr int16_t HelpVisibleLines = 23;
// The last pixel column a text may cover: the scroll bar starts at 302.
inline constexpr int16_t HelpTextRight = 299;
// A link over a line is this many pixels high; its underline is its bottom edge.
inline constexpr int16_t HelpLinkHeight = 14;

// Texts point into the topic block that holds them.
struct PlacedText {
  int16_t x = 0, y = 0;
  std::string_view text;
};

struct HelpLink {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t target = 0;   // topic number the link leads to
  uint8_t partner = 0;  // 0, or the distance to the record of the link's other half
};

// Results of ReadHelpTopic.
enum HelpResult : uint8_t {
  HelpOk = 0,
  HelpFilesMissing = 1,  // one of the two files cannot be opened
  HelpReadError = 2,     // a file opened but could not be read
  HelpDamaged = 3,       // the index names no topic 1, or a block outside the
                         // text file, or counts that the block cannot hold
  HelpNoMemory = 4,      // the topic block does not fit the memory arena
};

struct HelpTopic {
  int16_t topic = 0;  // the topic read: 1 when the one asked for is not in the index
  ArenaBlock block;   // the topic block, a block of the memory arena
  std::vector<PlacedText> placedTexts;
  std::vector<std::string_view> lines;
  std::vector<HelpLink> links;
};

// Reads the topic from the two files in the program directory. A topic
// number outside 1 ... number of index records reads topic 1. Nothing is
// read outside the topic's block or the files, whatever the index says. A
// partner offset of 255, or one that leads past the last link record,
// counts as 0. On failure the topic is left empty, with no block.
uint8_t ReadHelpTopic(int16_t topic, HelpTopic* out);
// The same with the index and text files at the given DOS paths.
uint8_t ReadHelpTopicFrom(const std::string& indexPath, const std::string& textPath, int16_t topic,
                          HelpTopic* out);
