#include "fuzz/fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/base/slide_list.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"

namespace {

std::string folder;

}  // namespace

void StartFuzzMachine() {
  if (!folder.empty()) return;
  char name[] = "/tmp/mrq-fuzz-XXXXXX";
  FuzzCheck(mkdtemp(name) != nullptr, "no temporary folder");
  folder = name;
  MutableMachine().drives = {{'C', "/"}, {'T', folder}};
  StartDosFiles();
  StartMemory(500000);
  // The stores of a player with enough memory, as its start-up opens them.
  ResetPlayer();
  OpenStreamBuffer(32000);
  OpenPictureStore("T:\\PICTURE.TMP", 156000);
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
