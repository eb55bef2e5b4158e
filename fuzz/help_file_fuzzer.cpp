// The help files, index and text file together, through the topic reader:
// every input ends with a result code, a topic read holds only texts inside
// its block and partners inside its links, and nothing of the arena is kept.
//
// Input: the topic asked for (2 bytes, little-endian), the length n of the
// index (2 bytes), the n bytes of the index, then the text file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "player/ui/help_file.h"

namespace {

constexpr const char* IndexPath = "T:\\INDEX";

void WriteIndex(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(HostPath(IndexPath).c_str(), "wb");
  FuzzCheck(file != nullptr, "the index cannot be written");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

bool Inside(const HelpTopic& topic, std::string_view text) {
  if (text.empty()) return true;
  const char* start = reinterpret_cast<const char*>(topic.block.Data());
  return !topic.block.Empty() && text.data() >= start && text.data() + text.size() <= start + topic.block.Size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  StartFuzzMachine();
  const int16_t asked = static_cast<int16_t>(data[0] | data[1] << 8);
  size_t indexSize = static_cast<size_t>(data[2] | data[3] << 8);
  if (indexSize > size - 4) indexSize = size - 4;
  WriteIndex(data + 4, indexSize);
  const std::string textPath = WriteFuzzInput(data + 4 + indexSize, size - 4 - indexSize);
  const uint32_t freeBefore = FreeMemory();
  {
    HelpTopic topic;
    const uint8_t result = ReadHelpTopicFrom(IndexPath, textPath, asked, &topic);
    FuzzCheck(result <= HelpNoMemory, "a result code outside the list");
    if (result == HelpOk) {
      const size_t records = indexSize / HelpIndexRecordBytes;
      FuzzCheck(topic.topic >= 1 && static_cast<size_t>(topic.topic) <= records, "a topic outside the index");
      FuzzCheck(topic.topic == asked || topic.topic == 1, "another topic than the one asked for or the contents");
      for (const PlacedText& placed : topic.placedTexts) FuzzCheck(Inside(topic, placed.text), "a placed text outside its block");
      for (std::string_view line : topic.lines) FuzzCheck(Inside(topic, line), "a line outside its block");
      for (size_t i = 0; i < topic.links.size(); ++i) {
        FuzzCheck(i + topic.links[i].partner < topic.links.size(), "a partner beyond the links");
      }
    } else {
      FuzzCheck(topic.block.Empty() && topic.lines.empty() && topic.links.empty() && topic.placedTexts.empty(),
                "a failed read kept a part of the topic");
    }
  }
  FuzzCheck(FreeMemory() == freeBefore, "the topic kept memory of the arena");
  return 0;
}
