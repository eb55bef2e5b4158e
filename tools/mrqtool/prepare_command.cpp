/*
 * Turns picture files into 16-colour BMP files under DOS names and, when asked, adds them as
 * slides to a presentation. The words of the command become a PrepareOptions, which the later
 * steps read and don't change. Each picture then passes through ConvertPicture, which works in
 * memory and may run on several threads, and WriteConverted, which makes the file. PrepareAll
 * joins the two: its workers convert in any order, while the calling thread writes, names and
 * reports in the order given. The names that come out of it feed WritePresentation, so the
 * pictures have to be written first. PreparePictureInto runs the same two steps for one picture
 * and hands the reason for a failure back to its caller instead of printing it.
 */
#include "tools/mrqtool/prepare_command.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dos/dos_file.h"
#include "player/base/slide_list.h"
#include "tools/mrqtool/prepare_bmp_writer.h"
#include "tools/mrqtool/prepare_decoding.h"
#include "tools/mrqtool/prepare_dos_names.h"
#include "tools/mrqtool/prepare_quantizing.h"
#include "tools/mrqtool/prepare_scaling.h"
#include "tools/mrqtool/presentation_commands.h"

namespace {

// ExitUsage is returned before any folder or file is made; ExitFailed may leave prepared pictures
// behind, since a failing picture doesn't stop the others.
constexpr int ExitFailed = 1, ExitUsage = 2;

// Printed to standard error after a malformed command and to standard output at the head of the
// help.
const char* const UsageLine =
    "usage: mrqtool prepare [--ega] [--fit | --fill | --none] [--dither=0..1] [--out DIR] [--jobs N]\n"
    "                       [--presentation P.MRQ[:draw=N][:time=S][:erase=N]] PICTURE...\n";

// The ranges are written out here as plain text, while the parser takes them from MaxJobs,
// LastDrawEffect, LastTimedSeconds and the like: a change to one of those needs a change here too.
const char* const HelpText =
    "Turns pictures of the common still-picture formats and any size into 16-colour\n"
    "pictures that the player shows exactly as written: fitted to its screen, reduced\n"
    "to 16 colours with error-diffusion dithering, and saved as 4-bit BMP files under\n"
    "8.3 DOS names.\n"
    "\n"
    "Formats: PNG (of an animated PNG its first picture), JPEG, WebP, GIF (its first\n"
    "picture), BMP, TIFF (its first picture; not JPEG-compressed), PCX, PBM, PGM,\n"
    "PPM, PAM, QOI, SGI and Sun raster, recognised by their content whatever the\n"
    "file's name. Only the named files are read: playlists, lists of files and\n"
    "other formats that name further files are refused. A picture may have at most\n"
    "100 million pixels (10000 x 10000); a larger one is refused before its pixels\n"
    "are decoded. A picture that decodes with errors, is cut short or uses a coding\n"
    "that the decoder does not have is refused with the reason, and no file is\n"
    "written for it.\n"
    "\n"
    "Options (a value follows its option as --out DIR or --out=DIR):\n"
    "  --ega           prepare for the EGA: a 640 x 350 screen whose pixels are taller\n"
    "                  than wide (the picture is squeezed to 350/480 of its height so\n"
    "                  that it looks right), in the EGA's 16 standard colours only.\n"
    "                  Without --ega: the VGA's 640 x 480 screen with 16 colours of\n"
    "                  the picture's own, on the 64 levels of the VGA's colour DAC.\n"
    "  --fit           scale the whole picture to the largest size that fits the\n"
    "                  screen, up or down (the default)\n"
    "  --fill          scale the picture to cover the whole screen, cutting off what\n"
    "                  overflows around the centre\n"
    "  --none          keep the picture's size, cutting a picture larger than the\n"
    "                  screen down to its centre\n"
    "  --dither D      how much error diffusion to use, from 0 (none: flat areas of\n"
    "                  the nearest colour) to 1 (full, the default)\n"
    "  --out DIR       write the pictures into DIR (made when missing; default: the\n"
    "                  current directory)\n"
    "  --jobs N        prepare up to N pictures at a time (1 to 1024; default: one\n"
    "                  for each processor the command may run on, as taskset sets\n"
    "                  them). The files, their names and the lines printed are the\n"
    "                  same for any N: they follow the order of the pictures\n"
    "  --presentation P.MRQ[:draw=N][:time=S][:erase=N]\n"
    "                  also write the presentation file P.MRQ that shows the prepared\n"
    "                  pictures in the order given, each with draw effect N (1..12,\n"
    "                  default 1), time S (0 no wait, 1 to 250 seconds, 255 until a\n"
    "                  key or a mouse button; default 5) and erase effect N (1..12,\n"
    "                  13 leaves the picture; default 1); mrqtool --help names the\n"
    "                  effects. P.MRQ is the text before the first ':'. Its slides\n"
    "                  name the pictures by the path from P.MRQ's folder when DIR is\n"
    "                  that folder or below it (the show can be moved with them),\n"
    "                  else by the DOS path of DIR. An existing P.MRQ keeps its\n"
    "                  slides: the new ones are added at its end.\n"
    "  --help          show this text\n"
    "\n"
    "Names: the original's name without its extension, in capitals, without accents,\n"
    "spaces and dots, Greek and Cyrillic letters in Latin ones (Ελληνικά.jpg becomes\n"
    "ELLINIKA.BMP, Москва.png MOSKVA.BMP), other characters than letters,\n"
    "digits, '-' and '_' as '_', cut to 8 characters, with the extension .BMP; a\n"
    "name with no letter or digit left becomes PIC and the picture's number in the\n"
    "command (PIC0003.BMP for the third picture). A name that the folder already\n"
    "holds (in any case) is never replaced: the next free one of NAME~1.BMP,\n"
    "NAME~2.BMP ... "
    "is taken.\n"
    "\n"
    "Output: one line per prepared picture on standard output, the original and the\n"
    "written file separated by a tab; errors on standard error, one line each. With\n"
    "several pictures and standard error on a terminal, a progress line shows there.\n"
    "Transparent parts become black; a photo's EXIF orientation is applied.\n"
    "\n"
    "Exit status: 0 when every picture was prepared, 1 when some picture or file\n"
    "failed (the others are still prepared), 2 for malformed arguments.\n";

struct PrepareOptions {
  TargetAdapter adapter = TargetAdapter::Vga;
  FitMode fit = FitMode::Fit;
  // Tells a --fit that was typed from the default, so that --fill alone is accepted but --fit
  // --fill is refused.
  bool fitGiven = false;
  float dither = 1.0f;
  std::string outFolder = ".";
  std::string presentationPath;  // empty: no presentation
  uint16_t drawEffect = 1, eraseEffect = 1;
  uint8_t time = 5;
  int jobs = 0;  // 0: one for each processor the process may run on
  std::vector<std::string> pictures;
};

// The most pictures prepared at a time that --jobs takes.
constexpr long MaxJobs = 1024;

// The message can quote words of the command line, so it goes through PrintableText; UsageLine has
// line breaks of its own and is printed as it stands.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "mrqtool prepare: %s\n%s(mrqtool prepare --help explains the options)\n",
               PrintableText(message).c_str(), UsageLine);
  return ExitUsage;
}

