#include "tools/mrqtool/video_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/bios_keyboard.h"
#include "platform/dos/codepage.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/script.h"
#include "platform/dos/text_screen.h"
#include "platform/host/display.h"
#include "platform/machine/machine.h"
#include "player/base/slide_list.h"
#include "player/core/player_entry.h"
#include "tools/mrqtool/video_encoder.h"
#include "tools/mrqtool/video_frame_runs.h"
#include "tools/mrqtool/video_pipeline.h"
#include "tools/mrqtool/video_show.h"

namespace {

constexpr uint64_t GridRate = 60;        // frames a second of the display's grid
constexpr uint16_t EscKey = 0x011B;      // scan code 1, character 27
constexpr size_t LongestPresentationPath = 79;
// The player counts the slides and the blank one after them in signed 16
// bits: no presentation it can hold has more slides.
constexpr size_t MostSlides = 32766;

struct Options {
  std::string presentation, out;
  int scale = 2;
  int framesPerSecond = 60;
  int fromSlide = 1;
  int passes = 1;
  bool lossless = false;
  bool constantRate = false;
  bool force = false;
};

struct HeldFrame {
  bool held = false;
  uint64_t frame = 0;  // on the grid
  uint64_t ms = 0;     // the presenting step that gave it
  std::shared_ptr<const std::vector<uint8_t>> values;
  ScreenColours colours;
};

struct Run {
  Options options;
  const VideoFormat* format = nullptr;
  bool finished = false;
  bool watching = false;               // the step for an end inside the graphics mode is registered
  bool leftGraphics = false;           // the player left the graphics mode itself
  bool failed = false;                 // encoding failed; the show is being ended
  uint64_t limitMs = UINT64_MAX;       // no frame at or after this time
  bool foreverSaid = false;
  uint64_t changedMs = 0;              // emulated time of the last change of the screen
  uint64_t stillLimitMs = 0;           // longer than any wait of the show
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> values;  // the screen of the last step
  ScreenColours colours{};
  HeldFrame held;                      // the frame at the last step's own moment
  uint64_t endMs = 0;                  // emulated time at the end of the show
  int64_t startUs = 0;                 // host time at the start
  int64_t progressUs = 0;              // host time of the last progress line
  bool progress = false;               // stderr is a terminal
  std::string privateTemp;             // the player's temporary folder, removed at the end
  std::string partialPresentation;     // --from: the slides from there on, removed at the end
};

Run run;
volatile sig_atomic_t showOver = 0;  // the show has ended; what is left is encoding

int Usage(const char* problem) {
  std::fprintf(stderr, "mrqtool: video: %s\n", problem);
  std::fprintf(stderr,
               "usage: mrqtool video PRESENTATION OUT [--scale N] [--fps 60|30] [--from SLIDE] [--passes N] "
               "[--lossless] [--cfr] [--force]\n       OUT ends in %s\n",
               VideoExtensions().c_str());
  return 2;
}

int Help() {
  std::printf(
      "usage: mrqtool video PRESENTATION OUT [--scale N] [--fps 60|30] [--from SLIDE] [--passes N] [--lossless]\n"
      "                     [--cfr] [--force]\n"
      "\n"
      "Plays the presentation headless on the emulated PC's virtual clock and writes\n"
      "the screen as shown: frame n of the 1/60 s grid is the screen at n/60 s, as the\n"
      "display's retrace paces the real machine. A run of equal frames is one frame\n"
      "of the video that lasts the run, so a still picture costs one frame and every\n"
      "frame starts at the moment the screen changed. The show runs as fast as the\n"
      "machine allows; the video keeps its emulated timing.\n"
      "\n"
      "OUT's extension chooses the format:\n"
      "  .mp4   H.264, 4:2:0 for every player (lossless RGB H.264 with --lossless)\n"
      "  .webm  VP9, 4:2:0\n"
      "  .gif   GIF, the 16 colours exactly; its times are in 1/100 s and no frame is\n"
      "         shorter than 2/100 s (viewers stretch shorter ones): a change comes at\n"
      "         the next 1/50 s, so the whole keeps its length\n"
      "  .apng  animated PNG, lossless\n"
      "  .mkv   FFV1 in Matroska, lossless\n"
      "\n"
      "  --scale N     output 640*N x 480*N with whole pixels, 1 to 8 (default 2); a\n"
      "                640 x 350 EGA screen is stretched to 4:3 by repeating rows\n"
      "  --fps 60|30   the grid's rate (default 60); 30 takes every second frame\n"
      "  --cfr         a frame for every step of the grid, repeated screens too, for\n"
      "                editors and players that need a constant frame rate\n"
      "  --from SLIDE  plays the presentation from slide SLIDE on (positions as\n"
      "                'mrqtool list' shows them), as if it began there\n"
      "  --passes N    plays N passes, cyclic as 'mrq PRESENTATION c' (default 1)\n"
      "  --lossless    lossless H.264 for .mp4\n"
      "  --force       replaces an OUT that is read-only\n"
      "Options take their value as --scale 2 or --scale=2.\n"
      "\n"
      "An existing OUT is replaced only once the video is complete, keeping its mode,\n"
      "owner and group; a symbolic link is followed and its target replaced, a file\n"
      "with several hard links is rewritten so that every link sees the video. OUT may\n"
      "not be the presentation or one of its pictures. The presentation must be a\n"
      "regular file of whole 89-byte slides, at most 32766 of them. A warning on\n"
      "stderr names each slide whose picture lies outside the presentation's folder,\n"
      "since it goes into the video too.\n"
      "\n"
      "Keys the presentation waits for come from MRQ_SCRIPT as in the player. A\n"
      "slide of the infinite time (255) that no scripted key ends ends the video one\n"
      "second into its wait. A progress bar goes to stderr on a terminal and one\n"
      "summary line at the end; stdout stays empty. When encoding fails the partial\n"
      "file is removed and the exit code is 1; malformed arguments and a presentation\n"
      "that is no regular file or too large give exit code 2.\n");
  return 0;
}

bool ParseNumber(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int number = std::atoi(text.c_str());
  if (number < low || number > high) return false;
  *value = number;
  return true;
}

// Reads the arguments; an empty problem on success, else what was wrong.
std::string ParseOptions(int argc, char** argv, Options* options) {
  struct Flag {
    const char* name;
    bool* value;
  };
  const Flag flags[] = {{"--lossless", &options->lossless}, {"--cfr", &options->constantRate},
                        {"--force", &options->force}};
  std::vector<std::string> positional;
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
      positional.push_back(word);
      continue;
    }
    std::string value;
    const size_t equals = word.find('=');
    const bool joined = equals != std::string::npos;
    if (joined) {
      value = word.substr(equals + 1);
      word = word.substr(0, equals);
    }
    const Flag* flag = nullptr;
    for (const Flag& each : flags) {
      if (word == each.name) flag = &each;
    }
    if (flag != nullptr) {
      if (joined) return word + " takes no value";
      *flag->value = true;
      continue;
    }
    if (word != "--scale" && word != "--fps" && word != "--from" && word != "--passes") {
      return "unknown option " + word;
    }
    if (!joined) {
      if (i + 1 == argc) return word + " needs a value";
      value = argv[++i];
    }
    bool good;
    if (word == "--scale") {
      good = ParseNumber(value, 1, 8, &options->scale);
    } else if (word == "--fps") {
      good = (value == "60" || value == "30") && ParseNumber(value, 30, 60, &options->framesPerSecond);
    } else if (word == "--from") {
      good = ParseNumber(value, 1, 65535, &options->fromSlide);
    } else {
      good = ParseNumber(value, 1, 10000, &options->passes);
    }
    if (!good) return "bad value '" + value + "' for " + word;
  }
  if (positional.size() != 2) return "needs a presentation and an output file";
  options->presentation = positional[0];
  options->out = positional[1];
  return {};
}

