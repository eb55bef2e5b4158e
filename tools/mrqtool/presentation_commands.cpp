#include "tools/mrqtool/presentation_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "player/base/slide_list.h"
#include "player/ui/effect_names.h"

namespace {

// The effect's name as its menu shows it, without the hot-key marks.
std::string ReadableEffectName(uint16_t number, int kind) {
  std::string name = EffectMenuItem(number, kind);
  if (name.empty()) name = EffectName(number, kind);
  std::string plain;
  for (char c : name) {
    if (c != '~') plain += c;
  }
  return KamenickyToUtf8(plain);
}

std::string EffectColumn(uint16_t number, int kind) {
  std::string name = ReadableEffectName(number, kind);
  return name.empty() ? std::to_string(number) : std::to_string(number) + " " + name;
}

bool ParseNumber(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// PICTURE[:draw=N][:time=S][:erase=N][:unmarked]
bool ParseSlide(const std::string& argument, const std::string& directory, SlideRecord* record) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t colon; (colon = argument.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(argument.substr(start, colon - start));
  }
  parts.push_back(argument.substr(start));

  std::string name = Utf8ToKamenicky(parts[0]);
  if (name.empty() || name.size() > sizeof record->name) {
    std::fprintf(stderr, "mrqtool: picture name '%s' must have 1 to 12 characters\n", parts[0].c_str());
    return false;
  }
  *record = SlideRecord{};
  SetSlideName(*record, name);
  SetSlideDirectory(*record, directory);
  record->marked = 1;
  record->drawEffect = 1;
  record->time = 5;
  record->eraseEffect = 1;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& option = parts[i];
    long value = 0;
    if (option == "unmarked") {
      record->marked = 0;
    } else if (option.rfind("draw=", 0) == 0 && ParseNumber(option.substr(5), 0, 65535, &value)) {
      record->drawEffect = static_cast<uint16_t>(value);
    } else if (option.rfind("erase=", 0) == 0 && ParseNumber(option.substr(6), 0, 65535, &value)) {
      record->eraseEffect = static_cast<uint16_t>(value);
    } else if (option.rfind("time=", 0) == 0 && ParseNumber(option.substr(5), 0, 255, &value)) {
      record->time = static_cast<uint8_t>(value);
    } else {
      std::fprintf(stderr, "mrqtool: bad slide option '%s' in '%s'\n", option.c_str(), argument.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int RunListCommand(int argc, char** argv) {
  if (argc != 1) return MalformedArguments;
  std::string dosPath = DosPathOfHost(argv[0]);
  uint16_t result = dosPath.empty() ? 102 : LoadPresentation(dosPath);
  if (result != 0) {
    std::fprintf(stderr, "mrqtool: %s: not a presentation file (error %u)\n", argv[0], unsigned{result});
    return 1;
  }
  int position = 1;
  for (SlideNode* node = FirstSlide; node != TailSlide; node = node->next, ++position) {
    const SlideRecord& r = node->record;
    std::printf("%d\t%s\t%s\t%s\t%u\t%s\t%s\n", position, KamenickyToUtf8(SlideName(r)).c_str(),
                r.marked != 0 ? "*" : "", EffectColumn(r.drawEffect, DrawKind).c_str(), unsigned{r.time},
                EffectColumn(r.eraseEffect, EraseKind).c_str(), KamenickyToUtf8(SlideDirectory(r)).c_str());
  }
  return 0;
}

int RunMakeCommand(int argc, char** argv) {
  if (argc < 1) return MalformedArguments;
  std::string hostPath = argv[0];
  std::string directory;
  std::vector<SlideRecord> slides;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--dir") {
      if (++i == argc) return MalformedArguments;
      directory = Utf8ToKamenicky(argv[i]);
      if (!directory.empty() && directory.back() != '\\') directory += '\\';
      if (directory.size() > sizeof SlideRecord{}.directory) {
        std::fprintf(stderr, "mrqtool: directory '%s' is longer than 69 characters\n", argv[i]);
        return MalformedArguments;
      }
      continue;
    }
    SlideRecord record;
    if (!ParseSlide(argument, directory, &record)) return MalformedArguments;
    slides.push_back(record);
  }

  std::FILE* file = std::fopen(hostPath.c_str(), "wb");
  bool written = file != nullptr &&
                 (slides.empty() || std::fwrite(slides.data(), SlideRecordSize, slides.size(), file) == slides.size());
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "mrqtool: cannot write %s\n", hostPath.c_str());
    return 1;
  }
  return 0;
}