// Takes a decimal number that fills the whole text and lies from low to high; *value is left alone
// otherwise. "12" passes, "12x" fails because strtol stops at the x, and a number too large for a
// long fails through errno, which is why errno is cleared first.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// P.MRQ[:draw=N][:time=S][:erase=N]; an empty string when it is fine,
// otherwise what is wrong.
std::string ParsePresentation(const std::string& argument, PrepareOptions* options) {
  // The path ends at the first colon, so a presentation whose own path holds a colon can't be
  // named here. Without a colon, substr takes the whole argument and the loop below is skipped.
  size_t colon = argument.find(':');
  options->presentationPath = argument.substr(0, colon);
  if (options->presentationPath.empty()) return "--presentation needs a file name";
  while (colon != std::string::npos) {
    size_t next = argument.find(':', colon + 1);
    // In SHOW.MRQ:draw=3:time=9 the colons are at 8 and 15, so the first part starts at 9 and is
    // 15 - 8 - 1 = 6 characters long: "draw=3". A colon at the very end gives an empty part, which
    // is refused below.
    std::string part = argument.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    colon = next;
    long value = 0;
    // An effect or time that isn't given keeps the value already in options. A right name with a
    // number out of range fails its own condition, falls through the others and ends in the error
    // below.
    if (part.rfind("draw=", 0) == 0 && ParseNumber(part.substr(5), 1, LastDrawEffect, &value)) {
      options->drawEffect = static_cast<uint16_t>(value);
    } else if (part.rfind("erase=", 0) == 0 && ParseNumber(part.substr(6), 1, LastEraseEffect, &value)) {
      options->eraseEffect = static_cast<uint16_t>(value);
    } else if (part.rfind("time=", 0) == 0 && ParseNumber(part.substr(5), 0, UntilAKey, &value) &&
               (value <= LastTimedSeconds || value == UntilAKey)) {
      options->time = static_cast<uint8_t>(value);
    } else {
      return "bad presentation option '" + part + "' (draw=1.." + std::to_string(LastDrawEffect) + ", time=0, 1.." +
             std::to_string(LastTimedSeconds) + " or " + std::to_string(UntilAKey) + ", erase=1.." +
             std::to_string(LastEraseEffect) + ")";
    }
  }
  return {};
}

