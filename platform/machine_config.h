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
  std::string virtualStart = "1994-05-15T10:00:00";
  std::string scriptPath;           // MRQ_SCRIPT, empty when none
  std::string recordFolder;         // MRQ_RECORD, empty when none
  std::map<char, std::string> drives;  // 'C' -> host folder; C defaults to "/"
  bool mousePresent = true;
  int scale = 2;
  bool fullscreen = false;
  uint32_t videoRate = 0;           // bytes per second of planar writes, 0 = unlimited
};

// Reads and validates every MRQ_* variable; on a bad value prints
// "mrq: MRQ_X: bad value 'v' (accepted: ...)" and exits with code 2.
void LoadMachineConfig();

// The settings read by LoadMachineConfig (defaults before it ran).
const MachineConfig& Machine();

// Tests change single settings through this.
MachineConfig& MutableMachine();
