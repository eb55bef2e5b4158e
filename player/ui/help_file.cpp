/*
 * Loads one help topic from an index file and a text file. The index record gives the place and
 * size of the topic's block and the lengths of its three lists; ReadBlock loads the block, and
 * WalkBlock then splits it into placed texts, lines and links. The texts are views into the loaded
 * block, not copies, so they are valid only while the block is kept. Sizes and counts from the
 * files are checked before use, and a failure at any stage leaves the topic without content.
 */
#include "player/ui/help_file.h"

#include "platform/dos/dos_file.h"
#include "platform/dos/messages.h"
#include "player/base/directories.h"

namespace {

constexpr uint8_t NoPartner = 255;  // written by some tools for "no partner"

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before the shift, because a byte promoted to int could overflow when
// shifted by 24.
uint32_t Little32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

struct IndexRecord {
  uint16_t blockSize = 0;
  uint32_t blockOffset = 0;
  uint8_t placedCount = 0, lineCount = 0, linkCount = 0;
};

// Walks a topic block from its start; every read checks that the block
// still holds what it takes, and a failed read fails every later one.
class BlockWalk {
 public:
  BlockWalk(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

  bool Ok() const { return ok_; }

  int16_t Signed16() {
    if (!Take(2)) return 0;
    return static_cast<int16_t>(Little16(data_ + at_ - 2));
  }
  uint8_t Byte() {
    if (!Take(1)) return 0;
    return data_[at_ - 1];
  }
  // A text is a length byte followed by that many characters. If the length cannot be read, Byte
  // returns 0 and Take still fails, so the result is empty.
  std::string_view Text() {
    uint8_t length = Byte();
    if (!Take(length)) return {};
    return std::string_view(reinterpret_cast<const char*>(data_ + at_ - length), length);
  }

 private:
  bool Take(uint32_t bytes) {
    // The position never passes the size, so the subtraction cannot wrap, whereas adding the two
    // could overflow. On success the position moves first, which is why the readers look back from
    // it.
    if (!ok_ || size_ - at_ < bytes) ok_ = false;
    if (ok_) at_ += bytes;
    return ok_;
  }

  const uint8_t* data_;
  uint32_t size_;
  uint32_t at_ = 0;
  bool ok_ = true;
};

// The index record of the topic, or topic 1's when the topic is not in the
// index; *topic becomes the topic read.
uint8_t ReadIndexRecord(DosHandle index, int16_t* topic, IndexRecord* record) {
  uint32_t indexSize = 0;
  if (DosFileSize(index, &indexSize) != DosOk) return HelpReadError;
  // The division ignores an incomplete record at the end of the index.
  uint32_t records = indexSize / HelpIndexRecordBytes;
  if (records == 0) return HelpDamaged;
  if (*topic < 1 || static_cast<uint32_t>(*topic) > records) *topic = 1;
  uint8_t bytes[HelpIndexRecordBytes];
  // Topics count from 1, so topic 3 starts after two whole records.
  if (DosSeek(index, static_cast<uint32_t>(*topic - 1) * HelpIndexRecordBytes) != DosOk ||
      DosRead(index, bytes, HelpIndexRecordBytes, nullptr) != DosOk) {
    return HelpReadError;
  }
  record->blockSize = Little16(bytes);
  record->blockOffset = Little32(bytes + 2);
  record->placedCount = bytes[14];
  record->lineCount = bytes[15];
  record->linkCount = bytes[16];
  return HelpOk;
}

// Reads the record's block from the text file into out->block.
uint8_t ReadBlock(DosHandle text, const IndexRecord& record, HelpTopic* out) {
  uint32_t textSize = 0;
  if (DosFileSize(text, &textSize) != DosOk) return HelpReadError;
  // The offset is tested first so that the subtraction cannot wrap. With a text of 1000 bytes, a
  // block of 20 at offset 990 is refused because only 10 bytes remain.
  if (record.blockOffset > textSize || textSize - record.blockOffset < record.blockSize) return HelpDamaged;
  // An empty block is valid here, but WalkBlock reports damage if the record still promises
  // entries.
  if (record.blockSize == 0) return HelpOk;
  if (!out->block.Allocate(record.blockSize)) return HelpNoMemory;
  if (DosSeek(text, record.blockOffset) != DosOk || DosRead(text, out->block.Data(), record.blockSize, nullptr) != DosOk) {
    return HelpReadError;
  }
  return HelpOk;
}

// The three lists of the block (which ReadBlock filled), in file order.
uint8_t WalkBlock(const IndexRecord& record, HelpTopic* out) {
  BlockWalk walk(out->block.Data(), record.blockSize);
  out->placedTexts.reserve(record.placedCount);
  // The loops stop at the first failed read. An entry built from that read may already be in the
  // list; the caller clears the lists when the result is not HelpOk.
  for (int i = 0; i < record.placedCount && walk.Ok(); ++i) {
    PlacedText placed;
    placed.x = walk.Signed16();
    placed.y = walk.Signed16();
    placed.text = walk.Text();
    out->placedTexts.push_back(placed);
  }
  out->lines.reserve(record.lineCount);
  for (int i = 0; i < record.lineCount && walk.Ok(); ++i) out->lines.push_back(walk.Text());
  out->links.reserve(record.linkCount);
  for (int i = 0; i < record.linkCount && walk.Ok(); ++i) {
    HelpLink link;
    link.x1 = walk.Signed16();
    link.y1 = walk.Signed16();
    link.x2 = walk.Signed16();
    link.y2 = walk.Signed16();
    link.target = walk.Signed16();
    link.partner = walk.Byte();
    // The viewer finds a partner at index + partner: only records of the
    // list count.
    if (link.partner == NoPartner || link.partner >= record.linkCount - i) link.partner = 0;
    out->links.push_back(link);
  }
  return walk.Ok() ? HelpOk : HelpDamaged;
}

void Clear(HelpTopic* out) {
  // The block and the lists have to go together, since views left behind would point into released
  // memory.
  out->block.Release();
  out->placedTexts.clear();
  out->lines.clear();
  out->links.clear();
}

}  // namespace

uint8_t ReadHelpTopicFrom(const std::string& indexPath, const std::string& textPath, int16_t topic,
                          HelpTopic* out) {
  Clear(out);
  out->topic = topic;
  DosHandle text = NoDosHandle, index = NoDosHandle;
  if (DosOpen(textPath, DosOpenMode::Read, &text) != DosOk) return HelpFilesMissing;
  if (DosOpen(indexPath, DosOpenMode::Read, &index) != DosOk) {
    DosClose(text);
    return HelpFilesMissing;
  }
  IndexRecord record;
  // This may change out->topic to 1, so the caller learns which topic was really read.
  uint8_t result = ReadIndexRecord(index, &out->topic, &record);
  if (result == HelpOk) result = ReadBlock(text, record, out);
  DosClose(index);
  DosClose(text);
  // The walk needs only the block in memory, so both files are already closed.
  if (result == HelpOk) result = WalkBlock(record, out);
  if (result != HelpOk) Clear(out);
  return result;
}

std::string HelpFolder() {
  // The folder is joined without a separator, so ProgramDirectory has to end with a backslash.
  return CurrentMessageLanguage() == MessageLanguage::English ? ProgramDirectory + "en\\" : ProgramDirectory;
}

uint8_t ReadHelpTopic(int16_t topic, HelpTopic* out) {
  return ReadHelpTopicFrom(HelpFolder() + HelpIndexFileName, HelpFolder() + HelpTextFileName, topic, out);
}
