#include "tools/mrqtool/presentation_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/machine_config.h"
#include "player/base/slide_list.h"
#include "player/ui/effect_names.h"
#include "tools/mrqtool/picture_commands.h"
#include "tools/mrqtool/prepare_command.h"
#include "tools/mrqtool/prepare_decoding.h"

namespace {

// LoadPresentation's result for a file that is not whole slide records.
constexpr uint16_t NotAPresentation = 102;

constexpr off_t MaxPresentationBytes = off_t{MaxSlideRecords} * SlideRecordSize;
constexpr const char* NotWholeRecords = "not a presentation file (its size is not a whole number of 89-byte slide records)";
constexpr const char* ReadOnlyReason = "it is read-only";

// What makes the file at the host path no presentation to read whole or to
// replace, though it is there: not a regular file (a folder, a device, a FIFO)
// or larger than the slides the player holds. Empty otherwise (a missing
// file included).
std::string WrongKindOfFile(const std::string& hostPath) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return "a folder, not a presentation file";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_size > MaxPresentationBytes) {
    return "larger than the " + std::to_string(MaxSlideRecords) + " slides a presentation can hold";
  }
  return {};
}

uint16_t LastEffect(int kind) { return kind == DrawKind ? LastDrawEffect : LastEraseEffect; }

// The effect's name as its menu shows it, without the hot-key marks; empty
// for a number the player has no effect for.
std::string ReadableEffectName(uint16_t number, int kind) {
  // Numbers read from a file can be anything, so the range is checked before the name lookups.
  if (number < 1 || number > LastEffect(kind)) return {};
  std::string name = EffectMenuItem(number, kind);
  if (name.empty()) name = EffectName(number, kind);
  std::string plain;
  for (char c : name) {
    if (c != '~') plain += c;
  }
  return KamenickyToUtf8(plain);
}

// A number without a name stands alone, so 40 in a file is listed as "40".
std::string EffectColumn(uint16_t number, int kind) {
  std::string name = ReadableEffectName(number, kind);
  return name.empty() ? std::to_string(number) : std::to_string(number) + " " + name;
}

