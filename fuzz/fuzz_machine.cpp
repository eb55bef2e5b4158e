#include "fuzz/fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/base/slide_list.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"

namespace {

std::string folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void StartFuzzMachine() {
  if (!folder.empty()) return;
  // In TMPDIR when set; libFuzzer ends a run with exit(), which removes it.
  std::string name = (std::filesystem::temp_directory_path() / "mrq-fuzz-XXXXXX").string();
  FuzzCheck(mkdtemp(name.data()) != nullptr, "no temporary folder");
  folder = name;
  std::atexit(RemoveFolder);
  MutableMachine().drives = {{'C', "/"}, {'T', folder}};
  StartDosFiles();
  SetDosFileSizeLimit(FuzzStoreFileLimit);
  StartMemory(500000);
  // The stores as a player's start-up opens them; the picture store holds
  // one full block and part of a second, so that fuzzed pictures cross blocks
  // and spill into picture.tmp while staying small enough to load quickly.
  ResetPlayer();
  OpenStreamBuffer(32000);
  OpenPictureStore("T:\\PICTURE.TMP", FuzzStoreCapacity);
  TakeIoError();
  ClearSlideList();  // the list holds its blank node from here on
}

std::string WriteFuzzInput(const uint8_t* data, size_t size) {
  const std::string path = folder + "/INPUT";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck(file != nullptr, "the input cannot be written");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return "T:\\INPUT";
}

void FuzzCheck(bool condition, const char* message) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", message);
  std::abort();
}
