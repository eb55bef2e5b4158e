// One picture format through format detection and the full load: every
// input ends with a result code and gives back all memory it took.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/memory_arena.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"

namespace {

// Larger pictures are only header-read, so that a run does not write
// gigabytes of blank rows into picture.tmp and each execution stays short:
// twice the store's memory, so that the loaded pictures reach the file.
constexpr uint64_t LargestPlanarBytes = 2 * FuzzStoreCapacity;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzMachine();
  const std::string path = WriteFuzzInput(data, size);
  const uint32_t freeBefore = FreeMemory();
  DetectPictureFormat(path);
  const PictureReader reader = ReaderOfFormat(MRQ_FUZZ_FORMAT);
  FuzzCheck(reader.ReadHeader != nullptr, "the format has no reader");
  PictureDescriptor descriptor;
  int16_t result = reader.ReadHeader(descriptor, path);
  const uint64_t planarBytes = 4ull * descriptor.height * ((descriptor.width + 7u) / 8);
  if (result == PictureOk && planarBytes <= LargestPlanarBytes) result = LoadPictureWith(reader, path, false);
  TakeIoError();
  FuzzCheck(result == 0 || result == 1 || result == 2 || result == 3 || result == 4 || result == 11,
            "a result outside the picture result codes");
  FuzzCheck(FreeMemory() == freeBefore, "the load kept memory of the arena");
  return 0;
}