// An empty string when the arguments are fine, otherwise what is wrong.
std::string ParseArguments(int argc, char** argv, PrepareOptions* options, bool* help) {
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    // An empty word and a lone "-" count as pictures too. After "--" each remaining word does, so
    // that a file name beginning with '-' can be given.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options->pictures.push_back(argument);
      continue;
    }
    // --name=value or --name value for the options that take a value.
    std::string name = argument, value;
    bool hasValue = false;
    // Splits at the first '=' only, so --presentation=P.MRQ:draw=2 keeps "P.MRQ:draw=2" as its
    // value.
    if (size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    // Uses the value after '=' when there is one, otherwise takes the next word, whatever it
    // begins with, and moves i past it so that the loop doesn't read it again. False when the
    // command ends there. The options without a value test !hasValue instead, so --ega=1 ends as
    // an unknown option.
    auto takeValue = [&]() {
      if (!hasValue && i + 1 < argc) {
        value = argv[++i];
        hasValue = true;
      }
      return hasValue;
    };
    if (name == "--") {
      optionsEnded = true;
    } else if ((name == "--help" || name == "-h") && !hasValue) {
      *help = true;
    } else if (name == "--ega" && !hasValue) {
      options->adapter = TargetAdapter::Ega;
    } else if ((name == "--fit" || name == "--fill" || name == "--none") && !hasValue) {
      FitMode mode = name == "--fit" ? FitMode::Fit : name == "--fill" ? FitMode::Fill : FitMode::None;
      // Repeating the same mode is accepted; two different ones are refused, whatever their order.
      if (options->fitGiven && mode != options->fit) return "--fit, --fill and --none exclude each other";
      options->fit = mode;
      options->fitGiven = true;
    } else if (name == "--dither") {
      char* end = nullptr;
      double dither = takeValue() ? std::strtod(value.c_str(), &end) : NAN;
      // When no value was found, end is still null, so !hasValue has to be tested before *end is
      // read. The range is written as a negated test because a NaN, which strtod accepts as "nan",
      // fails both comparisons and is refused that way.
      if (!hasValue || value.empty() || *end != '\0' || !(dither >= 0 && dither <= 1)) {
        return "--dither needs a number from 0 to 1, as in --dither=0.5 or --dither 0.5";
      }
      options->dither = static_cast<float>(dither);
    } else if (name == "--out") {
      if (!takeValue() || value.empty()) return "--out needs a folder";
      options->outFolder = value;
    } else if (name == "--jobs") {
      long jobs = 0;
      if (!takeValue() || !ParseNumber(value, 1, MaxJobs, &jobs)) {
        return "--jobs needs a number from 1 to " + std::to_string(MaxJobs) + ", as in --jobs=4 or --jobs 4";
      }
      options->jobs = static_cast<int>(jobs);
    } else if (name == "--presentation") {
      if (!takeValue()) return "--presentation needs a file name";
      if (std::string problem = ParsePresentation(value, options); !problem.empty()) return problem;
    } else {
      return "unknown option '" + argument + "'";
    }
  }
  // Asking for help excuses a missing picture, but an unknown or malformed option beside --help
  // has already been returned as an error.
  if (!*help && options->pictures.empty()) return "no picture given";
  return {};
}

