/*
 * Turns the environment variables that begin with MRQ_ into one set of settings shared by the
 * whole process. LoadMachineConfig gathers them into a map, ParseMachineConfig checks them into a
 * local copy, and only a fully valid set reaches the shared object, which Machine and
 * MutableMachine then hand out. A bad value ends the program, while a name not known here only
 * brings a warning. Loading replaces the whole object, so it has to come before any change made
 * through MutableMachine, such as the drive StartDosProcess may add.
 */
#include "platform/dos/machine_config.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

MachineConfig* config = nullptr;

// Made at first use and never deleted, so a reference stays valid until the process ends, exit
// steps included. A later load assigns into the same object, so references taken earlier see the
// new values.
MachineConfig& Config() {
  if (config == nullptr) config = new MachineConfig;
  return *config;
}

// The variables the settings are read from; a drive is MRQ_DRIVE_ and a letter.
constexpr const char* KnownVariables[] = {"MRQ_VIDEO",  "MRQ_ADAPTER", "MRQ_MEMORY",    "MRQ_CLOCK",
                                          "MRQ_SCRIPT", "MRQ_RECORD",  "MRQ_QUIET",     "MRQ_DRIVE_<L>",
                                          "MRQ_MOUSE",  "MRQ_SCALE",   "MRQ_FULLSCREEN", "MRQ_VIDEO_RATE",
                                          "MRQ_PRIVATE_TEMP"};

bool IsKnownVariable(const std::string& name) {
  if (name.compare(0, 10, "MRQ_DRIVE_") == 0) return true;  // a bad letter is an error of its own
  for (const char* known : KnownVariables) {
    // The "MRQ_DRIVE_<L>" entry is there for the warning's list; real drive names are caught by
    // the prefix test above.
    if (name == known) return true;
  }
  return false;
}

// Always returns false, so that a caller can set the message and give up in one return statement.
bool Fail(std::string* error, const std::string& name, const std::string& value,
          const std::string& accepted) {
  *error = std::string(ProgramName()) + ": " + name + ": bad value '" + value + "' (accepted: " + accepted + ")";
  return false;
}

// A decimal number without sign, 0..limit.
bool ParseNumber(const std::string& text, uint64_t limit, uint64_t* value) {
  // At most 12 digits keep result below 10^12, so the 64-bit sum cannot overflow before it is
  // compared with limit. Leading zeros count towards the 12.
  if (text.empty() || text.size() > 12) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  if (result > limit) return false;
  *value = result;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "YYYY-MM-DDTHH:MM:SS" with a date DOS can hold (1980 to 2099).
bool ValidStart(const std::string& text) {
  // 'd' stands for a digit; every other character must match exactly. Once the shape holds, the
  // fields below are plain digits at fixed places, so atoi cannot meet a sign or a blank.
  static const char shape[] = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != sizeof shape - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  auto field = [&](size_t at, size_t length) { return std::atoi(text.substr(at, length).c_str()); };
  int year = field(0, 4), month = field(5, 2), day = field(8, 2);
  int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup, since month - 1 is its index.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  // 2024-02-29 passes with 28 + 1 days; 2023-02-29 fails with 28.
  int days = monthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= days && hour <= 23 && minute <= 59 && second <= 59;
}

// Absolute path of an existing host folder, without a trailing '/' (except "/").
bool ExistingFolder(const std::string& path, std::string* absolute) {
  char resolved[PATH_MAX];
  struct stat info;
  if (realpath(path.c_str(), resolved) == nullptr) return false;
  // realpath also succeeds for a plain file, so the folder test is still needed.
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  *absolute = resolved;
  return true;
}

}  // namespace

const char* ProgramName() { return program_invocation_short_name; }

