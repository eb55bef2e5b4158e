/*
 * Turns a picture's host file name into an 8.3 DOS name and creates the file under it. The name is
 * read code point by code point, each mapped to capital ASCII through tables, then cut to eight
 * characters. Numbered variants of that stem are tried against a capitalised listing of the
 * folder, and the first free one is created exclusively. No state is kept between calls, so
 * uniqueness rests on the folder's contents alone.
 */
#include "tools/mrqtool/prepare_dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

// Latin letters U+00C0 to U+017F without their accents, '_' for the signs
// among them.
constexpr char UnaccentedLatin[] =
    "AAAAAAACEEEEIIIIDNOOOOO_OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO_OUUUUYTYAAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIIIJJKKKLLLLLLLLLLNNNNNNNNNOOOOOOOORRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";

// Greek letters U+0386 to U+03CE in Latin capitals, accents dropped; ""
// where Unicode has no letter.
constexpr const char* GreekLetters[] = {
    "A", "",  "E", "I", "I", "",  "O", "", "Y", "O", "I",                                 // U+0386 to U+0390
    "A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K", "L", "M", "N", "X", "O", "P",      // U+0391 to U+03A0
    "R", "",  "S", "T", "Y", "F", "CH", "PS", "O", "I", "Y",                              // U+03A1 to U+03AB
    "A", "E", "I", "I", "Y",                                                              // U+03AC to U+03B0
    "A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K", "L", "M", "N", "X", "O", "P",      // U+03B1 to U+03C0
    "R", "S", "S", "T", "Y", "F", "CH", "PS", "O", "I", "Y", "O", "Y", "O",               // U+03C1 to U+03CE
};

