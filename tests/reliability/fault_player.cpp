// MRQ for the reliability runs: the player itself, started with test seams
// set from options given before its own command line, and a report of the
// arena, the open files and the resident memory written when it ends.
//
//   fault_player [OPTION...] -- [MRQ ARGUMENTS...]
//
//   --report FILE             key=value lines at the end of the run
//   --refuse-allocation N     the arena refuses its N-th allocation
//   --dos-fault KIND          create, write or full: the file layer fails so
//   --watch FILE              the largest size FILE (a host path) reaches
//   --cut FILE:BYTES          FILE is cut to BYTES at the first frame shown
//                             while it is longer (a read of it comes short)
//   --marker R,G,B            a sample each time a screen of only this colour
//                             comes on (after a screen of another)
//   --samples N               after N samples Esc is put into the keyboard
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/devices/bios_keyboard.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "platform/host/display.h"
#include "platform/machine/machine.h"
#include "player/core/player_entry.h"

namespace {

struct Options {
  std::string report;
  uint32_t refuse = 0;
  DosFault fault = DosFault::None;
  std::string watch;
  std::string cut;
  off_t cutBytes = 0;
  bool marker = false;
  uint8_t markerRgb[3] = {};
  int samples = 0;
};

Options options;

struct Sample {
  uint64_t ms;
  uint32_t freeBytes, largest;
  int files;
  long residentPages;
};

std::vector<Sample> samples;
bool markerShown = false;
off_t watchedLargest = -1;
bool cutDone = false;

[[noreturn]] void Usage(const char* what) {
  std::fprintf(stderr, "fault_player: %s\n", what);
  std::exit(2);
}

int OpenFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count - 1;  // the listing's own
}

long ResidentPages() {
  long size = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> size >> resident;
  return resident;
}

off_t SizeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

bool ShowsOnlyMarker(const ShownFrames& frames) {
  if (frames.values == nullptr || frames.values->empty()) return false;
  const std::vector<uint8_t>& values = *frames.values;
  uint8_t v = values[0];
  if (std::memcmp(frames.colours.rgb[v & 15], options.markerRgb, 3) != 0) return false;
  for (uint8_t value : values) {
    if (value != v) return false;
  }
  return true;
}

void Observe(const ShownFrames& frames) {
  if (!options.watch.empty()) watchedLargest = std::max(watchedLargest, SizeOf(options.watch));
  if (!options.cut.empty() && !cutDone && SizeOf(options.cut) > options.cutBytes) {
    cutDone = truncate(options.cut.c_str(), options.cutBytes) == 0;
  }
  if (!options.marker) return;
  bool shown = ShowsOnlyMarker(frames);
  if (shown && !markerShown) {
    samples.push_back({frames.nowMs, FreeMemory(), LargestFreeBlock(), OpenFiles(), ResidentPages()});
    if (static_cast<int>(samples.size()) == options.samples) StoreBiosKey(0x011B);  // Esc
  }
  markerShown = shown;
}

void WriteReport() {
  if (options.report.empty()) return;
  FILE* out = std::fopen(options.report.c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "allocations=%u\nfree=%u\nlargest=%u\nfiles=%d\nresident_pages=%ld\npage_bytes=%ld\n",
               AllocationsAsked(), FreeMemory(), LargestFreeBlock(), OpenFiles(), ResidentPages(),
               sysconf(_SC_PAGESIZE));
  if (!options.watch.empty()) std::fprintf(out, "watched_largest=%lld\n", static_cast<long long>(watchedLargest));
  if (!options.cut.empty()) std::fprintf(out, "cut=%d\n", cutDone ? 1 : 0);
  for (const Sample& s : samples) {
    std::fprintf(out, "sample=%llu %u %u %d %ld\n", static_cast<unsigned long long>(s.ms), s.freeBytes, s.largest,
                 s.files, s.residentPages);
  }
  std::fclose(out);
}

DosFault FaultNamed(const std::string& name) {
  if (name == "create") return DosFault::CreateFails;
  if (name == "write") return DosFault::WriteFails;
  if (name == "full") return DosFault::DiskFull;
  Usage("--dos-fault takes create, write or full");
}

// The options before "--"; returns the index of the player's first argument.
int ReadOptions(int argc, char** argv) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) Usage("an option without its value");
    std::string value = argv[++i];
    if (option == "--report") {
      options.report = value;
    } else if (option == "--refuse-allocation") {
      options.refuse = static_cast<uint32_t>(std::stoul(value));
    } else if (option == "--dos-fault") {
      options.fault = FaultNamed(value);
    } else if (option == "--watch") {
      options.watch = value;
    } else if (option == "--cut") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos) Usage("--cut takes FILE:BYTES");
      options.cut = value.substr(0, colon);
      options.cutBytes = static_cast<off_t>(std::stoll(value.substr(colon + 1)));
    } else if (option == "--marker") {
      unsigned r = 0, g = 0, b = 0;
      if (std::sscanf(value.c_str(), "%u,%u,%u", &r, &g, &b) != 3) Usage("--marker takes R,G,B");
      options.marker = true;
      options.markerRgb[0] = static_cast<uint8_t>(r);
      options.markerRgb[1] = static_cast<uint8_t>(g);
      options.markerRgb[2] = static_cast<uint8_t>(b);
    } else if (option == "--samples") {
      options.samples = std::stoi(value);
    } else {
      Usage(("unknown option " + option).c_str());
    }
  }
  if (i >= argc) Usage("no -- before the player's arguments");
  return i;
}

}  // namespace

int main(int argc, char** argv) {
  int first = ReadOptions(argc, argv);
  // The player sees its own program name and what follows "--".
  std::vector<char*> playerArgs{argv[0]};
  for (int i = first + 1; i < argc; ++i) playerArgs.push_back(argv[i]);
  playerArgs.push_back(nullptr);
  std::atexit(WriteReport);
  StartMachine(static_cast<int>(playerArgs.size() - 1), playerArgs.data());
  SetDosFault(options.fault);
  RefuseAllocation(options.refuse);
  if (!options.watch.empty() || !options.cut.empty() || options.marker) SetFrameObserver(Observe);
  RunPlayer();
}
