/*
 * Gives tests their folders on disk, a way to run programs as child processes, and image
 * comparison. The runner builds a child's environment and arguments, sends its output and error
 * streams to files in a ScratchFolder, waits for it to end and only then reads those files back,
 * so a talkative child cannot block on a full pipe. The virtual display helper starts this same
 * test binary through that runner. Images read from PNG are brought to packed RGB, which is the
 * layout the comparison indexes.
 */
#include "tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mrqtest-XXXXXX").string();
  // mkdtemp replaces the X's in place and needs a terminated, writable buffer, hence the copy with
  // its own '\0'; path_ then takes the finished name.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) std::abort();
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form is used because an exception leaving a destructor would end the whole test
  // program.
  std::filesystem::remove_all(path_, ignored);
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const std::string& path) {
  // A file that cannot be opened yields an empty string, so a caller cannot tell it from an empty
  // file; tests that care ask HostFileExists.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool HostFileExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

struct stat Status(const std::string& path, bool link) {
  struct stat info {};
  // EXPECT does not stop the test: after a failure the caller receives the zeroed structure.
  EXPECT_EQ(link ? lstat(path.c_str(), &info) : stat(path.c_str(), &info), 0) << path;
  return info;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const std::string& workingFolder) {
  ProgramRun run;
  ScratchFolder capture;
  std::string outPath = capture.File("out"), errPath = capture.File("err");

  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // Only the first '=' separates, so "A=b=c" becomes A with the value "b=c".
    size_t eq = text.find('=');
    if (eq != std::string::npos) variables[text.substr(0, eq)] = text.substr(eq + 1);
  }
  // The order of the layers matters: inherited variables first, then these defaults, then the
  // caller's env, which overrides both.
  variables["MRQ_VIDEO"] = "headless";
  // Every run gets a temporary folder of its own unless the test names one:
  // players running side by side would otherwise share the program's folder
  // and find each other's temporary files locked.
  if (env.count("TEMP") == 0 && env.count("TMP") == 0) {
    std::filesystem::create_directories(capture.File("tmp"));
    variables["TEMP"] = capture.File("tmp");
    // An inherited TMP would otherwise still reach the child beside the new TEMP.
    variables.erase("TMP");
  }
  for (const auto& [name, value] : env) variables[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once envText is complete, since growing the vector could move the
  // strings and leave them dangling. The same holds for argText below.
  for (auto& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  // posix_spawn does not search PATH: a name without a slash is taken from MRQ_BIN_DIR, anything
  // else is used as given.
  std::string path = program.find('/') == std::string::npos ? std::string(MRQ_BIN_DIR) + "/" + program : program;
  std::vector<std::string> argText{path};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argText) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid;
  // If the spawn fails, exitCode keeps its initial -1 and both texts come back empty.
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported the way shells do it: signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadHostFile(outPath);
  run.err = ReadHostFile(errPath);
  return run;
}

bool RunSelfInVirtualDisplay(const std::string& filter, const std::map<std::string, std::string>& env,
                             ProgramRun* run) {
  if (!HostFileExists("/usr/bin/xvfb-run")) return false;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::map<std::string, std::string> childEnv = env;
  childEnv["LSAN_OPTIONS"] = "detect_leaks=0";
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Process 1000 tries displays 3100, 3101 and 3102, and process 1001 starts at 3103, so
    // neighbouring processes do not overlap until the remainder wraps at 30000.
    const int display = 100 + (static_cast<int>(getpid()) * 3 + attempt) % 30000;
    *run = RunProgram("/usr/bin/xvfb-run", {"-n", std::to_string(display), "-s", "-screen 0 1600x1200x24", self,
                                            "--gtest_filter=" + filter},
                      childEnv);
    if (run->exitCode == 0) break;
  }
  // True means only that runs were made; after three failures *run holds the last one, so the
  // caller must still check its exit code.
  return true;
}

bool ReadPng(const std::string& path, RgbImage* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set between the two read calls, this makes libpng convert palette, grey or alpha images to
  // three bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
  bool ok = png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

std::string CompareImages(const RgbImage& expected, const RgbImage& actual) {
  std::ostringstream report;
  // Sizes are settled first because the loop below indexes both pixel arrays with the expected
  // width and height.
  if (expected.width != actual.width || expected.height != actual.height) {
    report << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
           << expected.height;
    return report.str();
  }
  long differing = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      // In an image 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
      size_t at = (static_cast<size_t>(y) * expected.width + x) * 3;
      if (expected.pixels[at] != actual.pixels[at] || expected.pixels[at + 1] != actual.pixels[at + 1] ||
          expected.pixels[at + 2] != actual.pixels[at + 2]) {
        if (differing++ == 0) { firstX = x; firstY = y; }
      }
    }
  }
  if (differing == 0) return {};
  size_t at = (static_cast<size_t>(firstY) * expected.width + firstX) * 3;
  report << differing << " pixels differ, first at (" << firstX << ", " << firstY << "): ("
         << int(actual.pixels[at]) << "," << int(actual.pixels[at + 1]) << "," << int(actual.pixels[at + 2])
         << ") instead of (" << int(expected.pixels[at]) << "," << int(expected.pixels[at + 1]) << ","
         << int(expected.pixels[at + 2]) << ")";
  return report.str();
}