// Decimal digits only, within low..high. On failure *value is left as it was, which ParseSlide
// relies on for time=.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
  // strtol itself would accept leading spaces and a sign.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  // A number too large for long comes back as LONG_MAX and fails the upper bound.
  if (*end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// The Kamenicky form of UTF-8 text, false when a character has none or the
// text holds a control character; neither can be stored in a record.
bool StorableText(const std::string& utf8, std::string* kamenicky) {
  *kamenicky = Utf8ToKamenicky(utf8);
  // A character without a Kamenicky form does not survive the way there and back, so the two texts
  // differ.
  if (KamenickyToUtf8(*kamenicky) != utf8) return false;
  for (char c : *kamenicky) {
    // Without the cast, accented letters (0x80 and up) would be negative where char is signed and
    // count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

struct MakeOptions {
  std::string directory;  // DOS directory of the bare names that follow, with backslash
  bool raw = false;       // any 16-bit effect number is stored
  bool force = false;     // a read-only presentation is replaced
  bool prepare = true;    // photos and the like are prepared on the way
  bool ega = false;       // ... for the EGA's screen and colours
};

// A slide to write, with the host path of its picture when one is known, for
// the check after the arguments are read.
struct PlannedSlide {
  SlideRecord record;
  std::string argument;
  std::string checkPath;  // DOS path the picture is checked at; empty: cannot be checked
  std::string hostPath;   // where the picture is read when it is prepared; empty: not known
  std::string nameProblem;  // why a record cannot hold the picture's name; empty: it can
  bool prepared = false;    // the picture is one to prepare
};

// Stores the directory in Kamenicky with a closing backslash, so that a name can be appended
// directly: C:\PICS becomes C:\PICS\. An empty text stays empty, and *directory changes only on
// success.
bool SetDirectory(const std::string& utf8, std::string* directory) {
  std::string kamenicky;
  if (!StorableText(utf8, &kamenicky)) {
    std::fprintf(stderr, "mrqtool: directory '%s' has characters a presentation cannot hold\n",
                 PrintableText(utf8).c_str());
    return false;
  }
  if (!kamenicky.empty() && kamenicky.back() != '\\') kamenicky += '\\';
  // Checked after the backslash is added, so that it counts towards the length.
  if (kamenicky.size() > sizeof SlideRecord{}.directory) {
    std::fprintf(stderr, "mrqtool: directory '%s' is longer than 69 characters\n", PrintableText(utf8).c_str());
    return false;
  }
  *directory = kamenicky;
  return true;
}

// The effect number of an option's text; -1 when it is not one that may be stored.
long EffectNumber(const std::string& text, int kind, const MakeOptions& options) {
  long value = 0;
  // With --raw the range is 0..65535, otherwise 1 to the last effect; -1 lies outside both.
  long high = options.raw ? 65535 : LastEffect(kind);
  return ParseNumber(text, options.raw ? 0 : 1, high, &value) ? value : -1;
}

// "shows/A" gives "shows", "/A" gives "/" and "A" gives ".".
std::string FolderOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// PICTURE[:draw=N][:time=S][:erase=N][:unmarked]. A picture with a folder is
// a host path: its bare name is stored and its folder, in DOS form, becomes
// the slide's directory (the path from the presentation's folder when the
// picture lies in it or below); a bare name takes the directory of --dir.
bool ParseSlide(const std::string& argument, const MakeOptions& options, const std::string& presentationPath,
                PlannedSlide* slide) {
  const std::string presentationFolder = FolderOf(presentationPath);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t colon; (colon = argument.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(argument.substr(start, colon - start));
  }
  parts.push_back(argument.substr(start));

  const std::string& picture = parts[0];
  if (!picture.empty() && picture[0] == '-') {
    std::fprintf(stderr, "mrqtool: unknown option '%s'\n", PrintableText(argument).c_str());
    return false;
  }
  size_t slash = picture.rfind('/');
  std::string bareName = slash == std::string::npos ? picture : picture.substr(slash + 1);
  std::string directory = options.directory;
  std::string hostPicture = presentationFolder + "/" + picture;
  if (slash != std::string::npos) {
    std::string folder = slash == 0 ? "/" : picture.substr(0, slash);
    std::string dosFolder = DosPathOfHost(folder);
    if (RelativeSlideDirectory(presentationPath, folder, &directory)) {
      // In the presentation's folder or below: the show may move.
    } else if (dosFolder.empty()) {
      std::fprintf(stderr, "mrqtool: no DOS drive holds the folder of '%s'; set MRQ_DRIVE_C (or another MRQ_DRIVE_<L>)\n",
                   PrintableText(picture).c_str());
      return false;
    } else if (!SetDirectory(KamenickyToUtf8(dosFolder), &directory)) {
      return false;
    }
    hostPicture = picture;
  }
  // A name that a record cannot hold is refused after the arguments are
  // read, unless the picture is prepared under a name of its own.
  std::string name;
  slide->nameProblem.clear();
  if (!StorableText(bareName, &name) || name.find('\\') != std::string::npos) {
    slide->nameProblem = "picture name '" + PrintableText(bareName) + "' has characters a presentation cannot hold";
  } else if (name.empty() || name.size() > sizeof slide->record.name) {
    slide->nameProblem = "picture name '" + PrintableText(bareName) + "' must have 1 to 12 characters";
  }
  SlideRecord& record = slide->record;
  record = SlideRecord{};
  if (slide->nameProblem.empty()) SetSlideName(record, name);
  SetSlideDirectory(record, directory);
  record.marked = 1;
  record.drawEffect = 1;
  record.time = 5;
  record.eraseEffect = 1;
  // The record is packed: its fields are assigned, never pointed to.
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& option = parts[i];
    long value = -1;
    if (option == "unmarked") {
      record.marked = 0;
      continue;
    }
    if (option.rfind("draw=", 0) == 0) {
      value = EffectNumber(option.substr(5), DrawKind, options);
      if (value >= 0) record.drawEffect = static_cast<uint16_t>(value);
    } else if (option.rfind("erase=", 0) == 0) {
      value = EffectNumber(option.substr(6), EraseKind, options);
      if (value >= 0) record.eraseEffect = static_cast<uint16_t>(value);
    } else if (option.rfind("time=", 0) == 0 && ParseNumber(option.substr(5), 0, 255, &value) &&
               (value <= LastTimedSeconds || value == UntilAKey)) {
      record.time = static_cast<uint8_t>(value);
    } else {
      value = -1;
    }
    if (value < 0) {
      std::fprintf(stderr,
                   "mrqtool: bad slide option '%s' in '%s' (draw=1..%u, erase=1..%u, time=0, 1..%ld or %ld, "
                   "unmarked)\n",
                   PrintableText(option).c_str(), PrintableText(argument).c_str(), unsigned{LastDrawEffect},
                   unsigned{LastEraseEffect}, LastTimedSeconds, UntilAKey);
      return false;
    }
  }
  slide->argument = picture;
  const bool hostGiven = options.directory.empty() || slash != std::string::npos;
  slide->checkPath = hostGiven ? DosPathOfHost(hostPicture) : directory + name;
  slide->hostPath = hostGiven ? hostPicture : HostPath(slide->checkPath);
  return true;
}

// Whether the slide's picture is one to prepare: there, and either one that
// the player would show in greys or not at all (photos, 24-bit pictures) or
// one whose name a record cannot hold.
bool WantsPreparing(const PlannedSlide& slide) {
  if (slide.hostPath.empty() || !HostFileProblem(slide.hostPath).empty()) return false;
  return slide.checkPath.empty() ? !slide.nameProblem.empty() : PictureWantsPreparing(slide.checkPath);
}

// Prepares the pictures marked for it as mrqtool prepare does, into the
// presentation's folder, and points their slides at the prepared files. A
// file of no picture format keeps its slide as given; a picture that cannot
// be prepared (damaged, too large) is named with the reason and its slide
// left out; false when one was.
bool PrepareSlides(const std::string& presentationPath, const MakeOptions& options,
                   std::vector<PlannedSlide>* slides) {
  const std::string folder = FolderOf(presentationPath);
  bool allPrepared = true;
  std::vector<PlannedSlide> kept;
  for (size_t i = 0; i < slides->size(); ++i) {
    PlannedSlide& slide = (*slides)[i];
    if (!slide.prepared) {
      kept.push_back(slide);
      continue;
    }
    std::string reason;
    std::string name = PreparePictureInto(slide.hostPath, static_cast<int>(i + 1), folder, options.ega, &reason);
    if (name.empty() && reason == NotAPictureFormat && slide.nameProblem.empty()) {
      // No picture of any format: the slide names it as it is, and the
      // player's check below says what it makes of it.
      kept.push_back(slide);
      continue;
    }
    if (name.empty()) {
      std::fprintf(stderr, "mrqtool: %s cannot be prepared, so its slide is left out: %s\n",
                   PrintableText(slide.argument).c_str(), PrintableText(reason).c_str());
      allPrepared = false;
      continue;
    }
    SetSlideName(slide.record, name);
    SetSlideDirectory(slide.record, "");
    slide.checkPath = DosPathOfHost(folder + "/" + name);
    std::printf("prepared %s as %s\n", PrintableText(slide.argument).c_str(), name.c_str());
    kept.push_back(slide);
  }
  *slides = std::move(kept);
  return allPrepared;
}

}  // namespace

std::string PrintableText(const std::string& utf8) {
  std::string text;
  for (char c : utf8) {
    // Unsigned, so that the bytes of multi-byte UTF-8 characters pass through unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Backslash, x, two digits and the closing zero.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

void PrintEffectTable(std::FILE* out) {
  std::fputs("Draw effects (draw=N):\n", out);
  for (uint16_t n = 1; n <= LastDrawEffect; ++n) std::fprintf(out, "  %2u  %s\n", n, ReadableEffectName(n, DrawKind).c_str());
  std::fputs("Erase effects (erase=N):\n", out);
  for (uint16_t n = 1; n <= LastEraseEffect; ++n) {
    std::fprintf(out, "  %2u  %s%s\n", n, ReadableEffectName(n, EraseKind).c_str(),
                 n == LastEraseEffect ? " (the picture stays on the screen)" : "");
  }
  std::fputs("Time (time=S): 0 none, 1 to 250 seconds, or 255: until a key, at most 42 min 30 s;\n"
             "a key or a mouse button ends any wait\n", out);
}

int RunListCommand(int argc, char** argv) {
  if (argc != 1 || argv[0][0] == '-') return MalformedArguments;
  std::string problem = WrongKindOfFile(argv[0]);
  if (!problem.empty()) {
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(argv[0]).c_str(), problem.c_str());
    return 2;
  }
  problem = HostFileProblem(argv[0]);
  std::string dosPath = DosPathOfHost(argv[0]);
  if (problem.empty() && dosPath.empty()) problem = "no DOS drive holds it; set MRQ_DRIVE_C (or another MRQ_DRIVE_<L>)";
  uint16_t result = problem.empty() ? LoadPresentation(dosPath) : 0;
  if (problem.empty() && result == NotAPresentation) {
    problem = NotWholeRecords;
  } else if (problem.empty() && result == LoadOutOfMemory) {
    problem = "not enough memory for its slides";
  } else if (problem.empty() && result != 0) {
    problem = "cannot be read (DOS error " + std::to_string(result) + ")";
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(argv[0]).c_str(), problem.c_str());
    return 1;
  }
  int position = 1;
  for (SlideNode* node = FirstSlide; node != TailSlide; node = node->next, ++position) {
    const SlideRecord& r = node->record;
    std::printf("%d\t%s\t%s\t%s\t%u\t%s\t%s\n", position, PrintableText(KamenickyToUtf8(SlideName(r))).c_str(),
                r.marked != 0 ? "*" : "", EffectColumn(r.drawEffect, DrawKind).c_str(), unsigned{r.time},
                EffectColumn(r.eraseEffect, EraseKind).c_str(),
                PrintableText(KamenickyToUtf8(SlideDirectory(r))).c_str());
  }
  return 0;
}

int RunMakeCommand(int argc, char** argv) {
  if (argc < 1 || argv[0][0] == '-') return MalformedArguments;
  std::string hostPath = argv[0];
  MakeOptions options;
  std::vector<PlannedSlide> slides;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // --dir DIR or --dir=DIR; the others take no value.
    if (argument == "--dir" || argument.rfind("--dir=", 0) == 0) {
      std::string value;
      if (argument.size() > 5) {
        value = argument.substr(6);
      } else if (++i < argc) {
        value = argv[i];
      } else {
        return MalformedArguments;
      }
      if (!SetDirectory(value, &options.directory)) return MalformedArguments;
      continue;
    }
    if (argument == "--raw" || argument == "--force" || argument == "--ega") {
      (argument == "--raw" ? options.raw : argument == "--force" ? options.force : options.ega) = true;
      continue;
    }
    if (argument == "--no-prepare") {
      options.prepare = false;
      continue;
    }
    PlannedSlide slide;
    if (!ParseSlide(argument, options, hostPath, &slide)) return MalformedArguments;
    slides.push_back(slide);
  }
  for (PlannedSlide& slide : slides) {
    slide.prepared = options.prepare && WantsPreparing(slide);
    if (!slide.nameProblem.empty() && !slide.prepared) {
      std::fprintf(stderr, "mrqtool: %s\n", slide.nameProblem.c_str());
      return MalformedArguments;
    }
  }
  if (std::string problem = WrongKindOfFile(hostPath); !problem.empty()) {
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(hostPath).c_str(), problem.c_str());
    return 2;
  }
  // A presentation without slides may be made anew, but a file that is
  // there is not emptied by a forgotten picture list.
  if (slides.empty() && HostFileProblem(hostPath) != "file not found") {
    std::fprintf(stderr, "mrqtool: make without a picture would empty %s\n", PrintableText(hostPath).c_str());
    return MalformedArguments;
  }

  int exitCode = 0;
  if (!PrepareSlides(hostPath, options, &slides)) {
    exitCode = 1;
    if (slides.empty()) {
      std::fprintf(stderr, "mrqtool: no slide is left, so %s is not written\n", PrintableText(hostPath).c_str());
      return exitCode;
    }
  }

  // A picture the player will not show is worth a word, but the file may be
  // meant for pictures still to come: it is written all the same.
  for (size_t i = 0; i < slides.size(); ++i) {
    const PlannedSlide& slide = slides[i];
    std::string problem = slide.checkPath.empty() ? "no DOS drive holds it" : PictureLoadProblem(slide.checkPath);
    if (!problem.empty()) {
      std::fprintf(stderr, "mrqtool: warning: slide %zu, %s: %s\n", i + 1, PrintableText(slide.argument).c_str(),
                   problem.c_str());
    }
  }

  std::vector<SlideRecord> records;
  for (const PlannedSlide& slide : slides) records.push_back(slide.record);
  std::string reason;
  if (!WritePresentationFile(hostPath, records, options.force, &reason)) {
    if (reason == ReadOnlyReason) reason += " (--force replaces it)";
    std::fprintf(stderr, "mrqtool: cannot write %s: %s\n", PrintableText(hostPath).c_str(), reason.c_str());
    return 1;
  }
  return exitCode;
}