// The player finds the presentation through the DOS drives: the host file
// behind its name, or empty when none.
std::string PresentationHostPath(const std::string& name) { return HostPath(Utf8ToKamenicky(name)); }

// Why the presentation cannot be read, and the exit code that says so.
struct Refusal {
  std::string problem;
  int code = 1;
};

// The whole presentation file, read only when it is a regular file of a
// size the player can hold: a device or a FIFO would never end or never come.
bool ReadPresentation(const std::string& host, std::string* bytes, Refusal* refusal) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer.
  const int file = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    refusal->problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    return false;
  }
  struct stat info;
  bool ok = fstat(file, &info) == 0;
  if (ok && !S_ISREG(info.st_mode)) {
    *refusal = {"is not a regular file", 2};
    ok = false;
  } else if (ok && static_cast<uint64_t>(info.st_size) > MostSlides * SlideRecordSize) {
    *refusal = {"is too large: the player holds at most " + std::to_string(MostSlides) + " slides of " +
                    std::to_string(SlideRecordSize) + " bytes",
                2};
    ok = false;
  } else if (ok) {
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t count = read(file, bytes->data() + done, bytes->size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    bytes->resize(done);
  } else {
    refusal->problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
  }
  close(file);
  return ok;
}

bool CheckPresentation(std::string* bytes, Refusal* refusal) {
  if (run.options.presentation.size() > LongestPresentationPath) {
    refusal->problem = "the player takes presentation names of up to 79 characters";
    return false;
  }
  const std::string host = PresentationHostPath(run.options.presentation);
  if (host.empty()) {
    refusal->problem = "no DOS drive reaches it (MRQ_DRIVE_<letter>)";
    return false;
  }
  if (!ReadPresentation(host, bytes, refusal)) return false;
  if (bytes->empty() || bytes->size() % SlideRecordSize != 0) {
    refusal->problem = "not a presentation file (its size is not a whole number of 89-byte slides)";
    return false;
  }
  const size_t slides = bytes->size() / SlideRecordSize;
  // No wait of the player lasts longer than the times of all marked slides
  // together (255 stands for 2550 s), and a second more.
  run.stillLimitMs = 1000;
  for (size_t at = 0; at < bytes->size(); at += SlideRecordSize) {
    SlideRecord record;
    std::memcpy(&record, bytes->data() + at, SlideRecordSize);
    if (record.marked != 0) run.stillLimitMs += (record.time == 255 ? 2550 : record.time) * 1000ull;
  }
  if (static_cast<size_t>(run.options.fromSlide) > slides) {
    refusal->problem = "has " + std::to_string(slides) + " slides; --from " + std::to_string(run.options.fromSlide) +
                       " is past them";
    return false;
  }
  return true;
}

