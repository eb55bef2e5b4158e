// helpc: compiles the help topic sources into the help viewer's index and
// text files, measuring the lines in the toolkit's own fonts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "player/display/bitmap_text.h"
#include "player/ui/help_file.h"
#include "tools/helpc/help_compiler.h"
#include "tools/helpc/help_source.h"
#include "tools/helpc/help_translation.h"

namespace {

constexpr const char* UsageText =
    "usage: helpc --fonts FONTFILE --output FOLDER [--translates ORIGINAL]... SOURCE...\n"
    "Compiles help topic sources (UTF-8, see data/help/README.md) into\n"
    "FOLDER/mrqhelp.ix and FOLDER/mrqhelp.hlp; lines are measured in the fonts\n"
    "of FONTFILE (mrqfont.fnt). With --translates the sources are a\n"
    "translation of the ORIGINAL sources and must have their topics, numbers,\n"
    "names and links. Faults of the sources are listed as file:line: what,\n"
    "and then nothing is written (exit 1).\n";

int Usage() {
  std::fputs(UsageText, stderr);
  return 2;
}

// False when the file cannot be opened or its stream goes bad. An empty file is no failure:
// copying nothing sets failbit on bytes, not on file, and text becomes empty.
bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  *text = bytes.str();
  return !file.bad();
}

// Writes beside the place and renames into it, so that a failed run leaves
// the files of the last good one.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The partial file lies in the same folder as path, so the rename stays within one file system
  // and replaces the old file in one step.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    // The flush brings a late write error, such as a full disk, into the test. The inner block
    // closes the stream before the rename below.
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

// The fonts through the player's own text module, so that the widths are
// those the help window draws.
bool OpenFonts(const std::string& path) {
  // The text module opens its fonts by DOS path, so the host path is made absolute, freed of "."
  // and ".." parts and then converted. An empty result means that no path could be given for it
  // and counts as a failure, like any answer other than FontOk.
  StartDosFiles();
  StartMemory(500000);
  StartBitmapText();
  std::error_code error;
  std::string dosPath = DosPathOfHost(std::filesystem::absolute(path, error).lexically_normal().string());
  return !error && !dosPath.empty() && OpenBitmapFonts(dosPath) == FontOk;
}

// An unreadable source adds a message and the loop goes on, so one run lists the faults of all the
// sources. The topics of every source land in one list, in the order of the command line.
void ParseSources(const std::vector<std::string>& sources, std::vector<SourceTopic>* topics,
                  std::vector<std::string>* errors) {
  for (const std::string& source : sources) {
    std::string text;
    if (!ReadFile(source, &text)) {
      errors->push_back("helpc: cannot read " + source);
      continue;
    }
    ParseHelpSource(source, text, topics, errors);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string fonts, output;
  std::vector<std::string> sources, originals;
  // An option that takes a value matches only when a word follows it. With --output as the last
  // word, the test i + 1 < argc fails, the word falls through to the '-' branch and the usage is
  // given. A repeated --fonts or --output keeps its last value, while --translates collects them.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(UsageText, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
      fonts = argv[++i];
    } else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (std::strcmp(argv[i], "--translates") == 0 && i + 1 < argc) {
      originals.push_back(argv[++i]);
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      sources.push_back(argv[i]);
    }
  }
  if (fonts.empty() || output.empty() || sources.empty()) return Usage();
  // The fonts must be open before CompileHelp, which measures the lines in them.
  if (!OpenFonts(fonts)) {
    std::fprintf(stderr, "helpc: cannot read the font file %s\n", fonts.c_str());
    return 1;
  }

  std::vector<SourceTopic> topics, originalTopics;
  std::vector<std::string> errors;
  ParseSources(sources, &topics, &errors);
  ParseSources(originals, &originalTopics, &errors);
  HelpFiles files;
  // Each stage runs only when the ones before it left no message. MatchTranslation therefore sees
  // a translation that CompileHelp has accepted, with no two topics of one number. The originals
  // are parsed but not compiled.
  if (errors.empty()) CompileHelp(topics, &files, &errors);
  if (errors.empty() && !originals.empty()) MatchTranslation(originalTopics, topics, &errors);
  for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
  // Both files are written only past this point, so faulty sources leave the earlier help files
  // untouched.
  if (!errors.empty()) return 1;

  const std::filesystem::path folder(output);
  if (!WriteFile(folder / HelpTextFileName, files.text) || !WriteFile(folder / HelpIndexFileName, files.index)) {
    std::fprintf(stderr, "helpc: cannot write the help files in %s\n", output.c_str());
    return 1;
  }
  return 0;
}
