/*
 * Settles the player's directories and parameters once at start, cutting each to its capacity. The
 * temporary directory comes from the environment if it can be entered, otherwise from TEMP beside
 * the program. Directories are tested by changing into them, so the current directory moves and is
 * set back after each test.
 */
#include "player/base/directories.h"

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"

std::string StartDirectory;
std::string ProgramDirectory;
std::string TempDirectory;
uint8_t TempDrive = 0;
std::string PresentationPath;
std::string CyclicParameter;

namespace {

// Directory strings hold at most 67 characters, the parameters 79 and 10.
constexpr size_t DirectoryCapacity = 67;
constexpr size_t PathCapacity = 79;
constexpr size_t CyclicCapacity = 10;

std::string Keep(const std::string& text, size_t capacity) { return text.substr(0, capacity); }

std::string WithoutBlanks(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

// The directory part of a program path, up to and including the last
// backslash or drive colon.
std::string DirectoryPart(const std::string& path) {
  // A forward slash ends the directory part too; a bare file name gives an empty one.
  size_t end = path.find_last_of("\\:/");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

}  // namespace

void EnsureTrailingBackslash(std::string& directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
}

void SetUpDirectories() {
  StartDirectory = Keep(DosCurrentDirectory(), DirectoryCapacity);

  TempDirectory.clear();
  for (const std::string& entry : EnvironmentStrings()) {
    size_t eq = entry.find('=');
    std::string name = eq == std::string::npos ? std::string() : WithoutBlanks(entry.substr(0, eq));
    std::string value = eq == std::string::npos ? WithoutBlanks(entry) : WithoutBlanks(entry.substr(eq + 1));
    // There is no early exit, so when both TEMP and TMP are set, the later entry in the
    // environment wins. An entry without an equals sign has an empty name and never matches.
    if (name == "TEMP" || name == "TMP") TempDirectory = Keep(value, DirectoryCapacity);
  }

  PresentationPath = Keep(ParamStr(1), PathCapacity);
  CyclicParameter = Keep(ParamStr(2), CyclicCapacity);

  ProgramDirectory = Keep(DirectoryPart(ProgramPath()), DirectoryCapacity);
  EnsureTrailingBackslash(ProgramDirectory);

  // Clearing the name on failure is what selects the fallback below.
  if (TempDirectory.empty() || DosChangeDirectory(TempDirectory) != DosOk) TempDirectory.clear();
  DosChangeDirectory(StartDirectory);

  if (TempDirectory.empty()) {
    std::string remembered = DosCurrentDirectory();
    TempDirectory = Keep(ProgramDirectory + "TEMP", DirectoryCapacity);
    // Entering the directory shows whether it exists; it is made only when that fails.
    if (DosChangeDirectory(TempDirectory) != DosOk) DosMakeDirectory(TempDirectory);
    DosChangeDirectory(remembered);
  }

  EnsureTrailingBackslash(TempDirectory);
  // A temporary directory without a drive letter lies on the current drive.
  bool hasDrive = TempDirectory.size() >= 2 && TempDirectory[1] == ':';
  char drive = hasDrive ? TempDirectory[0] : StartDirectory[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  // Letters map to drive numbers from 1: C is 67, which gives 3.
  TempDrive = static_cast<uint8_t>(drive - 64);
}