// A slide's picture as the player finds it.
struct SlidePicture {
  size_t position = 0;  // from 1, as 'mrqtool list' counts
  bool shown = false;   // marked, and not before --from
  std::string dosPath;  // directory and name, UTF-8
  std::string host;     // the host file, empty when no drive reaches it
};

std::vector<SlidePicture> SlidePictures(const std::string& bytes) {
  std::vector<SlidePicture> pictures;
  for (size_t at = 0; at < bytes.size(); at += SlideRecordSize) {
    SlideRecord record;
    std::memcpy(&record, bytes.data() + at, SlideRecordSize);
    const std::string dos = SlideDirectory(record) + SlideName(record);
    if (SlideName(record).empty()) continue;
    const size_t position = at / SlideRecordSize + 1;
    const bool shown = record.marked != 0 && position >= static_cast<size_t>(run.options.fromSlide);
    pictures.push_back(SlidePicture{position, shown, KamenickyToUtf8(dos), HostPath(dos)});
  }
  return pictures;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Refuses an output that would overwrite what the show reads, that is
// read-only without --force, or whose link leads to a name of another format.
bool CheckOutput(const std::string& presentationHost, const std::vector<SlidePicture>& pictures,
                 std::string* problem) {
  const std::string& out = run.options.out;
  if (SameFile(out, presentationHost)) {
    *problem = "is the presentation itself";
    return false;
  }
  for (const SlidePicture& picture : pictures) {
    if (!picture.host.empty() && SameFile(out, picture.host)) {
      *problem = "is the picture of slide " + std::to_string(picture.position) + " (" + picture.dosPath + ")";
      return false;
    }
  }
  char target[PATH_MAX];
  if (realpath(out.c_str(), target) != nullptr && VideoFormatOf(target, run.options.lossless) != run.format) {
    *problem = std::string("is a link to ") + target + ", a name for another format than " + run.format->extension;
    return false;
  }
  if (!run.options.force && FileIsReadOnly(out)) {
    *problem = "is read-only; --force replaces it";
    return false;
  }
  return true;
}

// One line for each slide whose picture lies outside the presentation's
// folder: a presentation can name any file the drives reach, and the
// video would carry it to whoever gets the video.
void WarnAboutOutsidePictures(const std::string& presentationHost, const std::vector<SlidePicture>& pictures) {
  char folder[PATH_MAX];
  const size_t slash = presentationHost.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : presentationHost.substr(0, slash + 1);
  if (realpath(folderPath.c_str(), folder) == nullptr) return;
  std::string inside = folder;
  if (inside.back() != '/') inside += '/';
  for (const SlidePicture& picture : pictures) {
    char resolved[PATH_MAX];
    if (!picture.shown || picture.host.empty() || realpath(picture.host.c_str(), resolved) == nullptr) continue;
    if (std::string(resolved).compare(0, inside.size(), inside) == 0) continue;
    std::fprintf(stderr, "mrqtool: video: warning: slide %zu shows %s, which is %s, outside the presentation's "
                 "folder %s\n", picture.position, picture.dosPath.c_str(), resolved, folder);
  }
}

// --from: the slides from that one on, in a presentation file beside the
// original (so that the player reaches it the same way); its DOS name.
bool WritePartialPresentation(const std::string& bytes, std::string* name, std::string* problem) {
  const std::string& original = run.options.presentation;
  const size_t slash = original.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : original.substr(0, slash + 1);
  std::string pattern = (folder.empty() ? "./" : folder) + "MRQV" + std::to_string(getpid() % 10000) + "XXXXXX";
  const int file = mkstemp(pattern.data());
  if (file < 0) {
    *problem = "no file for the slides from --from on can be written beside it (" +
               std::string(std::strerror(errno)) + ")";
    return false;
  }
  const std::string slides = bytes.substr(static_cast<size_t>(run.options.fromSlide - 1) * SlideRecordSize);
  const bool written = write(file, slides.data(), slides.size()) == static_cast<ssize_t>(slides.size());
  close(file);
  run.partialPresentation = pattern;
  if (!written) {
    *problem = "the slides from --from on cannot be written beside it";
    return false;
  }
  *name = folder + pattern.substr(pattern.find_last_of('/') + 1);
  return true;
}

// The player's temporary files go into a private folder, when a drive
// reaches one; otherwise they stay where TEMP says, as for the player.
void UsePrivateTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/mrqtool-video-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  if (DosPathOfHost(pattern).empty()) {
    rmdir(pattern.c_str());
    return;
  }
  run.privateTemp = pattern;
  const std::string dos = KamenickyToUtf8(DosPathOfHost(pattern));
  setenv("TEMP", dos.c_str(), 1);
  setenv("TMP", dos.c_str(), 1);
}

