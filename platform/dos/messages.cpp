/*
 * Keeps one process-wide table from Czech message to English text, and Translate looks messages up
 * in it. StartMessages picks the language from the locale variables and, for English, tries two
 * catalogue paths built from the program's own folder. UseMessageCatalogue parses the file into a
 * local table and installs it only when every entry is sound, so a failure leaves the table empty
 * and Translate returns its argument.
 */
#include "platform/dos/messages.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace {

constexpr const char* CatalogueName = "mrq.mo";
// A catalogue of this project's messages is a few tens of kilobytes; a
// larger file is not one of ours.
constexpr std::streamoff LargestCatalogue = 4 * 1024 * 1024;
constexpr uint32_t MoMagic = 0x950412de;

// The transparent std::less<> lets Translate search by string_view without building a std::string.
std::map<std::string, std::string, std::less<>> translations;
MessageLanguage language = MessageLanguage::Czech;

bool IsEmpty(const char* value) { return value == nullptr || value[0] == '\0'; }

// "en_US.UTF-8@euro" -> "en"; the language part of a locale name.
std::string_view LanguagePart(std::string_view name) {
  size_t end = name.find_first_of("_.@");
  return end == std::string_view::npos ? name : name.substr(0, end);
}

uint32_t ReadWord(const std::string& bytes, size_t at, bool swapped) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return swapped ? __builtin_bswap32(word) : word;
}

// The string a .mo table entry at `at` points to, or false when it lies
// outside the file or is not terminated.
bool ReadEntry(const std::string& bytes, size_t at, bool swapped, std::string* out) {
  if (at + 8 > bytes.size()) return false;
  uint32_t length = ReadWord(bytes, at, swapped);
  uint32_t offset = ReadWord(bytes, at + 4, swapped);
  // The length must leave room for the terminating zero: in a 100-byte file, offset 90 allows
  // length 9 (zero at 99) but not 10. Comparing with the remainder avoids overflow in offset +
  // length.
  if (offset > bytes.size() || length >= bytes.size() - offset || bytes[offset + length] != '\0') return false;
  out->assign(bytes, offset, length);
  return true;
}

// Keeps the trailing slash, so callers append relative paths directly; empty when the link cannot
// be read.
std::string ProgramFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<size_t>(length));
  return folder.substr(0, folder.find_last_of('/') + 1);
}

}  // namespace

MessageLanguage LanguageOfLocale(const char* languageList, const char* lcAll, const char* lcMessages,
                                 const char* lang) {
  const char* locale = !IsEmpty(lcAll) ? lcAll : !IsEmpty(lcMessages) ? lcMessages : lang;
  if (IsEmpty(locale)) return MessageLanguage::Czech;
  std::string_view name = locale;
  // Tested before LANGUAGE, which therefore has no effect in a C or POSIX locale, "C.UTF-8"
  // included.
  if (LanguagePart(name) == "C" || LanguagePart(name) == "POSIX") return MessageLanguage::Czech;
  if (!IsEmpty(languageList)) {
    std::string_view list = languageList;
    std::string_view first = list.substr(0, list.find(':'));
    // With LANG=en_US.UTF-8, a LANGUAGE of "cs:en" gives Czech; ":en" has an empty first entry and
    // leaves the locale's name in charge.
    if (!first.empty()) name = first;
  }
  return LanguagePart(name) == "cs" ? MessageLanguage::Czech : MessageLanguage::English;
}

void StartMessages() {
  UseCzechMessages();
  if (LanguageOfLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                       std::getenv("LANG")) == MessageLanguage::Czech) {
    return;
  }
  const std::string folder = ProgramFolder();
  if (folder.empty()) return;
  const std::string place = std::string("en/LC_MESSAGES/") + CatalogueName;
  // From /usr/lib/mrq/ the second path leads to /usr/share/locale/.
  if (!UseMessageCatalogue(folder + "locale/" + place)) UseMessageCatalogue(folder + "../../share/locale/" + place);
}

bool UseMessageCatalogue(const std::string& moPath) {
  // Pointers handed out by Translate end here, even when the load then fails.
  UseCzechMessages();
  std::ifstream file(moPath, std::ios::binary | std::ios::ate);
  if (!file || file.tellg() > LargestCatalogue) return false;
  file.seekg(0);
  std::ostringstream read;
  read << file.rdbuf();
  const std::string bytes = read.str();
  if (bytes.size() < 20) return false;
  // The magic number shows the byte order: if it matches only when reversed, every later word is
  // swapped too.
  bool swapped = ReadWord(bytes, 0, false) != MoMagic;
  if (swapped && ReadWord(bytes, 0, true) != MoMagic) return false;
  uint32_t count = ReadWord(bytes, 8, swapped);
  size_t originals = ReadWord(bytes, 12, swapped);
  size_t texts = ReadWord(bytes, 16, swapped);
  // Each message needs 8 bytes in both tables, so a larger count cannot be true; this bounds the
  // loop.
  if (count > bytes.size() / 16) return false;
  std::map<std::string, std::string, std::less<>> loaded;
  for (uint32_t i = 0; i < count; ++i) {
    std::string message, text;
    if (!ReadEntry(bytes, originals + 8 * size_t{i}, swapped, &message) ||
        !ReadEntry(bytes, texts + 8 * size_t{i}, swapped, &text)) {
      return false;
    }
    // The header (empty message) and untranslated entries keep the message.
    if (!message.empty() && !text.empty()) loaded.emplace(std::move(message), std::move(text));
  }
  translations = std::move(loaded);
  language = MessageLanguage::English;
  return true;
}

void UseCzechMessages() {
  translations.clear();
  language = MessageLanguage::Czech;
}

MessageLanguage CurrentMessageLanguage() { return language; }

const char* Translate(const char* message) {
  auto found = translations.find(std::string_view(message));
  return found == translations.end() ? message : found->second.c_str();
}

std::string WithNumbers(const char* text, std::initializer_list<long> numbers) {
  std::string result;
  const long* next = numbers.begin();
  for (const char* at = text; *at != '\0'; ++at) {
    // Looking one character ahead stays inside the text, since at worst it is the final zero. "%d
    // x %d" with only 640 gives "640 x ".
    if (at[0] == '%' && at[1] == 'd') {
      if (next != numbers.end()) result += std::to_string(*next++);
      ++at;
    } else {
      result += *at;
    }
  }
  return result;
}
