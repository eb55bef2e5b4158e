// The presentation file through LoadPresentation and the slide list: every
// input gives a list that ends with its blank node and gives back its memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/memory_arena.h"
#include "player/base/slide_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzMachine();
  const std::string path = WriteFuzzInput(data, size);
  const uint32_t freeBefore = FreeMemory();
  LoadPresentation(path);
  size_t slides = 0;
  for (SlideNode* node = FirstSlide; node != nullptr; node = node->next) {
    FuzzCheck(SlideName(node->record).size() <= 12 && SlideDirectory(node->record).size() <= 69,
              "a slide string beyond its capacity");
    FuzzCheck(++slides <= size / SlideRecordSize + 1, "more slides than records");
  }
  FuzzCheck(TailSlide != nullptr && TailSlide->record.nameLength == 0, "the list does not end in a blank node");
  ClearSlideList();
  FuzzCheck(FreeMemory() == freeBefore, "the list kept memory of the arena");
  return 0;
}
