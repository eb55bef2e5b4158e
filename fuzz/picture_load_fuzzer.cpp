// One picture format through format detection and the full load, of
// pictures of every size: every input ends with a result code and gives back
// all memory it took.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzMachine();
  const std::string path = WriteFuzzInput(data, size);
  const uint32_t freeBefore = FreeMemory();
  DetectPictureFormat(path);
  const PictureReader reader = ReaderOfFormat(MRQ_FUZZ_FORMAT);
  FuzzCheck(reader.ReadHeader != nullptr, "the format has no reader");
  PictureDescriptor descriptor;
  int16_t result = reader.ReadHeader(descriptor, path);
  if (result == PictureOk) result = LoadPictureWith(reader, path, false);
  TakeIoError();
  // A picture larger than the store's memory and its file's limit ends with
  // the file's error, as on a full disk.
  const uint64_t planarBytes = 4ull * descriptor.height * ((descriptor.width + 7u) / 8);
  const bool fileFull = planarBytes > FuzzStoreCapacity + uint64_t{FuzzStoreFileLimit};
  FuzzCheck(result == 0 || result == 1 || result == 2 || result == 3 || result == 4 || result == 11 ||
                (fileFull && result == DosWriteFailed),
            "a result outside the picture result codes");
  FuzzCheck(FreeMemory() == freeBefore, "the load kept memory of the arena");
  return 0;
}