std::string Clock(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(ms / 60000),
                static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms / 100 % 10));
  return text;
}

double HostSeconds() { return static_cast<double>(HostMonotonicUs() - run.startUs) / 1e6; }

// At most ten lines a second, once the presentation is loaded.
void ShowProgress(uint64_t nowMs) {
  if (!run.progress || WatchedSlideCount() == 0) return;
  const int64_t now = HostMonotonicUs();
  if (now - run.progressUs < 100000) return;
  run.progressUs = now;
  const int slides = WatchedSlideCount(), slide = WatchedSlide();
  constexpr int BarWidth = 20;
  const int filled = slides > 0 ? slide * BarWidth / slides : 0;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(BarWidth, '-');
  const double host = HostSeconds();
  std::string pass = run.options.passes > 1 ? ", pass " + std::to_string(PassesEnded() + 1) + " of " +
                                                  std::to_string(run.options.passes)
                                            : "";
  std::fprintf(stderr, "\r\033[K[%s] slide %d of %d%s, %s, %llu frames, %.1fx real time", bar.c_str(), slide,
               slides, pass.c_str(), Clock(nowMs).c_str(), static_cast<unsigned long long>(VideoFramesDone()),
               host > 0 ? static_cast<double>(nowMs) / 1000 / host : 0.0);
  std::fflush(stderr);
}

