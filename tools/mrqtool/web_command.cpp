/*
 * Builds a single web page out of a template, a presentation file and the pictures its marked
 * slides name. Arguments are parsed into Options, then the presentation is read and its records
 * walked, each needed file gathered once as a host path paired with its path inside the page. The
 * files are packed into one JSON text that replaces a slot in the template, and the result is
 * renamed into place. Lookups depend on the current folder, which must itself lie on a DOS drive.
 * Missing pictures are collected and reported before the template is read, so a failed run leaves
 * an existing output as it was.
 */
#include "tools/mrqtool/web_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

extern "C" {
#include <libavutil/base64.h>
}

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "player/base/slide_list.h"

namespace {

// Compared with the argument's size in bytes as typed, before its conversion to the DOS code page:
// 79 passes, 80 is refused.
constexpr size_t LongestPresentationName = 79;
// No picture the player shows comes near this; a larger file is refused
// rather than put into a page.
constexpr size_t LargestFile = size_t{256} << 20;
// The page's own file system holds drive X: under /dos/x.
constexpr const char* PageDrives = "/dos/";
// Where the page's template is, from mrqtool's folder: the build tree, then
// an installation.
constexpr const char* PageLocations[] = {"/../web/index.html", "/../../share/mrq/web/index.html"};
// Both slots are searched for as exact text, so a changed attribute order or an extra space in the
// template makes RunWebCommand refuse it.
constexpr const char* ShowSlot = "<script id=\"mrq-show\" type=\"application/json\"></script>";
constexpr const char* TitleSlot = "<title>MRQ</title>";

// An empty title means none was given until ParseArguments fills in the default.
struct Options {
  std::string presentation, out, title;
  bool cyclic = false, ega = false;
  int scale = 0;  // 0: the largest whole multiple that fits the window
};

// hostPath is where the bytes are read from; pagePath is the name they get in the page, and also
// the key by which duplicates are recognised.
struct PageFile {
  std::string hostPath, pagePath;
};

// Returns 2 so that a caller can tell malformed arguments from a failed run, which returns 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "mrqtool: web: %s\n", problem);
  std::fprintf(stderr, "usage: mrqtool web PRESENTATION OUT.html [--cyclic] [--ega] [--scale N] [--title TEXT]\n");
  return 2;
}

int Help() {
  std::printf(
      "usage: mrqtool web PRESENTATION OUT.html [--cyclic] [--ega] [--scale N] [--title TEXT]\n"
      "\n"
      "Writes one self-contained web page that plays the presentation in a browser\n"
      "on the same emulated PC as mrq: the player built for the browser, the\n"
      "presentation and every picture of its marked slides inside it, under their\n"
      "DOS names. Nothing is loaded from anywhere when the page plays.\n"
      "\n"
      "  --cyclic      plays the show again and again until Esc, as 'mrq PRESENTATION c'\n"
      "  --ega         an EGA screen (640 x 350, standard colours) in place of the VGA\n"
      "  --scale N     the screen at N times its size, 1 to 8; by default the largest\n"
      "                whole multiple that fits the window\n"
      "  --title TEXT  the page's title (default: the presentation's file name)\n"
      "\n"
      "In the page keys and clicks go to the show as in mrq's window; F11 or a double\n"
      "click switches to full screen; Esc ends the show, and the page offers to play\n"
      "it again. The page's URL fragment takes clock=virtual, script=TEXT (the\n"
      "MRQ_SCRIPT syntax, URL-encoded), pause=SECONDS (the PC stops at that emulated\n"
      "moment; the page shows only the screen, unscaled, titled 'paused') and\n"
      "scale=N, joined with &.\n"
      "\n"
      "A picture that cannot be found is named and no page is written (exit 1). A\n"
      "picture outside the presentation's folder gets a warning, one line a slide:\n"
      "it goes into the page, which may be shared. The page is written beside OUT\n"
      "and renamed into place. Malformed arguments give exit code 2.\n");
  return 0;
}