bool ParseMachineConfig(const std::map<std::string, std::string>& variables,
                        MachineConfig* result, std::string* error) {
  // Filled apart from *result, so a bad value met halfway leaves the caller's settings untouched.
  MachineConfig parsed;
  // Stays when MRQ_VIDEO_RATE is absent or empty; a written 0 replaces it and means unlimited.
  parsed.videoRate = DefaultVideoRate;
  for (const auto& [name, value] : variables) {
    // An empty value counts as not set, so "MRQ_SCALE=" is no error.
    if (value.empty() || name.compare(0, 4, "MRQ_") != 0) continue;
    if (name == "MRQ_VIDEO") {
      if (value == "window") {
        parsed.video = VideoOutput::Window;
      } else if (value == "headless") {
        parsed.video = VideoOutput::Headless;
      } else {
        return Fail(error, name, value, "window, headless");
      }
      parsed.videoExplicit = true;
    } else if (name == "MRQ_ADAPTER") {
      if (value == "vga") {
        parsed.adapter = EmulatedAdapter::Vga;
      } else if (value == "ega") {
        parsed.adapter = EmulatedAdapter::Ega;
      } else if (value == "cga") {
        parsed.adapter = EmulatedAdapter::Cga;
      } else if (value == "none") {
        parsed.adapter = EmulatedAdapter::None;
      } else {
        return Fail(error, name, value, "vga, ega, cga, none");
      }
    } else if (name == "MRQ_MEMORY") {
      uint64_t bytes;
      if (!ParseNumber(value, 64u << 20, &bytes)) return Fail(error, name, value, "bytes from 0 to 67108864");
      parsed.memoryBytes = static_cast<uint32_t>(bytes);
    } else if (name == "MRQ_CLOCK") {
      if (value == "real") {
        parsed.clock = ClockKind::Real;
      } else if (value == "virtual") {
        parsed.clock = ClockKind::Virtual;
      } else if (value.compare(0, 8, "virtual@") == 0 && ValidStart(value.substr(8))) {
        parsed.clock = ClockKind::Virtual;
        parsed.virtualStart = value.substr(8);
      } else {
        return Fail(error, name, value, "real, virtual, virtual@YYYY-MM-DDTHH:MM:SS with a year from 1980 to 2099");
      }
    } else if (name == "MRQ_SCRIPT") {
      parsed.scriptPath = value;
    } else if (name == "MRQ_PRIVATE_TEMP") {
      if (!ExistingFolder(value, &parsed.privateTemp)) return Fail(error, name, value, "an existing folder");
    } else if (name == "MRQ_RECORD") {
      if (!ExistingFolder(value, &parsed.recordFolder)) return Fail(error, name, value, "an existing folder");
    } else if (name.compare(0, 10, "MRQ_DRIVE_") == 0) {
      // The length is tested first, so name[10] is there to read. Lower-case letters are refused:
      // MRQ_DRIVE_C gives the key 'C', MRQ_DRIVE_c an error.
      if (name.size() != 11 || name[10] < 'A' || name[10] > 'Z') {
        *error = std::string(ProgramName()) + ": " + name + ": unknown drive (accepted: MRQ_DRIVE_A to MRQ_DRIVE_Z)";
        return false;
      }
      // The index creates the map entry before the folder is checked; on failure the entry goes
      // away with parsed.
      if (!ExistingFolder(value, &parsed.drives[name[10]])) return Fail(error, name, value, "an existing folder");
    } else if (name == "MRQ_MOUSE") {
      if (value == "present") {
        parsed.mousePresent = true;
      } else if (value == "absent") {
        parsed.mousePresent = false;
      } else {
        return Fail(error, name, value, "present, absent");
      }
    } else if (name == "MRQ_SCALE") {
      uint64_t scale;
      // ParseNumber checks only an upper limit, so 0 is refused here.
      if (!ParseNumber(value, 8, &scale) || scale == 0) return Fail(error, name, value, "1 to 8");
      parsed.scale = static_cast<int>(scale);
    } else if (name == "MRQ_QUIET") {
      if (value != "0" && value != "1") return Fail(error, name, value, "0, 1");
      parsed.quiet = value == "1";
    } else if (name == "MRQ_FULLSCREEN") {
      if (value != "0" && value != "1") return Fail(error, name, value, "0, 1");
      parsed.fullscreen = value == "1";
    } else if (name == "MRQ_VIDEO_RATE") {
      uint64_t rate;
      // The limit makes the narrowing to 32 bits below lossless.
      if (!ParseNumber(value, UINT32_MAX, &rate)) {
        return Fail(error, name, value, "bytes per second from 0 (unlimited) to 4294967295");
      }
      parsed.videoRate = static_cast<uint32_t>(rate);
    }
  }
  *result = parsed;
  return true;
}

// Names come in the map's sorted order: MRQ_FOO and MRQ_BAR give "variables MRQ_BAR, MRQ_FOO".
std::string UnknownVariablesWarning(const std::map<std::string, std::string>& variables) {
  std::string unknown;
  for (const auto& [name, value] : variables) {
    if (value.empty() || name.compare(0, 4, "MRQ_") != 0 || IsKnownVariable(name)) continue;
    unknown += (unknown.empty() ? "" : ", ") + name;
  }
  if (unknown.empty()) return {};
  std::string known;
  for (const char* name : KnownVariables) known += (known.empty() ? "" : ", ") + std::string(name);
  return std::string(ProgramName()) + ": ignoring unknown variable" +
         (unknown.find(',') == std::string::npos ? " " : "s ") + unknown + " (known: " + known + ")";
}

void LoadMachineConfig() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals == std::string::npos || text.compare(0, 4, "MRQ_") != 0) continue;
    // Splits at the first '=', so a value may hold more of them: "MRQ_DRIVE_C=/a=b" gives "/a=b".
    // If a name occurs twice, the last one counts.
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  std::string error;
  if (!ParseMachineConfig(variables, &Config(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // Leaves through std::exit, not DosExit, so steps registered with AtDosExit do not run.
    std::exit(2);
  }
  std::string warning = UnknownVariablesWarning(variables);
  // MRQ_QUIET can be asked only now that parsing has succeeded; it silences this warning but not
  // the error above.
  if (!warning.empty() && !Config().quiet) std::fprintf(stderr, "%s\n", warning.c_str());
}

const MachineConfig& Machine() { return Config(); }

MachineConfig& MutableMachine() { return Config(); }