bool GridFrameBefore(uint64_t frame, uint64_t ms) { return ms == UINT64_MAX || frame * 1000 < ms * GridRate; }

void Queue(const VideoFrame& frame) {
  if (!QueueVideoFrame(frame)) {
    // The reason comes with the end; the show is ended as after Esc.
    run.failed = true;
    StoreBiosKey(EscKey);
  }
}

// Frames first .. first + count - 1 of the grid show this screen: those
// before the limit go into the video, equal ones merged into one frame.
void Emit(uint64_t first, uint64_t count, const std::shared_ptr<const std::vector<uint8_t>>& values,
          const ScreenColours& colours) {
  if (run.failed) return;
  if (run.limitMs != UINT64_MAX) {
    const uint64_t limit = (run.limitMs * GridRate + 999) / 1000;  // the first frame at or after it
    count = first >= limit ? 0 : std::min(count, limit - first);
  }
  if (count == 0) return;
  VideoFrame done;
  if (AddGridFrames(first, count, VideoScreen{run.width, run.height, values, colours}, &done)) Queue(done);
}

void EndForeverWait(uint64_t nowMs) {
  uint64_t since;
  if (run.foreverSaid || !WaitsForever(nowMs, &since)) return;
  run.foreverSaid = true;
  run.limitMs = since + 1000;
  if (run.progress) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr,
               "mrqtool: video: slide %d waits for a key forever (time 255) and MRQ_SCRIPT gives none; the video "
               "ends one second into the wait, at %s\n",
               WatchedSlide(), Clock(run.limitMs).c_str());
  StoreBiosKey(EscKey);
}

void EndInGraphics();

// A screen that stays the same for longer than any wait of the show, with
// no scripted input to come, shows nothing more: a cyclic presentation whose
// pictures never show. The video ends there, the show as after Esc.
void EndStillShow(uint64_t nowMs, bool changed) {
  if (changed) run.changedMs = nowMs;
  uint64_t lastInput;
  if (run.limitMs != UINT64_MAX || nowMs - run.changedMs <= run.stillLimitMs || !ScriptInputOver(&lastInput) ||
      lastInput >= run.changedMs) {
    return;
  }
  run.limitMs = nowMs;
  std::fprintf(stderr, "%smrqtool: video: the screen has not changed since %s and nothing will change it; the "
               "video ends at %s\n",
               run.progress ? "\r\033[K" : "", Clock(run.changedMs).c_str(), Clock(nowMs).c_str());
  StoreBiosKey(EscKey);
}

void OnFrames(const ShownFrames& frames) {
  // Registered once the graphics mode is open, so that at an exit this step
  // runs before the graphics mode is left on the way out.
  if (!run.watching && !frames.leaving && frames.nowMs > 0) {
    AtDosExit(EndInGraphics);
    run.watching = true;
  }
  // Writes that leave the screen as it was (a palette set again, a bar of
  // the colour already there) change nothing in the video.
  const bool changed = run.values == nullptr || (frames.changed && (*frames.values != *run.values ||
                                                                    std::memcmp(&frames.colours, &run.colours,
                                                                                sizeof run.colours) != 0));
  if (changed) {
    run.values = std::make_shared<const std::vector<uint8_t>>(*frames.values);
    run.colours = frames.colours;
  }
  run.width = frames.width;
  run.height = frames.height;
  WatchShow(frames.nowMs, changed);
  EndForeverWait(frames.nowMs);
  EndStillShow(frames.nowMs, changed);

  // A frame at the very moment of a presenting step is certain only once
  // time has gone on: the show may end at that moment.
  if (run.held.held && run.held.ms < frames.nowMs) Emit(run.held.frame, 1, run.held.values, run.held.colours);
  run.held.held = false;
  uint64_t count = frames.count;
  if (count > 0 && !GridFrameBefore(frames.first + count - 1, frames.nowMs)) {
    --count;
    if (!frames.leaving) run.held = HeldFrame{true, frames.first + count, frames.nowMs, run.values, run.colours};
  }
  Emit(frames.first, count, run.values, run.colours);
  if (frames.leaving) {
    run.leftGraphics = true;
    run.endMs = std::min(frames.nowMs, run.limitMs);
    // The player's end text comes next, on a line of its own.
    if (run.progress) std::fputs("\r\033[K", stderr);
    return;
  }
  ShowProgress(frames.nowMs);
}