// Cyrillic letters U+0400 to U+045F in Latin capitals (the Russian ones as
// in common use, hard and soft signs left out).
constexpr const char* CyrillicLetters[] = {
    "E",  "E",  "DJ", "G",  "YE", "DZ", "I",   "YI", "J",  "LJ", "NJ", "C",  "K",  "I",  "U",  "DZ",   // U+0400
    "A",  "B",  "V",  "G",  "D",  "E",  "ZH",  "Z",  "I",  "Y",  "K",  "L",  "M",  "N",  "O",  "P",    // U+0410
    "R",  "S",  "T",  "U",  "F",  "KH", "TS",  "CH", "SH", "SHCH", "", "Y",  "",   "E",  "YU", "YA",   // U+0420
    "A",  "B",  "V",  "G",  "D",  "E",  "ZH",  "Z",  "I",  "Y",  "K",  "L",  "M",  "N",  "O",  "P",    // U+0430
    "R",  "S",  "T",  "U",  "F",  "KH", "TS",  "CH", "SH", "SHCH", "", "Y",  "",   "E",  "YU", "YA",   // U+0440
    "E",  "E",  "DJ", "G",  "YE", "DZ", "I",   "YI", "J",  "LJ", "NJ", "C",  "K",  "I",  "U",  "DZ",   // U+0450
};
// Both tables are indexed by code point minus their first one, so an entry left out would shift
// every later letter; the length checks stop that at compile time.
static_assert(sizeof GreekLetters / sizeof *GreekLetters == 0x3CE - 0x386 + 1);
static_assert(sizeof CyrillicLetters / sizeof *CyrillicLetters == 0x45F - 0x400 + 1);

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// The next code point of UTF-8 text at *at (advanced); -1 for a byte that
// starts no well-formed sequence.
long NextCodePoint(const std::string& text, size_t* at) {
  // Reads without a bounds check, so the caller must ensure *at < text.size().
  unsigned char lead = static_cast<unsigned char>(text[(*at)++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (more < 0 || lead >= 0xF8) return -1;
  // The mask keeps the lead byte's payload bits: for C3 A9, more is 1, the mask 0x1F and the
  // result 0xE9.
  long code = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    // The offending byte is not consumed, so a sequence broken off by a plain letter costs one -1
    // and the letter is still read next.
    if (*at >= text.size() || (static_cast<unsigned char>(text[*at]) & 0xC0) != 0x80) return -1;
    code = code << 6 | (static_cast<unsigned char>(text[(*at)++]) & 0x3F);
  }
  return code;
}

// Expects a stem already in capitals and without extension.
bool IsDeviceName(const std::string& stem) {
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK"};
  for (const char* device : devices) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

// The folder's entries in capitals.
std::set<std::string> FolderEntries(const std::string& hostFolder) {
  std::set<std::string> entries;
  DIR* folder = opendir(hostFolder.c_str());
  // A folder that cannot be listed counts as empty; the open in CreateUniqueDosFile then decides.
  if (folder == nullptr) return entries;
  while (const dirent* entry = readdir(folder)) entries.insert(UpperAscii(entry->d_name));
  closedir(folder);
  return entries;
}

}  // namespace

std::string DosNameStem(const std::string& originalPath, int pictureNumber) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = originalPath.substr(originalPath.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  // Only the last extension goes, and a leading dot does not start one: ".bmp" gives BMP.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  std::string stem;
  bool recognisable = false;  // a letter or digit in it
  for (size_t at = 0; at < name.size() && stem.size() < 8;) {
    long code = NextCodePoint(name, &at);
    if (code == ' ' || code == '.') continue;
    // Stays for anything unmapped, -1 included. A Greek gap falls through to it, while a Cyrillic
    // hard or soft sign adds nothing.
    std::string letters = "_";
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || code == '-' || code == '_') {
      letters = std::string(1, static_cast<char>(code));
    } else if (code >= 'a' && code <= 'z') {
      letters = std::string(1, UpperAscii(static_cast<char>(code)));
    } else if (code >= 0xC0 && code <= 0x17F) {
      letters = std::string(1, UnaccentedLatin[code - 0xC0]);
    } else if (code >= 0x386 && code <= 0x3CE && GreekLetters[code - 0x386][0] != '\0') {
      letters = GreekLetters[code - 0x386];
    } else if (code >= 0x400 && code <= 0x45F) {
      letters = CyrillicLetters[code - 0x400];
    }
    for (char c : letters) recognisable = recognisable || (c != '_' && c != '-');
    stem += letters;
  }
  // One letter can add up to four characters (SHCH), so the stem may overshoot the loop's limit.
  if (stem.size() > 8) stem.resize(8);
  if (!recognisable) {
    // Nothing of the name is left to read: PIC and the picture's number.
    std::string digits = std::to_string(pictureNumber);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    // Longer numbers eat into the prefix: 123456 gives PI123456.
    stem = std::string("PIC").substr(0, 8 - std::min<size_t>(8, digits.size())) + digits.substr(0, 8);
  }
  // The longest device name has five characters, so the result still fits in eight.
  if (IsDeviceName(stem)) stem += '_';
  return stem;
}

std::string CandidateDosName(const std::string& stem, int n, const std::string& extension) {
  if (n == 0) return stem + extension;
  std::string suffix = "~" + std::to_string(n);
  // For HOLIDAYS and n = 12 this gives HOLID~12. The suffix must not exceed eight characters, or
  // the subtraction wraps; CreateUniqueDosFile's limit of 9999999 fills them exactly.
  return stem.substr(0, 8 - suffix.size()) + suffix + extension;
}

int CreateUniqueDosFile(const std::string& hostFolder, const std::string& originalPath, int pictureNumber,
                        const std::string& extension, std::string* name, std::string* reason) {
  const std::string stem = DosNameStem(originalPath, pictureNumber);
  const std::set<std::string> entries = FolderEntries(hostFolder);
  for (int n = 0; n <= 9999999; ++n) {
    std::string candidate = CandidateDosName(stem, n, extension);
    // The listing is in capitals, so the extension must be too for a clash to be found.
    if (entries.count(candidate) != 0) continue;
    std::string path = hostFolder + "/" + candidate;
    // O_EXCL makes the check and the creation one step: a file of this name that appeared since
    // the listing gives EEXIST, and the next candidate is tried.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *name = candidate;
      // The caller owns the descriptor and has to close it; *name is the bare name without the
      // folder.
      return fd;
    }
    if (errno != EEXIST) {
      *reason = "cannot create " + path + ": " + std::strerror(errno);
      return -1;
    }
  }
  *reason = "no free 8.3 name is left in " + hostFolder;
  return -1;
}