// Whole numbers only, within limits.
bool ParseNumber(const char* text, int low, int high, int* value) {
  // strtol reports overflow through errno alone and does not clear it on success, hence the reset.
  // An untouched end pointer catches text without digits, and a leftover character catches input
  // such as "3x".
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
  *value = static_cast<int>(number);
  return true;
}

// Returns an empty string on success, otherwise the problem for Usage to print.
std::string ParseArguments(int argc, char** argv, Options* options) {
  std::vector<std::string> positional;
  for (int i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--cyclic") {
      options->cyclic = true;
    } else if (word == "--ega") {
      options->ega = true;
    } else if (word == "--scale") {
      // The increment steps onto the option's value, and the test against argc comes first so that
      // nothing past the last argument is parsed. Since 0 is out of range here, a scale of 0 can
      // only mean that the option was absent.
      if (++i == argc || !ParseNumber(argv[i], 1, 8, &options->scale)) return "--scale takes a whole number from 1 to 8";
    } else if (word == "--title") {
      // The next word is taken whatever it looks like: "--title --ega" sets the title to "--ega"
      // and leaves the adapter alone.
      if (++i == argc) return "--title takes a text";
      options->title = argv[i];
    } else if (word.size() > 1 && word[0] == '-') {
      // A lone "-" does not get here; it counts as a positional word.
      return "unknown option " + word;
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() != 2) return "a presentation and an output file are needed";
  options->presentation = positional[0];
  options->out = positional[1];
  // "shows/DEMO" gives the title "DEMO". An explicitly empty --title ends up here too.
  if (options->title.empty()) {
    const size_t slash = options->presentation.rfind('/');
    options->title = slash == std::string::npos ? options->presentation : options->presentation.substr(slash + 1);
  }
  return {};
}

// An empty file is a success with no bytes, so a caller that needs content checks for that itself.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// stat follows links, so a link to a file counts as one, while a folder or a device does not.
bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result can always be used as a
// folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Resolves links and dot parts; empty when the path does not exist or cannot be resolved.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The page's path of a host file reached through drive X: the same path
// inside that drive, with the drive's folder at /dos/x. Empty when no drive
// holds it.
std::string PagePath(const std::string& hostPath, char* letter) {
  // The drive letter comes from the DOS form of the path, and the same letter then finds the
  // drive's host folder.
  const std::string dos = DosPathOfHost(hostPath);
  if (dos.size() < 2 || dos[1] != ':') return {};
  *letter = dos[0];
  const auto drive = Machine().drives.find(dos[0]);
  if (drive == Machine().drives.end()) return {};
  const std::string& folder = drive->second;
  // Cuts the drive's folder off the front: with C: at /home/u/dos, the file /home/u/dos/PICS/A
  // becomes /dos/c/PICS/A. A drive at "/" is kept apart because cutting its one character would
  // lose the separator and give /dos/cPICS/A.
  const std::string inside = folder == "/" ? hostPath : hostPath.substr(folder.size());
  std::string page = std::string(PageDrives) + static_cast<char>(std::tolower(static_cast<unsigned char>(dos[0])));
  return inside.empty() ? page : page + inside;
}

