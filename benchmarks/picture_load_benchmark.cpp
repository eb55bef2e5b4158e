// Speed of LoadPicture: 640 x 480 PCX pictures of 1, 4, 8 and 24 bits made
// here, or the picture files named on the command line, loaded into the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, the byte order of the 16-bit fields in a PCX header. 640 - 1 = 0x027F
// goes out as 7F 02.
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// PCX run-length coding: a byte with its two top bits set is a count, and the byte after it is the
// value. Five bytes of 20 hex become C5 20. The count has six bits, so a run stops at 63 and a
// longer one goes on in a new pair.
void AppendRunLength(Bytes& out, const Bytes& line) {
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    // A single byte of C0 hex or more would be read as a count, so it gets a count of 1: C5 is
    // written as C1 C5. Smaller single bytes go out bare.
    if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
    out.push_back(line[i]);
    i += n;
  }
}

// The fixed seed makes the same pictures in each run, so timings compare. The state runs on from
// one picture to the next, so the order of making them matters too.
uint32_t noiseState = 1994;
uint8_t Noise() {
  noiseState = noiseState * 1103515245 + 12345;
  // The low bits of such a generator repeat after short periods, so the byte is taken from bits 16
  // to 23.
  return static_cast<uint8_t>(noiseState >> 16);
}

// A photograph-like 640 x 480 picture: smooth gradients with some noise, as
// a PCX file of the given layout.
Bytes MakePcx(uint8_t bits, uint8_t planes) {
  const int width = 640, height = 480;
  // Bytes of one plane's line, rounded up: 80 for 1 bit, 640 for 8 bits.
  uint16_t bytesPerLine = static_cast<uint16_t>((width * bits + 7) / 8);
  Bytes file(128, 0);
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = bits;
  // The header holds the last column and row, not the size, hence the minus one.
  Put16(file, 8, width - 1);
  Put16(file, 10, height - 1);
  for (int i = 0; i < 48; ++i) file[16 + i] = static_cast<uint8_t>(i * 5);
  file[65] = planes;
  Put16(file, 66, bytesPerLine);
  for (int y = 0; y < height; ++y) {
    Bytes line(static_cast<size_t>(bytesPerLine) * planes, 0);
    for (int x = 0; x < width; ++x) {
      // The sum can reach 213 + 239 + 4 = 456; the mask wraps it into a byte, which gives the
      // gradient an edge.
      int shade = (x / 3 + y / 2 + (Noise() % 5)) & 255;
      if (bits == 1 && planes == 1) {
        if (shade > 128) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else if (bits == 1) {
        // The upper four bits of the shade are the colour, one bit in each plane: B3 hex is colour
        // 11, set in planes 0, 1 and 3.
        for (int p = 0; p < 4; ++p) {
          if (shade >> (p + 4) & 1) line[p * bytesPerLine + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      } else if (planes == 1) {
        line[x] = static_cast<uint8_t>(shade);
      } else {
        line[x] = static_cast<uint8_t>(shade);
        line[bytesPerLine + x] = static_cast<uint8_t>(255 - shade);
        line[2 * bytesPerLine + x] = static_cast<uint8_t>((x ^ y) & 255);
      }
    }
    AppendRunLength(file, line);
  }
  // The 256-colour palette follows the picture data, after its marker byte 12. Here ^ binds last:
  // entry 1 is 1, 1 ^ 85 = 84 and 1 ^ 170 = 171.
  if (bits == 8 && planes == 1) {
    file.push_back(12);
    for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i / 3 ^ (i % 3) * 85));
  }
  return file;
}

std::string scratchFolder;

// The store and buffer of a player with enough memory, on drive C: = /.
void StartStorage() {
  // The drive comes first, because the store's path below is a DOS path made from a host path.
  MutableMachine().drives = {{'C', "/"}};
  StartDosFiles();
  StartMemory(600000);
  ResetPlayer();
  OpenStreamBuffer(32000);
  OpenPictureStore(DosPathOfHost(scratchFolder + "/picture.tmp"), 156000);
}

void LoadPictureFile(benchmark::State& state, const std::string& dosPath) {
  for (auto _ : state) {
    int16_t result = LoadPicture(dosPath, false);
    if (result != 0) {
      // SkipWithError does not leave the loop by itself, so the break is needed.
      state.SkipWithError("the picture does not load");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  TakeIoError();
}

}  // namespace

// Besides Google Benchmark's flags: picture files to load instead of the
// made-up ones, and --loads=N for exactly N loads in each repetition (so that
// a comparison can time both sides over the same number of loads).
int main(int argc, char** argv) {
  // Google Benchmark takes its own flags out of argv, so the loop below sees just the file names
  // and --loads.
  benchmark::Initialize(&argc, argv);
  // mkdtemp writes the real name over the X's, so this must be a writable array.
  char folder[] = "/tmp/mrq-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  scratchFolder = folder;
  StartStorage();

  std::vector<std::string> files;
  int loads = 0;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--loads=", 0) == 0) {
      loads = std::atoi(argument.c_str() + 8);
    } else {
      files.push_back(argument);
    }
  }
  std::vector<std::string> created;
  if (!files.empty()) {
    for (const std::string& file : files) {
      std::string dosPath = DosPathOfHost(file);
      // The path is captured by value: the benchmark runs later, in RunSpecifiedBenchmarks, when
      // this dosPath is gone.
      auto* registered =
          benchmark::RegisterBenchmark(file.c_str(), [dosPath](benchmark::State& s) { LoadPictureFile(s, dosPath); });
      registered->Unit(benchmark::kMillisecond);
      if (loads > 0) registered->Iterations(loads);
    }
  } else {
    struct Layout {
      const char* name;
      uint8_t bits, planes;
    };
    for (const Layout& l : {Layout{"LoadPicture/pcx640x480/1bit", 1, 1}, Layout{"LoadPicture/pcx640x480/4bit", 1, 4},
                            Layout{"LoadPicture/pcx640x480/8bit", 8, 1}, Layout{"LoadPicture/pcx640x480/24bit", 8, 3}}) {
      std::string path = scratchFolder + "/" + std::to_string(l.bits * l.planes) + ".pcx";
      Bytes file = MakePcx(l.bits, l.planes);
      std::FILE* out = std::fopen(path.c_str(), "wb");
      if (out == nullptr) return 1;
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
      created.push_back(path);
      std::string dosPath = DosPathOfHost(path);
      benchmark::RegisterBenchmark(l.name, [dosPath](benchmark::State& s) { LoadPictureFile(s, dosPath); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DisposePictureStore();
  for (const std::string& path : created) std::remove(path.c_str());
  std::remove((scratchFolder + "/picture.tmp").c_str());
  // rmdir removes just an empty folder, so the files made in it go first.
  rmdir(folder);
  return 0;
}
