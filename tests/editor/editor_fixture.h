// The editor's end-to-end tests: mrqedit run headless on the virtual clock
// with drive C: a scratch folder holding pics\ (three pictures the player
// shows and one it refuses) and a presentation of three slides made by
// mrqtool make; snapshots compared with the golden PNGs in golden/
// (MRQ_UPDATE_GOLDEN=1 writes them anew: look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"

class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(scratch.File("pics").c_str(), 0755);
    const std::string corpus = std::string(MRQ_CORPUS_DIR) + "/";
    const std::pair<const char*, const char*> pictures[] = {
        {"01r_00.pcx", "pics/A.PCX"}, {"hopper.gif", "pics/B.GIF"}, {"hopper.bmp", "pics/C.BMP"},
        {"hopper_rle8.bmp", "pics/D.BMP"}};
    for (const auto& [from, to] : pictures) {
      ASSERT_TRUE(HostFileExists(corpus + from)) << "the corpus picture " << corpus + from << " is missing";
      WriteHostFile(scratch.File(to), ReadHostFile(corpus + from));
    }
    ProgramRun made = RunProgram("mrqtool", {"make", "PREZ.MRQ", "--no-prepare", "pics/A.PCX", "pics/B.GIF:draw=3", "pics/C.BMP:time=2"},
                                 Drive(), scratch.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    original = ReadHostFile(Presentation());
    ASSERT_EQ(original.size(), 3u * 89u);
  }

  std::map<std::string, std::string> Drive() const { return {{"MRQ_DRIVE_C", scratch.path()}}; }
  std::string Presentation() const { return scratch.File("PREZ.MRQ"); }
  std::string Shot(const std::string& name) const { return scratch.File(name + ".png"); }

  // mrqedit on the presentation (or the arguments given) with the script;
  // "@name" in the script stands for the snapshot file of that name.
  ProgramRun Edit(std::string script, std::vector<std::string> args = {"PREZ.MRQ"},
                  std::map<std::string, std::string> env = {}) {
    for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
      size_t end = script.find_first_of(" \n", at);
      std::string name = script.substr(at + 1, end - at - 1);
      script.replace(at, end - at, Shot(name));
    }
    WriteHostFile(scratch.File("edit.script"), script);
    env["MRQ_DRIVE_C"] = scratch.path();
    // The temporary files on the scratch drive, so that runs side by side
    // do not share them.
    mkdir(scratch.File("temp").c_str(), 0755);
    env["TEMP"] = "C:\\temp";
    env["MRQ_CLOCK"] = "virtual";
    env["MRQ_SCRIPT"] = scratch.File("edit.script");
    if (wrapper.empty()) return RunProgram("mrqedit", args, env, scratch.path());
    std::vector<std::string> wrapped(wrapper.begin() + 1, wrapper.end());
    wrapped.push_back(std::string(MRQ_BIN_DIR) + "/mrqedit");
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return RunProgram(wrapper[0], wrapped, env, scratch.path());
  }

  ProgramRun List(const std::string& file) const {
    return RunProgram("mrqtool", {"list", file}, Drive(), scratch.path());
  }

  void ExpectGolden(const std::string& name) const {
    const std::string golden = std::string(MRQ_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
    if (std::getenv("MRQ_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::copy_file(Shot(name), golden, std::filesystem::copy_options::overwrite_existing);
    }
    RgbImage expected, actual;
    ASSERT_TRUE(ReadPng(golden, &expected)) << golden;
    ASSERT_TRUE(ReadPng(Shot(name), &actual)) << Shot(name);
    EXPECT_EQ(CompareImages(expected, actual), "") << golden;
  }

  // Pixels that differ between two snapshots outside a rectangle (x1, y1,
  // x2, y2 inclusive).
  int DifferencesOutside(const std::string& a, const std::string& b, int x1, int y1, int x2, int y2) const {
    RgbImage first, second;
    EXPECT_TRUE(ReadPng(Shot(a), &first));
    EXPECT_TRUE(ReadPng(Shot(b), &second));
    if (first.width != second.width || first.height != second.height) return -1;
    int n = 0;
    for (int y = 0; y < first.height; ++y) {
      for (int x = 0; x < first.width; ++x) {
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
        size_t at = (static_cast<size_t>(y) * first.width + x) * 3;
        n += first.pixels[at] != second.pixels[at] || first.pixels[at + 1] != second.pixels[at + 1] ||
             first.pixels[at + 2] != second.pixels[at + 2];
      }
    }
    return n;
  }

  ScratchFolder scratch;
  std::string original;  // the presentation as mrqtool made it
  std::vector<std::string> wrapper;  // a program mrqedit runs under (prlimit and its options)
};
