#include "platform/dos/dos_process.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"

extern char** environ;

namespace {

struct Process {
  std::vector<std::string> parameters;  // Kamenicky; [0] is the program
  std::string programHostPath;
  std::vector<void (*)()> exitSteps;
  int exitCode = -1;  // while DosExit runs its steps
};

Process* process = nullptr;

Process& State() {
  if (process == nullptr) process = new Process;
  return *process;
}

std::string ProgramHostPath(const char* argv0) {
  char resolved[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (length > 0) return std::string(resolved, static_cast<size_t>(length));
  if (argv0 != nullptr && realpath(argv0, resolved) != nullptr) return resolved;
  return {};
}

// The program's folder must be reachable through a drive, since the player
// finds its data files there: when no drive holds it, the last free letter
// is given to it.
void MakeProgramReachable(const std::string& hostPath) {
  if (hostPath.empty() || !DosPathOfHost(hostPath).empty()) return;
  size_t slash = hostPath.rfind('/');
  std::string folder = slash == 0 ? "/" : hostPath.substr(0, slash);
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if (MutableMachine().drives.count(letter) == 0) {
      MutableMachine().drives[letter] = folder;
      return;
    }
  }
}

}  // namespace

void StartDosProcess(int argc, char** argv) {
  Process& state = State();
  state.parameters.clear();
  for (int i = 0; i < argc; ++i) state.parameters.push_back(Utf8ToKamenicky(argv[i]));
  state.programHostPath = ProgramHostPath(argc > 0 ? argv[0] : nullptr);
  MakeProgramReachable(state.programHostPath);
}

int ParamCount() {
  const Process& state = State();
  return state.parameters.empty() ? 0 : static_cast<int>(state.parameters.size()) - 1;
}

std::string ParamStr(int index) {
  const Process& state = State();
  if (index == 0) return ProgramPath();
  if (index < 1 || index >= static_cast<int>(state.parameters.size())) return {};
  return state.parameters[static_cast<size_t>(index)];
}

std::string ProgramPath() { return DosPathOfHost(State().programHostPath); }

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  for (char** entry = environ; *entry != nullptr; ++entry) strings.push_back(Utf8ToKamenicky(*entry));
  return strings;
}

void DosExit(int code) {
  Process& state = State();
  state.exitCode = code;
  // Each step is taken off before it runs, so a step that ends the program
  // itself does not run again.
  while (!state.exitSteps.empty()) {
    void (*step)() = state.exitSteps.back();
    state.exitSteps.pop_back();
    step();
  }
  std::fflush(stdout);
  std::exit(code);
}

void AtDosExit(void (*step)()) { State().exitSteps.push_back(step); }

int DosExitCode() { return State().exitCode; }

void ReportError(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  std::fprintf(stderr, "%s: %s\n", ProgramName(), KamenickyToUtf8(shown).c_str());
}

void ReportDiagnostic(const std::string& text) {
  if (!Machine().quiet) ReportError(text);
}
