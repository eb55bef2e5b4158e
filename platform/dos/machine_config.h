// Settings of the emulated PC, read once from the MRQ_* environment variables.
// A bad value ends the program with exit code 2 and one line naming the variable.
#pragma once

#include <cstdint>
#include <map>
#include <string>

enum class VideoOutput { Window, Headless };
enum class EmulatedAdapter { None, Cga, Ega, Vga };  // what the video BIOS answers
enum class ClockKind { Real, Virtual };

struct MachineConfig {
  VideoOutput video = VideoOutput::Window;
  bool videoExplicit = false;       // MRQ_VIDEO was given: no fallback to headless
  EmulatedAdapter adapter = EmulatedAdapter::Vga;
  uint32_t memoryBytes = 500000;    // conventional memory free at start
  ClockKind clock = ClockKind::Real;
  std::string virtualStart = "1994-05-15T10:00:00";  // start of the virtual clock
  std::string scriptPath;           // MRQ_SCRIPT, empty when none
  std::string recordFolder;         // MRQ_RECORD, empty when none
  std::string privateTemp;          // MRQ_PRIVATE_TEMP: folder of the per-run temporary folders
  bool quiet = false;               // MRQ_QUIET=1: no diagnostic lines on stderr
  std::map<char, std::string> drives = {{'C', "/"}};  // host folders: absolute, no trailing '/'
  bool mousePresent = true;
  int scale = 2;
  bool fullscreen = false;
  // Bytes per second of planar writes, 0 = unlimited. Unlimited until the
  // environment is read, so that tests that never read it are not slowed.
  uint32_t videoRate = 0;
};

// MRQ_VIDEO_RATE when unset: a 640 x 480 picture of four planes (153600
// bytes) copied row by row takes 0.5 s, as on the hardware of the time.
constexpr uint32_t DefaultVideoRate = 307200;

// The name the running program was started by ("mrq", "setup", "mrqtool"):
// the first word of every line it writes on stderr.
const char* ProgramName();

// Parses the MRQ_* variables given by name (an empty value counts as unset).
// On a bad value returns false with the one-line message
// "<program>: MRQ_X: bad value 'v' (accepted: ...)". Drive folders must
// exist; they are kept as absolute host paths.
bool ParseMachineConfig(const std::map<std::string, std::string>& variables,
                        MachineConfig* config, std::string* error);

// The one-line warning for MRQ_* variables that no setting has (a typo such
// as MRQ_VIDOE), naming them and the known ones; empty when there are none.
std::string UnknownVariablesWarning(const std::map<std::string, std::string>& variables);

// Reads and validates every MRQ_* variable of the environment; on a bad value
// prints the message of ParseMachineConfig on stderr and exits with code 2.
// Unknown variables get their warning on stderr, once, unless MRQ_QUIET=1.
void LoadMachineConfig();

// The settings read by LoadMachineConfig (defaults before it ran).
const MachineConfig& Machine();

// Tests change single settings through this.
MachineConfig& MutableMachine();