// The progress line on standard error, kept only when that is a terminal
// and there are several pictures; anything else printed clears it first.
struct Progress {
  // True while a progress line stands on the terminal, with the cursor still on it.
  bool shown = false;
  bool enabled = false;
};

// Used without a lock: ShowProgress, ClearProgress and Report are called from the thread that runs
// the command, and the workers of PrepareAll must not call them.
Progress progress;

void ClearProgress() {
  if (!progress.shown) return;
  // Goes back to the start of the line and erases to its end. The progress line is written without
  // a line break, so this removes it completely as long as it fits the terminal's width.
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progress.shown = false;
}

void ShowProgress(size_t done, size_t total, const std::string& picture) {
  if (!progress.enabled) return;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the
  // name.
  std::string name = picture.substr(picture.find_last_of('/') + 1);
  if (name.size() > 50) {
    // Keeps the end of a long name: of 60 bytes the last 47 stay, from byte 13 on, and make 50
    // with the three dots. The loop then moves past UTF-8 continuation bytes (binary 10xxxxxx), so
    // the cut can't leave half a character in front.
    size_t from = name.size() - 47;
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;  // whole characters
    name = "..." + name.substr(from);
  }
  std::fprintf(stderr, "\r\033[Kpreparing %zu of %zu: %s", done + 1, total, PrintableText(name).c_str());
  std::fflush(stderr);
  progress.shown = true;
}

