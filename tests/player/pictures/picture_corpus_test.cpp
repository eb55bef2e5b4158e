// Every file of the picture corpus (tests/corpus) through format detection and the
// full load: each must end with a result code, keep no memory, and the files
// of the layouts the readers decode must load.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"
#include "tests/test_support.h"

namespace {

const std::string Corpus = MRQ_CORPUS_DIR;

class PictureCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(Corpus)) << "the picture corpus " << Corpus << " is missing";
    MutableMachine().drives = {{'C', Corpus}, {'T', scratch.path()}};
    StartDosFiles();
    StartMemory(500000);
    StreamBuffer = StreamBufferRecord();
    ResetPlayer();
    OpenStreamBuffer(32000);
    OpenPictureStore("T:\\PICTURE.TMP", 156000);
    TakeIoError();
  }

  void TearDown() override {
    if (!std::filesystem::is_directory(Corpus)) return;  // SetUp stopped before the store
    DisposePictureStore();
    TakeIoError();
    FreeStreamBuffer();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  ScratchFolder scratch;
};

// The corpus's pictures, as paths relative to its folder.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Corpus)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && extension != ".md" && entry.path().filename() != "LICENSE-Pillow") {
      files.push_back(std::filesystem::relative(entry.path(), Corpus).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string DosPath(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return "C:\\" + relative;
}

TEST_F(PictureCorpusTest, EveryFileEndsWithAResultCodeAndKeepsNoMemory) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GT(files.size(), 100u);
  std::map<std::string, int16_t> results;
  for (const std::string& file : files) {
    const uint32_t freeBefore = FreeMemory();
    const int16_t result = LoadPicture(DosPath(file), false);
    TakeIoError();
    results[file] = result;
    // The files are there, so 1 (cannot be opened) is no answer either.
    EXPECT_TRUE(result == 0 || result == 2 || result == 3 || result == 4 || result == 11) << file << ": " << result;
    EXPECT_EQ(FreeMemory(), freeBefore) << file << " left memory taken";
    std::printf("%-60s %d\n", file.c_str(), result);
  }

  // Well-formed files of the layouts the readers decode load; the layouts
  // they refuse give their codes.
  const std::map<std::string, int16_t> known = {
      {"hopper.gif", 0},                 // 8-bit, global table
      {"no_palette.gif", 0},
      {"text_mono.gif", 0},              // interlaced, 30 rows
      {"issue_2811.gif", 2},             // code size 11
      {"hopper.bmp", 0},                 // 24 bits
      {"bmp/g/pal1.bmp", 0},
      {"bmp/g/pal4.bmp", 0},
      {"bmp/g/pal8-0.bmp", 0},
      {"bmp/g/pal8os2.bmp", 0},          // OS/2 core header
      {"bmp/g/pal8v5.bmp", 0},           // 124-byte header
      {"bmp/g/pal8rle.bmp", 2},          // run-length compressed
      {"bmp/g/rgb16-565.bmp", 2},        // 16 bits per pixel
      {"bmp/g/rgb32.bmp", 2},
      {"hopper.tif", 0},                 // RGB, uncompressed strips
      {"copyleft.tiff", 0},              // RGB, PackBits strips
      {"hopper_lzw.tif", 0},             // RGB, LZW with horizontal differencing
      {"hopper_gray_4bpp.tif", 0},
      {"no_rows_per_strip.tif", 0},      // 8-bit palette, one LZW strip
      {"issue_2278.tif", 0},             // bilevel
      {"compression.tif", 2},            // Huffman
      {"hopper_g4_500.tif", 2},          // CCITT 4
      {"hopper_jpg.tif", 2},             // JPEG
      {"tiff_tiled_raw.tif", 2},         // tiles, no strips
      {"tiff_strip_planar_raw.tif", 2},  // planar
      {"16bit.cropped.tif", 2},
      {"01r_00.pcx", 0},
  };
  for (const auto& [file, result] : known) {
    ASSERT_TRUE(results.count(file)) << file << " is not in the corpus";
    EXPECT_EQ(results[file], result) << file;
  }
}

}  // namespace