// The player's own text (its banner, its end messages, the text screen it
// leaves at the exit) is not the command's output: stdout goes nowhere from
// the start of the player on; the command itself writes only to stderr.
void SilenceStdout() {
  std::fflush(stdout);
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nothing < 0) return;
  dup2(nothing, STDOUT_FILENO);
  close(nothing);
}

void RemoveOwnFiles() {
  if (!run.partialPresentation.empty()) unlink(run.partialPresentation.c_str());
  run.partialPresentation.clear();
  if (!run.privateTemp.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(run.privateTemp, ignored);
  }
  run.privateTemp.clear();
}

std::string Size(uint64_t bytes) {
  char text[32];
  if (bytes >= 1000000) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  }
  return text;
}

int Finish() {
  if (run.finished) return 0;
  run.finished = true;
  showOver = 1;
  SetFrameObserver(nullptr);
  VideoFrame last;
  if (!run.failed && EndFrameRuns(&last)) Queue(last);
  std::string reason;
  const bool ok = FinishVideoPipeline(&reason) && !run.failed;
  if (run.progress) std::fputs("\r\033[K", stderr);
  RemoveOwnFiles();
  if (!ok) {
    std::fprintf(stderr, "mrqtool: video: %s: %s; nothing was written\n", run.options.out.c_str(),
                 reason.empty() ? "encoding failed" : reason.c_str());
    return VideoPipelineInterrupted() ? 255 : 1;
  }
  const uint64_t frames = VideoFramesEncoded();
  const double host = HostSeconds();
  const std::string rate = run.options.constantRate ? " at " + std::to_string(run.options.framesPerSecond) + " fps"
                                                    : ", one for each change";
  std::fprintf(stderr,
               "mrqtool: video: %s: %llu frames%s, %.2f s, %d x %d, %s, %s; encoded in %.1f s (%.0f frames "
               "a second, %.1fx real time)\n",
               run.options.out.c_str(), static_cast<unsigned long long>(frames), rate.c_str(), VideoSeconds(),
               VideoWidth(run.width, run.options.scale), VideoHeight(run.options.scale), run.format->title,
               Size(VideoBytesWritten()).c_str(), host, host > 0 ? static_cast<double>(frames) / host : 0.0,
               host > 0 ? static_cast<double>(run.endMs) / 1000 / host : 0.0);
  return 0;
}

// The player ends through DosExit: the video is finished on the way out and
// its result becomes the exit code.
// The show's end. A show that ended by a fault of its own (too little memory
// for the player, exit code 1) gives no video.
void FinishAtExit() {
  if (run.finished) return;
  if (DosExitCode() > 0) {
    run.finished = true;
    SetFrameObserver(nullptr);
    AbandonVideoPipeline();
    if (run.progress) std::fputs("\r\033[K", stderr);
    RemoveOwnFiles();
    std::fprintf(stderr, "mrqtool: video: %s: the show ended with exit code %d; nothing was written\n",
                 run.options.out.c_str(), DosExitCode());
    return;
  }
  DosExit(Finish());
}

// The signals that end the show (the machine takes them as Ctrl-Break at its
// next step) also stop the encoding at once, so that a show waiting for the
// encoder reaches that step soon.
// Once the show is over the command waits for the encoder alone: a signal
// then fails the video (exit code 255) without the machine's handling.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction machineActions[3];