bool WritePresentationFile(const std::string& hostPath, const std::vector<SlideRecord>& records, bool force,
                           std::string* reason) {
  if (!force && FileIsReadOnly(hostPath)) {
    *reason = ReadOnlyReason;
    return false;
  }
  int error = ReplaceFileContent(hostPath, records.data(), records.size() * SlideRecordSize);
  if (error == EINVAL) *reason = "not a regular file";
  else if (error != 0) *reason = std::strerror(error);
  return error == 0;
}

bool ReadPresentationFile(const std::string& hostPath, std::vector<SlideRecord>* records, std::string* reason) {
  *reason = WrongKindOfFile(hostPath);
  if (reason->empty()) *reason = HostFileProblem(hostPath);
  if (!reason->empty()) return false;
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxPresentationBytes) {
    *reason = fd < 0 ? std::strerror(errno) : "changed while it was read";
    if (fd >= 0) close(fd);
    return false;
  }
  if (info.st_size % SlideRecordSize != 0) {
    close(fd);
    *reason = NotWholeRecords;
    return false;
  }
  records->assign(static_cast<size_t>(info.st_size) / SlideRecordSize, SlideRecord{});
  auto* bytes = reinterpret_cast<char*>(records->data());
  size_t done = 0, size = static_cast<size_t>(info.st_size);
  while (done < size) {
    ssize_t count = read(fd, bytes + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<size_t>(count);
  }
  int error = errno;
  close(fd);
  if (done != size) {
    *reason = done < size && error != 0 ? std::strerror(error) : "changed while it was read";
    return false;
  }
  return true;
}

bool RelativeSlideDirectory(const std::string& presentationPath, const std::string& folder,
                            std::string* directory) {
  char base[PATH_MAX], real[PATH_MAX];
  if (realpath(FolderOf(presentationPath).c_str(), base) == nullptr || realpath(folder.c_str(), real) == nullptr) {
    return false;
  }
  std::string from = base, to = real;
  if (from != "/") from += '/';
  if (to != base && to.rfind(from, 0) != 0) return false;
  std::string relative = to == base ? std::string() : to.substr(from.size());
  std::string kamenicky;
  if (!StorableText(relative, &kamenicky) || kamenicky.find('\\') != std::string::npos) return false;
  std::replace(kamenicky.begin(), kamenicky.end(), '/', '\\');
  if (!kamenicky.empty()) kamenicky += '\\';
  if (kamenicky.size() > sizeof SlideRecord{}.directory) return false;
  *directory = kamenicky;
  return true;
}
