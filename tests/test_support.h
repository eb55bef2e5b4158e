// Helpers shared by the tests: scratch folders, running the built programs,
// and comparing images pixel by pixel.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A fresh host folder under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteHostFile(const std::string& path, const std::string& bytes);
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);
// The names in a host folder, without "." and ".."; none when it cannot be read.
std::set<std::string> Entries(const std::string& folder);
// stat (lstat with link) of a path, with a test failure when it fails.
struct stat Status(const std::string& path, bool link = false);

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program of build/bin with the given arguments and extra environment
// variables (MRQ_VIDEO=headless unless given; TEMP a fresh folder of the run's
// own unless TEMP or TMP is given), stdin from /dev/null.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {},
                      const std::string& workingFolder = {});

// Runs this test program again with the gtest filter, in a window of a
// virtual X server of its own: xvfb-run on a display number taken from the
// process id, so that test programs running side by side do not race for
// one. A loaded machine may fail to start the server: a failed run is tried
// again, three times in all. The libraries behind SDL keep memory to the end
// of the process, which a sanitizer build would count as leaks: leak checks
// are off in the child. False (and nothing run) without xvfb-run.
bool RunSelfInVirtualDisplay(const std::string& filter, const std::map<std::string, std::string>& env,
                             ProgramRun* run);

// An RGB image as read from a PNG file.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3
};
bool ReadPng(const std::string& path, RgbImage* image);

// Compares two images; empty when equal, otherwise how many pixels differ and
// where the first one is.
std::string CompareImages(const RgbImage& expected, const RgbImage& actual);