// The slash after the prefix matters: /showroom/a begins with /show but is not inside it. A folder
// does not count as inside itself, except for "/", which holds everything.
bool Inside(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A JSON string; '<' as \u003c so that no "</script" can end the page's
// script element early.
std::string JsonString(const std::string& text) {
  // Characters are taken as unsigned so that the bytes of UTF-8 text above 0x7F pass through
  // unchanged instead of comparing as negative and being escaped as control codes.
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Keeps a title containing "<" or "&" as plain text in the title element. Each character is
// replaced once, so the "&" of an inserted entity is not escaped again.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file's bytes as the page takes them: zlib-deflated, then base64.
bool PackedBytes(const std::string& bytes, std::string* packed) {
  // compressBound gives the worst-case size, so the buffer cannot be too small; compress2 then
  // sets size to the bytes really used.
  uLongf size = compressBound(bytes.size());
  std::vector<Bytef> deflated(size);
  if (compress2(deflated.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9) != Z_OK) {
    return false;
  }
  // AV_BASE64_SIZE counts the terminating zero, which the last resize drops: 10 deflated bytes
  // need 17 characters here and leave 16. The casts to int hold because RunWebCommand refuses
  // files over LargestFile, whose base64 is about 358 million characters.
  packed->resize(AV_BASE64_SIZE(size));
  if (av_base64_encode(packed->data(), static_cast<int>(packed->size()), deflated.data(), static_cast<int>(size)) ==
      nullptr) {
    return false;
  }
  packed->resize(std::strlen(packed->c_str()));
  return true;
}

// The page the build made for the browser, beside mrqtool or installed.
bool ReadPageTemplate(std::string* page) {
  // readlink writes no terminating zero, so the string is built from the returned length. If the
  // link cannot be read, the search starts from the current folder.
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  const std::string folder = length > 0 ? FolderOf(std::string(program, static_cast<size_t>(length))) : ".";
  // The first location that can be read wins, so a build tree's page is preferred to an installed
  // one.
  for (const char* location : PageLocations) {
    if (ReadWholeFile(folder + location, page)) return true;
  }
  std::fprintf(stderr,
               "mrqtool: web: the web player is not built: no %s%s or %s%s (configure the build with -DMRQ_WEB=ON)\n",
               folder.c_str(), PageLocations[0], folder.c_str(), PageLocations[1]);
  return false;
}

// A new file beside path, made readable as a new file of the user (or as
// the file it replaces), then renamed over it; a link is followed so that
// it stays a link.
bool WriteAtomically(const std::string& path, const std::string& bytes, std::string* reason) {
  std::string target = path;
  struct stat info;
  const bool existed = lstat(path.c_str(), &info) == 0;
  // Renaming over the link would replace the link itself, so the file it points to becomes the
  // target and the temporary file goes beside that one.
  if (existed && S_ISLNK(info.st_mode)) {
    target = RealPath(path);
    if (target.empty()) {
      *reason = "is a link to nowhere";
      return false;
    }
  }
  mode_t mode = 0666;
  // umask can only be read by setting it, so it is set and put back at once. With a mask of 022 a
  // new page gets 0644; an existing target's permission bits take precedence below.
  const mode_t mask = umask(0);
  umask(mask);
  mode &= ~mask;
  if (stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  // The temporary file shares the target's folder because rename works only within one file
  // system: "out/show.html" is prepared as "out/.show.html." plus six characters chosen by
  // mkstemp.
  const size_t slash = target.rfind('/');
  std::string temporary = (slash == std::string::npos ? "./" : target.substr(0, slash + 1)) + "." +
                          target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int file = mkstemp(temporary.data());
  if (file < 0) {
    *reason = std::string("cannot be created: ") + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take only part of the data or be interrupted by a signal, so the loop goes on from
  // where it stopped. Any other failure leaves done short of the size, which the check below
  // notices.
  while (done < bytes.size()) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // mkstemp creates the file for its owner alone, so the mode is set here. The fsync comes before
  // the rename so that the final name does not come to stand for data not yet on disk.
  const bool written = done == bytes.size() && fchmod(file, mode) == 0 && fsync(file) == 0;
  // Saved at once, since close may overwrite errno before the message is made.
  const int error = errno;
  // close stands first in the condition so that the descriptor is released whether or not the
  // writing succeeded.
  if (close(file) != 0 || !written) {
    *reason = std::string("cannot be written: ") + std::strerror(written ? errno : error);
    unlink(temporary.c_str());
    return false;
  }
  // The rename swaps the file in one step: a reader opening the path gets the old page or the
  // complete new one.
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    *reason = std::string("cannot be put in place: ") + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

// argv holds only the words after the command's name. Returns 0 when the page is written, 1 when
// the work fails and 2 for malformed arguments.
int RunWebCommand(int argc, char** argv) {
  if (argc == 1 && std::strcmp(argv[0], "--help") == 0) return Help();
  Options options;
  const std::string problem = ParseArguments(argc, argv, &options);
  if (!problem.empty()) return Usage(problem.c_str());
  const std::string& name = options.presentation;
  // Returns the exit code as well as printing, so each failure below is a single return statement.
  auto fail = [&name](const std::string& text) {
    std::fprintf(stderr, "mrqtool: web: %s: %s\n", name.c_str(), text.c_str());
    return 1;
  };
  if (name.size() > LongestPresentationName) return fail("the player takes presentation names of up to 79 characters");
  const std::string presentationHost = HostPath(Utf8ToKamenicky(name));
  std::string presentation;
  if (presentationHost.empty()) return fail("no DOS drive reaches it (MRQ_DRIVE_<letter>)");
  if (!IsRegularFile(presentationHost) || !ReadWholeFile(presentationHost, &presentation)) {
    // A path that exists but is not a regular file may leave errno at zero; ENOENT then stands in
    // so that the message still gives a reason.
    return fail(std::string("cannot be read (") + std::strerror(errno ? errno : ENOENT) + ")");
  }
  // 890 bytes are ten slides; 900 bytes leave a remainder and are refused.
  if (presentation.empty() || presentation.size() % SlideRecordSize != 0) {
    return fail("not a presentation file (its size is not a whole number of 89-byte slides)");
  }
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return fail("the current folder cannot be found");
  char letter = 'C';
  const std::string folderPage = PagePath(buffer, &letter);
  if (folderPage.empty()) return fail("the current folder is on no DOS drive (MRQ_DRIVE_<letter>)");
  // The map from drive letters to page folders starts with the current folder's drive, as in
  // {"C":"/dos/c"}, and grows as files on other drives are added. drivesSeen holds the letters
  // already in it.
  std::string drives = "{" + JsonString(std::string(1, letter)) + ":" + JsonString(std::string(PageDrives) +
                       static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) + "}";
  std::string drivesSeen(1, letter);

  // The presentation and the pictures of its marked slides, as the player
  // finds them from the current folder.
  std::vector<PageFile> files;
  // Links are resolved on this side and for each picture below, so that Inside compares real
  // locations.
  const std::string presentationReal = RealPath(presentationHost);
  const std::string showFolder = FolderOf(presentationReal);
  std::vector<std::string> missing;
  // False only when no drive holds the file. A file already listed is a success without a second
  // entry, so a picture shown on five slides is packed once.
  auto add = [&](const std::string& host) {
    char driveLetter = 'C';
    PageFile file{host, PagePath(host, &driveLetter)};
    if (file.pagePath.empty()) return false;
    for (const PageFile& other : files)
      if (other.pagePath == file.pagePath) return true;
    if (drivesSeen.find(driveLetter) == std::string::npos) {
      drivesSeen += driveLetter;
      // Reopens the JSON object by removing its closing brace: {"C":"/dos/c"} becomes
      // {"C":"/dos/c","D":"/dos/d"}.
      drives.pop_back();
      drives += "," + JsonString(std::string(1, driveLetter)) + ":" +
                JsonString(std::string(PageDrives) +
                           static_cast<char>(std::tolower(static_cast<unsigned char>(driveLetter)))) + "}";
    }
    files.push_back(file);
    return true;
  };
  add(presentationHost);
  const size_t count = presentation.size() / SlideRecordSize;
  for (size_t i = 0; i < count; ++i) {
    SlideRecord record;
    // Copied into a record of its own because the bytes in the string need not be aligned for the
    // structure.
    std::memcpy(&record, presentation.data() + i * SlideRecordSize, SlideRecordSize);
    // Unmarked slides are passed over, so a missing picture on one of them does not stop the page.
    if (record.marked == 0) continue;
    // The name stays in the DOS code page for the lookup; the UTF-8 form serves the messages only.
    const std::string dosName = SlideDirectory(record) + SlideName(record);
    const std::string shown = KamenickyToUtf8(dosName);
    const std::string host = HostPath(dosName);
    if (host.empty() || !IsRegularFile(host) || !add(host)) {
      // The loop goes on after a miss so that one run names all the pictures to be found.
      missing.push_back(shown);
      continue;
    }
    const std::string real = RealPath(host);
    // A link in the show's folder that leads elsewhere is warned about too, since its real path is
    // tested. The slide number in the warning counts unmarked slides as well.
    if (!Inside(real, showFolder)) {
      std::fprintf(stderr,
                   "mrqtool: web: warning: slide %zu: %s (%s) lies outside the presentation's folder %s; it goes "
                   "into the page\n",
                   i + 1, shown.c_str(), real.c_str(), showFolder.c_str());
    }
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& picture : missing) list += (list.empty() ? "" : ", ") + picture;
    return fail("no page written: these pictures cannot be found: " + list);
  }

  std::string page;
  if (!ReadPageTemplate(&page)) return 1;
  const size_t showAt = page.find(ShowSlot);
  const size_t titleAt = page.find(TitleSlot);
  // The title must come first because the page is put together from left to right; in the other
  // order the length of the middle piece below would wrap around.
  if (showAt == std::string::npos || titleAt == std::string::npos || titleAt > showAt) {
    std::fprintf(stderr, "mrqtool: web: the web player's page has no place for a show\n");
    return 1;
  }
  // The name goes in as typed, in UTF-8, and a scale of 0 is passed on for the page to choose.
  std::string show = "{\"title\":" + JsonString(options.title) + ",\"arguments\":[" + JsonString(name) +
                     (options.cyclic ? ",\"c\"" : "") + "],\"adapter\":" + JsonString(options.ega ? "ega" : "vga") +
                     ",\"scale\":" + std::to_string(options.scale) + ",\"folder\":" + JsonString(folderPage) +
                     ",\"drives\":" + drives + ",\"files\":[";
  for (size_t i = 0; i < files.size(); ++i) {
    std::string bytes, packed;
    struct stat info;
    // Checked before reading so that an oversized file is not loaded; exactly 256 MiB still
    // passes. If stat fails, the read below reports the file.
    if (stat(files[i].hostPath.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) > LargestFile) {
      return fail("no page written: " + files[i].hostPath + " is larger than 256 MB");
    }
    if (!ReadWholeFile(files[i].hostPath, &bytes) || !PackedBytes(bytes, &packed)) {
      return fail("no page written: " + files[i].hostPath + " cannot be read");
    }
    // The packed data needs no JsonString: base64 contains no quote, backslash or "<".
    show += (i ? ",{\"path\":" : "{\"path\":") + JsonString(files[i].pagePath) + ",\"data\":\"" + packed + "\"}";
  }
  show += "]}";
  // Only the two slots are replaced. With the 18-character title slot at 40 and the show slot at
  // 500, the middle piece starts at 58 and is 442 characters long.
  std::string html = page.substr(0, titleAt) + "<title>" + HtmlText(options.title) + "</title>" +
                     page.substr(titleAt + std::strlen(TitleSlot), showAt - titleAt - std::strlen(TitleSlot)) +
                     "<script id=\"mrq-show\" type=\"application/json\">" + show + "</script>" +
                     page.substr(showAt + std::strlen(ShowSlot));
  std::string reason;
  if (!WriteAtomically(options.out, html, &reason)) {
    std::fprintf(stderr, "mrqtool: web: %s: %s\n", options.out.c_str(), reason.c_str());
    return 1;
  }
  // The file count includes the presentation itself.
  std::printf("%s: %zu files, %zu bytes\n", options.out.c_str(), files.size(), html.size());
  return 0;
}