void OnEndingSignal(int signalNumber) {
  InterruptVideoPipeline();
  if (showOver != 0) return;
  for (int i = 0; i < 3; ++i) {
    if (EndingSignals[i] == signalNumber && machineActions[i].sa_handler != SIG_DFL &&
        machineActions[i].sa_handler != SIG_IGN) {
      machineActions[i].sa_handler(signalNumber);
      return;
    }
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void WatchEndingSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnEndingSignal;
  for (int i = 0; i < 3; ++i) sigaction(EndingSignals[i], &action, &machineActions[i]);
}

// An end while the show is still in graphics mode (Ctrl-C, SIGTERM, SIGHUP:
// the machine's Ctrl-Break) is no end of the show: the partial video goes,
// and the program ends with the code it was ending with.
void EndInGraphics() {
  if (run.finished || run.leftGraphics) return;
  run.finished = true;
  SetFrameObserver(nullptr);
  AbandonVideoPipeline();
  if (run.progress) std::fputs("\r\033[K", stderr);
  RemoveOwnFiles();
  std::fprintf(stderr, "mrqtool: video: %s: interrupted; nothing was written\n", run.options.out.c_str());
}

}  // namespace

int RunVideoCommand(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Help();
  }
  run = Run{};
  const std::string wrong = ParseOptions(argc, argv, &run.options);
  if (!wrong.empty()) return Usage(wrong.c_str());
  run.format = VideoFormatOf(run.options.out, run.options.lossless);
  if (run.format == nullptr) return Usage((run.options.out + ": no video format has this extension").c_str());
  if (run.options.lossless && !run.format->lossless) {
    return Usage("--lossless is for .mp4; .gif, .apng and .mkv are lossless already");
  }

  std::string bytes;
  Refusal refusal;
  if (!CheckPresentation(&bytes, &refusal)) {
    std::fprintf(stderr, "mrqtool: video: %s: %s\n", run.options.presentation.c_str(), refusal.problem.c_str());
    return refusal.code;
  }
  const std::string presentationHost = PresentationHostPath(run.options.presentation);
  const std::vector<SlidePicture> pictures = SlidePictures(bytes);
  std::string problem;
  if (!CheckOutput(presentationHost, pictures, &problem)) {
    std::fprintf(stderr, "mrqtool: video: %s: %s\n", run.options.out.c_str(), problem.c_str());
    return 1;
  }
  WarnAboutOutsidePictures(presentationHost, pictures);
  std::string presentation = run.options.presentation;
  if (run.options.fromSlide > 1 && !WritePartialPresentation(bytes, &presentation, &problem)) {
    std::fprintf(stderr, "mrqtool: video: %s: %s\n", run.options.presentation.c_str(), problem.c_str());
    RemoveOwnFiles();
    return 1;
  }

  // The machine again, as the video needs it: no window and the virtual
  // clock (its start as MRQ_CLOCK gives it, when that names one).
  setenv("MRQ_VIDEO", "headless", 1);
  const char* clock = std::getenv("MRQ_CLOCK");
  if (clock == nullptr || std::strncmp(clock, "virtual", 7) != 0) setenv("MRQ_CLOCK", "virtual", 1);
  UsePrivateTemporaryFolder();
  // Keys come from MRQ_SCRIPT only: what is typed in the terminal would
  // reach the show and change its timing from run to run. The terminal goes
  // back to its own mode (Ctrl-C is then SIGINT, the machine's Ctrl-Break)
  // and the machine starts again with stdin that brings nothing.
  if (isatty(STDIN_FILENO) == 1) {
    TextRestoreTerminal();
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) {
      dup2(nothing, STDIN_FILENO);
      close(nothing);
    }
  }
  std::string program = "mrqtool", cyclic = "c";
  std::vector<char*> arguments = {program.data(), presentation.data()};
  if (run.options.passes > 1) arguments.push_back(cyclic.data());
  SilenceStdout();
  StartMachine(static_cast<int>(arguments.size()), arguments.data());

  VideoSettings settings;
  settings.path = run.options.out;
  settings.format = run.format;
  settings.scale = run.options.scale;
  settings.framesPerSecond = run.options.framesPerSecond;
  settings.constantRate = run.options.constantRate;
  StartVideoPipeline(settings);
  StartFrameRuns(VideoTicksPerSecond(settings));
  showOver = 0;
  WatchEndingSignals();
  StartShowWatch(run.options.passes);
  SetFrameObserver(OnFrames);
  AtDosExit(FinishAtExit);
  // A file size limit makes writes fail (and the partial file go) instead
  // of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  run.progress = isatty(STDERR_FILENO) != 0;
  run.startUs = HostMonotonicUs();
  RunPlayer();
  return Finish();
}