// Control characters of file names are written as \xNN, so that each
// message stays on its line.
void Report(const std::string& message) {
  ClearProgress();
  std::fprintf(stderr, "mrqtool prepare: %s\n", PrintableText(message).c_str());
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than it is offered, so the rest is offered again from done on; a
    // call interrupted by a signal is simply repeated.
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// One picture made ready to be written: the BMP file's bytes, or why not.
struct ConvertedPicture {
  bool ready = false;
  std::string bytes;
  std::string reason;
};

// Decodes, fits and quantizes one picture. Runs on any thread: it touches
// nothing but its own picture.
ConvertedPicture ConvertPicture(const std::string& picturePath, TargetAdapter adapter, FitMode fit, float dither) {
  ConvertedPicture converted;
  RgbaPicture decoded, fitted;
  SixteenColourPicture quantized;
  const ScreenShape& screen = adapter == TargetAdapter::Ega ? EgaScreen : VgaScreen;
  try {
    // The steps are chained so that the first one to fail stops the rest and the reason is its
    // own.
    converted.ready = DecodePicture(picturePath, &decoded, &converted.reason) &&
                      FitPicture(decoded, fit, screen, &fitted, &converted.reason);
    // The decoded picture can be far larger than the screen and isn't needed once it is fitted, so
    // it is dropped before the quantizer needs memory.
    decoded = RgbaPicture{};
    converted.ready = converted.ready && QuantizePicture(fitted, adapter, dither, &quantized, &converted.reason);
    if (converted.ready) converted.bytes = FourBitBmpFile(quantized);
  } catch (const std::bad_alloc&) {
    // ready may already be true when building the BMP bytes runs out of memory, so it is taken
    // back here. The exception must not leave this function: escaping from a worker thread, it
    // would end the whole process.
    converted.ready = false;
    converted.reason = "not enough memory for the picture";
  }
  return converted;
}

// Writes the converted picture into folder under a new 8.3 name made from
// picturePath; false with the reason, which names the file, when that fails.
bool WriteConverted(const ConvertedPicture& converted, const std::string& picturePath, int pictureNumber,
                    const std::string& folder, std::string* name, std::string* reason) {
  // The file is created under its final name at once, and that name depends on what the folder
  // holds by then. Calling this in picture order is therefore what keeps the numbering of clashing
  // names the same from run to run.
  int fd = CreateUniqueDosFile(folder, picturePath, pictureNumber, ".BMP", name, reason);
  if (fd < 0) return false;
  const std::string written = folder + "/" + *name;
  bool ok = WriteAll(fd, converted.bytes);
  // Saved at once, because close and unlink below may change errno.
  int writeError = errno;
  // close can be the first call to report that earlier writes failed, so its result counts as
  // well. A write error found before it keeps its own reason.
  if (close(fd) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (!ok) {
    // Removes the incomplete file, so that a failure doesn't leave a broken picture behind or use
    // up the name.
    unlink(written.c_str());
    *reason = "cannot write " + written + ": " + std::strerror(writeError);
  }
  return ok;
}

// Prepares one converted picture of the run: its 8.3 name, or an empty
// string after reporting why not. pictureNumber counts the pictures of the
// run from 1.
std::string WritePreparedPicture(const ConvertedPicture& converted, const std::string& picturePath,
                                 int pictureNumber, const PrepareOptions& options) {
  // Holds the conversion's reason when that step failed; otherwise WriteConverted fills it in.
  std::string name, reason = converted.reason;
  if (!converted.ready ||
      !WriteConverted(converted, picturePath, pictureNumber, options.outFolder, &name, &reason)) {
    Report(picturePath + ": " + reason);
    return {};
  }
  // Standard output may be the same terminal as standard error, so the progress line has to go
  // before this line is printed.
  ClearProgress();
  std::printf("%s\t%s\n", PrintableText(picturePath).c_str(), PrintableText(options.outFolder + "/" + name).c_str());
  // Sends the line out now, so that it keeps its place among the progress and error lines, which
  // go through another stream.
  std::fflush(stdout);
  return name;
}

// The processors this process may run on (taskset and cgroups' cpusets
// narrow them), at least one.
int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the set can't be read, one processor is assumed, and PrepareAll then converts on the
  // calling thread.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

// Prepares the pictures, converted on up to `jobs` threads and written,
// named and reported in the order given, so that files, names and lines are
// those of a run on one thread; the names written go to names. A thread
// takes a picture only while fewer than four times `jobs` converted ones
// wait for their turn, so the memory in use stays that of `jobs` pictures
// being converted and a few small results. False when some picture failed.
bool PrepareAll(const PrepareOptions& options, int jobs, std::vector<std::string>* names) {
  const size_t count = options.pictures.size();
  // Shared by the workers and the calling thread. It only reads options, so it needs no lock.
  auto convert = [&options](size_t i) {
    return ConvertPicture(options.pictures[i], options.adapter, options.fit, options.dither);
  };
  // One slot for each picture, made before any thread starts, so the vector never grows while it
  // is shared. Slots, done, next and taken are touched by the workers only while they hold lock.
  std::vector<ConvertedPicture> results(count);
  std::vector<bool> done(count, false);
  std::mutex lock;
  std::condition_variable changed;
  // next is the first picture no worker has taken; taken is how many results the loop below has
  // picked up.
  size_t next = 0, taken = 0;
  // With 4 jobs the window is 16: while picture 0 is still being converted, the workers may take
  // up to picture 15, and 16 waits until taken becomes 1.
  const size_t window = 4 * static_cast<size_t>(jobs);
  auto work = [&]() {
    StartPictureQuantizing();  // the quantizer's thread setting belongs to each thread
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      // This can't lock up: the loop below waits for picture number taken, and as long as that one
      // isn't handed out, next equals taken and lies inside the window.
      changed.wait(guard, [&] { return next >= count || next < taken + window; });
      if (next >= count) return;
      const size_t i = next++;
      // The conversion runs without the lock; holding it would let only one picture be converted
      // at a time.
      guard.unlock();
      ConvertedPicture converted = convert(i);
      guard.lock();
      results[i] = std::move(converted);
      done[i] = true;
      // Workers and the calling thread wait on the same condition variable for different things,
      // so all are woken; notify_one could wake one that can't go on.
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // One job needs no worker, and more threads than pictures would have nothing to do: 8 jobs for 3
  // pictures start 3 threads.
  const size_t wanted = jobs > 1 ? std::min(static_cast<size_t>(jobs), count) : 0;
  try {
    while (workers.size() < wanted) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started do the work.
  }
  for (size_t i = 0; i < count; ++i) {
    ShowProgress(i, count, options.pictures[i]);
    ConvertedPicture converted;
    // Reached with one job, and also when not a single thread could be started; the pictures are
    // then converted here one after another.
    if (workers.empty()) {
      converted = convert(i);
    } else {
      std::unique_lock<std::mutex> guard(lock);
      changed.wait(guard, [&] { return done[i]; });
      // Moving the result out empties its slot, so the bytes are freed at the end of this round
      // rather than at the end of the run.
      converted = std::move(results[i]);
      // Moves the window on by one picture; the notify that follows wakes workers that were held
      // back by it.
      taken = i + 1;
      changed.notify_all();
    }
    // Runs after the lock is released, so a slow disk doesn't hold up the workers. The number
    // counts from 1 and includes pictures that fail.
    std::string name = WritePreparedPicture(converted, options.pictures[i], static_cast<int>(i + 1), options);
    if (!name.empty()) names->push_back(name);
  }
  // Each worker returns once next reaches count. They must be joined before the vector goes, since
  // destroying a thread that is still joinable ends the process.
  for (std::thread& worker : workers) worker.join();
  // Relies on names being empty at the start: it gained one name for each picture that was
  // written.
  return names->size() == count;
}

// The output folder, made when it is missing.
bool MakeOutFolder(const std::string& folder) {
  struct stat status;
  // stat follows symbolic links, so a link to a folder is accepted as the output folder.
  if (stat(folder.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    Report(folder + " is not a folder");
    return false;
  }
  // Makes the last folder of the path only; its parents have to be there already.
  if (mkdir(folder.c_str(), 0777) != 0) {
    Report("cannot make the folder " + folder + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// The directory the slides name: the path from the presentation's folder
// when the output folder is that one or lies below it, so that the show can
// be moved; otherwise the output folder's DOS path, when the player finds the
// folder by it and it fits a slide record; otherwise none, so that the show
// plays from that folder.
std::string SlideDirectoryOf(const std::string& folder, const std::string& presentationPath) {
  std::string directory;
  if (RelativeSlideDirectory(presentationPath, folder, &directory)) return directory;
  char real[PATH_MAX], found[PATH_MAX];
  // realpath resolves links and relative parts, so that the comparison below is between two paths
  // of the same form.
  if (realpath(folder.c_str(), real) != nullptr) directory = DosPathOfHost(real);
  // The backslash at the end is part of what has to fit into the record, so it is added before the
  // size is tested.
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  std::string host = directory.empty() ? std::string() : HostPath(directory);
  // Checks the DOS path by the way back: translated to a host path and resolved, it must give the
  // very folder it was made from. found is filled by realpath before strcmp reads it.
  if (host.empty() || realpath(host.c_str(), found) == nullptr || std::strcmp(found, real) != 0 ||
      directory.size() > sizeof SlideRecord{}.directory) {
    Report("the folder " + folder + " has no DOS path of at most 69 characters: the presentation names the "
           "pictures without a folder, so start the show in " + folder);
    return {};
  }
  return directory;
}

// The new slides go at the end of a presentation that is there already, so
// that one edited before keeps its slides.
bool WritePresentation(const PrepareOptions& options, const std::vector<std::string>& names) {
  const std::string& path = options.presentationPath;
  // Stops before the file is opened, so a run in which all pictures failed leaves an existing
  // presentation as it was.
  if (names.empty()) {
    Report("no picture was prepared, so " + path + " is not written");
    return false;
  }
  std::vector<SlideRecord> records;
  std::string reason;
  // A file that exists but can't be read as a presentation is refused here; going on would replace
  // its contents with the new slides alone.
  if (access(path.c_str(), F_OK) == 0 && !ReadPresentationFile(path, &records, &reason)) {
    Report("cannot add the slides to " + path + ": " + reason);
    return false;
  }
  // Old and new slides count together, and nothing is written when they don't all fit. The
  // pictures themselves stay in the output folder.
  if (records.size() + names.size() > static_cast<size_t>(MaxSlideRecords)) {
    Report("cannot add the slides to " + path + ": a presentation holds at most " + std::to_string(MaxSlideRecords) +
           " slides");
    return false;
  }
  // Found once, since all new slides lie in the same folder; its message about a missing DOS path
  // is then printed at most once.
  const std::string directory = SlideDirectoryOf(options.outFolder, path);
  for (const std::string& name : names) {
    SlideRecord record{};
    SetSlideName(record, name);
    SetSlideDirectory(record, directory);
    record.marked = 1;
    record.drawEffect = options.drawEffect;
    record.time = options.time;
    record.eraseEffect = options.eraseEffect;
    records.push_back(record);
  }
  // Writes the complete list, the slides read above followed by the new ones.
  bool written = WritePresentationFile(path, records, false, &reason);
  if (!written) Report("cannot write " + path + ": " + reason);
  return written;
}

}  // namespace

int RunPrepareCommand(int argc, char** argv) {
  PrepareOptions options;
  bool help = false;
  // Arguments are checked in full before anything is made, so a malformed command doesn't leave an
  // empty output folder.
  if (std::string problem = ParseArguments(argc, argv, &options, &help); !problem.empty()) return UsageError(problem);
  if (help) {
    std::fputs(UsageLine, stdout);
    std::fputs("\n", stdout);
    std::fputs(HelpText, stdout);
    return 0;
  }
  StartPictureDecoding();
  StartPictureQuantizing();
  progress = Progress{};
  // Set afresh for each run. Standard error sent to a file gets no progress lines, so no control
  // sequences end up in it.
  progress.enabled = options.pictures.size() > 1 && isatty(STDERR_FILENO) != 0;
  if (!MakeOutFolder(options.outFolder)) return ExitFailed;

  std::vector<std::string> names;
  int exitCode = PrepareAll(options, options.jobs > 0 ? options.jobs : ProcessorCount(), &names) ? 0 : ExitFailed;
  ClearProgress();
  // Tried even when some pictures failed: the presentation then shows those that were prepared,
  // and the exit code stays ExitFailed.
  if (!options.presentationPath.empty() && !WritePresentation(options, names)) exitCode = ExitFailed;
  return exitCode;
}

// Fits the whole picture to the screen with full dithering, like the command without options.
// Returns the new file's name without its folder, or an empty string with *reason set. It doesn't
// make the folder, so that has to exist.
std::string PreparePictureInto(const std::string& picturePath, int pictureNumber, const std::string& folder, bool ega,
                               std::string* reason) {
  StartPictureDecoding();
  StartPictureQuantizing();
  const ConvertedPicture converted =
      ConvertPicture(picturePath, ega ? TargetAdapter::Ega : TargetAdapter::Vga, FitMode::Fit, 1.0f);
  if (!converted.ready) {
    *reason = converted.reason;
    return {};
  }
  std::string name;
  if (!WriteConverted(converted, picturePath, pictureNumber, folder, &name, reason)) return {};
  return name;
}
