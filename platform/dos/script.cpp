/*
 * Turns a text script into timed input events and snapshots, and hands them out as emulated time
 * reaches them. StartScript reads the file named in the machine configuration, has ParseScript
 * check it line by line, and keeps the result in one shared LoadedScript. Input events and
 * snapshots stay in one list sorted by time, but each kind has its own cursor, so taking one kind
 * does not use up the other. At the end of the run a report counts the events that neither cursor
 * has passed.
 */
#include "platform/dos/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"

namespace {

// Both indexes point into the same script.events; each skips events of the other kind, so they
// usually differ.
struct LoadedScript {
  Script script;
  size_t nextInput = 0;     // index of the next input event to look at
  size_t nextSnapshot = 0;  // index of the next snapshot to look at
};

// Made on first use and not deleted, so the report at exit can still read it.
LoadedScript* loaded = nullptr;

// Calls made before StartScript find an empty script here instead of a null pointer.
LoadedScript& Loaded() {
  if (loaded == nullptr) loaded = new LoadedScript;
  return *loaded;
}

// Seconds with up to three decimals, as milliseconds.
bool ParseTime(const std::string& text, uint64_t* ms) {
  // "1.5" splits into "1" and "5"; the fraction is padded on the right to "500", giving 1500 ms.
  // Without a point, find returns npos and the whole text counts as seconds.
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Nine digits of seconds keep the multiplication by 1000 well inside 64 bits. ".5" is refused
  // because a digit must stand before the point.
  if (whole.empty() || whole.size() > 9 || fraction.size() > 3) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  // Signs and a second point fail here: "1.2.3" leaves "2.3" as the fraction, and its point is not
  // a digit.
  for (char c : whole + fraction) {
    if (c < '0' || c > '9') return false;
  }
  while (fraction.size() < 3) fraction += '0';
  *ms = std::strtoull(whole.c_str(), nullptr, 10) * 1000 + std::strtoull(fraction.c_str(), nullptr, 10);
  return true;
}

// Takes unsigned decimals of at most five digits, so atoi cannot overflow. Whether the position
// lies on the screen is not checked here.
bool ParseCoordinate(const std::string& text, int* value) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::atoi(text.c_str());
  return true;
}

bool ParseButton(const std::string& text, MouseButton* button) {
  if (text == "left") {
    *button = MouseButton::Left;
  } else if (text == "right") {
    *button = MouseButton::Right;
  } else if (text == "middle") {
    *button = MouseButton::Middle;
  } else {
    return false;
  }
  return true;
}

// Hold and release treat a modifier as a key of its own, always the left one, unlike the modifier
// bits that ParseKey sets.
bool ParseModifier(const std::string& text, PcKey* key) {
  if (text == "Shift") {
    *key = PcKeyLeftShift;
  } else if (text == "Ctrl") {
    *key = PcKeyLeftCtrl;
  } else if (text == "Alt") {
    *key = PcKeyLeftAlt;
  } else {
    return false;
  }
  return true;
}

// "Ctrl+Alt+Del", "Shift+Tab", "A" (a letter that needs Shift gets it).
bool ParseKey(std::string text, ScriptEvent* event) {
  static const struct {
    const char* prefix;
    uint8_t modifier;
  } Prefixes[] = {{"Shift+", ScriptShift}, {"Ctrl+", ScriptCtrl}, {"Alt+", ScriptAlt}};
  // Passes repeat until one strips nothing, so prefixes may come in any order: "Alt+Ctrl+Del"
  // loses "Alt+" in the first pass and "Ctrl+" in the second.
  for (bool found = true; found;) {
    found = false;
    for (const auto& prefix : Prefixes) {
      std::string p = prefix.prefix;
      // The text must be longer than the prefix, so "Ctrl++" leaves "+" as the key, and a bare
      // "Ctrl+" goes to the name lookup unchanged.
      if (text.size() > p.size() && text.compare(0, p.size(), p) == 0) {
        event->modifiers |= prefix.modifier;
        text.erase(0, p.size());
        found = true;
      }
    }
  }
  bool shifted = false;
  if (!PcKeyFromName(text, &event->key, &shifted)) return false;
  if (shifted) event->modifiers |= ScriptShift;
  return true;
}

// The words of a line; the last one (for a file name) may keep its blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  // Splits at any whitespace, which also drops the carriage return of a CRLF line. Blanks inside a
  // file name are lost, so file names are taken from the line with RestAfter.
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// The text after the first count words, without blanks at either end.
std::string RestAfter(const std::string& line, int count) {
  // Each round skips blanks and then one word. For "2.5 snapshot my shot.png" and count 2, at ends
  // at 12, just after "snapshot", and the result is "my shot.png". When the line ends with the
  // last counted word, at becomes npos and the result is empty.
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
  }
  size_t start = line.find_first_not_of(" \t", at);
  size_t end = line.find_last_not_of(" \t\r");
  return start == std::string::npos || at == std::string::npos ? "" : line.substr(start, end - start + 1);
}

// The argument parsers of the actions: each fills the event from the words
// after the action (words[2] on) and returns what is wrong, or "".
using WordList = std::vector<std::string>;

// Needs words[first] and words[first + 1] to exist; the argument count check in ParseLine sees to
// that before a parser runs.
std::string ParsePosition(const WordList& words, size_t first, ScriptEvent* event) {
  if (ParseCoordinate(words[first], &event->x) && ParseCoordinate(words[first + 1], &event->y)) return "";
  return "bad number in '" + words[first] + " " + words[first + 1] + "'";
}

std::string KeyArguments(const WordList& words, const std::string&, ScriptEvent* event) {
  return ParseKey(words[2], event) ? "" : "unknown key name '" + words[2] + "'";
}

std::string ButtonArguments(const WordList& words, const std::string&, ScriptEvent* event) {
  if (!ParseButton(words[2], &event->button)) return "unknown button '" + words[2] + "' (left, right, middle)";
  return ParsePosition(words, 3, event);
}

std::string MoveArguments(const WordList& words, const std::string&, ScriptEvent* event) {
  return ParsePosition(words, 2, event);
}

std::string ModifierArguments(const WordList& words, const std::string&, ScriptEvent* event) {
  return ParseModifier(words[2], &event->key) ? "" : "unknown modifier '" + words[2] + "' (Shift, Ctrl, Alt)";
}

// The number of words is not checked for this action, so a missing name has to be caught here.
std::string SnapshotArguments(const WordList&, const std::string& line, ScriptEvent* event) {
  event->path = RestAfter(line, 2);
  return event->path.empty() ? "missing file name" : "";
}

constexpr int RestOfLine = -1;  // the arguments are a file name that may hold blanks

// One row ties an action word to its argument count and parser. The parsers share one signature so
// that ParseLine can call them through the pointer.
struct ActionEntry {
  const char* name;
  ScriptAction action;
  int arguments;      // words after the action, or RestOfLine
  const char* usage;
  std::string (*parse)(const WordList& words, const std::string& line, ScriptEvent* event);
};

constexpr ActionEntry Actions[] = {
    {"key", ScriptAction::Key, 1, "key NAME", KeyArguments},
    {"down", ScriptAction::Down, 3, "down|up left|right|middle X Y", ButtonArguments},
    {"up", ScriptAction::Up, 3, "down|up left|right|middle X Y", ButtonArguments},
    {"move", ScriptAction::Move, 2, "move X Y", MoveArguments},
    {"hold", ScriptAction::Hold, 1, "hold|release Shift|Ctrl|Alt", ModifierArguments},
    {"release", ScriptAction::Release, 1, "hold|release Shift|Ctrl|Alt", ModifierArguments},
    {"snapshot", ScriptAction::Snapshot, RestOfLine, "snapshot FILE", SnapshotArguments},
};

// "exit snapshot FILE": the snapshot taken when the program ends.
std::string ParseExitLine(const WordList& words, const std::string& line, Script* script) {
  // The size is tested first because "exit" may stand alone on its line.
  if (words.size() < 2 || words[1] != "snapshot") return "expected 'exit snapshot FILE'";
  std::string path = RestAfter(line, 2);
  if (path.empty()) return "missing file name";
  if (!script->exitSnapshot.empty()) return "a second exit snapshot";
  script->exitSnapshot = path;
  return "";
}

// One line that is not blank: "TIME ACTION ARGUMENTS" or the exit snapshot.
// Returns what is wrong with it, or "".
std::string ParseLine(const std::string& line, uint64_t previousMs, Script* script) {
  // The line must hold at least one word, since words[0] is read unchecked; ParseScript skips
  // blank lines before calling.
  WordList words = Words(line);
  if (words[0] == "exit") return ParseExitLine(words, line, script);
  ScriptEvent event;
  if (!ParseTime(words[0], &event.ms)) return "bad time '" + words[0] + "' (seconds, at most three decimals)";
  // Equal times are allowed and keep their file order. TakeDue relies on the sorting, as it stops
  // at the first event of its kind that is not yet due.
  if (event.ms < previousMs) return "time " + words[0] + " is earlier than the line before";
  if (words.size() < 2) return "missing action";
  const ActionEntry* entry = nullptr;
  for (const ActionEntry& candidate : Actions) {
    if (words[1] == candidate.name) entry = &candidate;
  }
  if (entry == nullptr) return "unknown action '" + words[1] + "'";
  size_t arguments = words.size() - 2;
  // RestOfLine is -1 and would become a huge number in the cast, so it is tested first. "1 down
  // left 10" has two arguments where three are expected and reports a missing one.
  if (entry->arguments != RestOfLine && arguments != static_cast<size_t>(entry->arguments)) {
    return std::string(arguments < static_cast<size_t>(entry->arguments) ? "missing argument" : "too many arguments") +
           ", expected '" + entry->usage + "'";
  }
  event.action = entry->action;
  std::string wrong = entry->parse(words, line, &event);
  // An event joins the list only after all its arguments have parsed.
  if (wrong.empty()) script->events.push_back(event);
  return wrong;
}

// With a key at 1000 ms, a snapshot at 1500 and a key at 2000, the input cursor steps from the
// snapshot to the second key even at 1200 ms, but hands that key out only from 2000 on.
bool TakeDue(uint64_t nowMs, bool snapshots, size_t* next, ScriptEvent* event) {
  const std::vector<ScriptEvent>& events = Loaded().script.events;
  while (*next < events.size() && (events[*next].action == ScriptAction::Snapshot) != snapshots) ++*next;
  if (*next >= events.size() || events[*next].ms > nowMs) return false;
  *event = events[*next];
  // One call takes at most one event, so a caller repeats it until false to get all that are due.
  ++*next;
  return true;
}

// At the end of the run: a script whose events were not all used says so,
// since their snapshots or keys were meant for a run that went on longer.
void ReportEventsAfterTheEnd() {
  const LoadedScript& state = Loaded();
  const std::vector<ScriptEvent>& events = state.script.events;
  size_t unused = 0;
  uint64_t firstMs = 0;
  for (size_t k = 0; k < events.size(); ++k) {
    bool snapshot = events[k].action == ScriptAction::Snapshot;
    // Each event is compared with the cursor of its own kind; the other cursor may have stepped
    // over it without taking it.
    if (k < (snapshot ? state.nextSnapshot : state.nextInput)) continue;
    if (unused++ == 0) firstMs = events[k].ms;
  }
  if (unused == 0 || Machine().quiet) return;
  uint64_t endMs = EmulatedMs();
  std::fprintf(stderr, "%s: MRQ_SCRIPT: %zu event%s after the end of the run at %llu.%03llu s (the first at %llu.%03llu s)\n",
               ProgramName(), unused, unused == 1 ? "" : "s", static_cast<unsigned long long>(endMs / 1000),
               static_cast<unsigned long long>(endMs % 1000), static_cast<unsigned long long>(firstMs / 1000),
               static_cast<unsigned long long>(firstMs % 1000));
}

// An empty path stays empty, which keeps "no exit snapshot" recognisable. If the current folder
// cannot be found, the path stays relative.
std::string Absolute(const std::string& path) {
  char cwd[PATH_MAX];
  if (path.empty() || path[0] == '/' || getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

// Reads the script whole into text; what is wrong otherwise. Only a regular
// file of at most MostScriptBytes is read, so that a device or a FIFO
// (opened without waiting for a writer) cannot make the program wait or
// grow without end.
std::string ReadScriptFile(const std::string& path, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  std::string problem;
  // Asks about the open descriptor, not the path, so the checks apply to the very file that is
  // read.
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (info.st_size > static_cast<off_t>(MostScriptBytes)) {
    problem = "larger than " + std::to_string(MostScriptBytes) + " bytes";
  }
  char chunk[4096];
  // An earlier problem skips the loop, and every outcome reaches the one close below.
  while (problem.empty()) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = std::strerror(errno);
    if (got <= 0) break;
    text->append(chunk, static_cast<size_t>(got));
    // The file may grow after fstat, so the limit is checked again after each chunk.
    if (text->size() > MostScriptBytes) problem = "larger than " + std::to_string(MostScriptBytes) + " bytes";
  }
  close(fd);
  return problem;
}

}  // namespace

bool ParseScript(const std::string& text, Script* script, int* badLine, std::string* reason) {
  *script = Script{};
  std::istringstream stream(text);
  std::string line;
  uint64_t previousMs = 0;
  for (int number = 1; std::getline(stream, line); ++number) {
    // A # starts a comment anywhere in the line, so a file name cannot contain one: "2 snapshot
    // a#1.png" names the file "a".
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    // Skipped lines still count in number, so a reported line matches the one in the file.
    if (Words(line).empty()) continue;
    *reason = ParseLine(line, previousMs, script);
    if (!reason->empty()) {
      *badLine = number;
      return false;
    }
    // An exit line adds no event and has no time, so it may stand anywhere without affecting the
    // order check.
    if (!script->events.empty()) previousMs = script->events.back().ms;
  }
  return true;
}

void StartScript() {
  LoadedScript& state = Loaded();
  // Clears the events and both cursors, so a repeated start does not continue from an old
  // position.
  state = LoadedScript{};
  const std::string& path = Machine().scriptPath;
  if (path.empty()) return;
  std::string text;
  std::string problem = ReadScriptFile(path, &text);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: MRQ_SCRIPT: cannot read '%s': %s\n", ProgramName(), path.c_str(), problem.c_str());
    std::exit(2);
  }
  int badLine = 0;
  std::string reason;
  if (!ParseScript(text, &state.script, &badLine, &reason)) {
    std::fprintf(stderr, "%s: MRQ_SCRIPT line %d: %s\n", ProgramName(), badLine, reason.c_str());
    std::exit(2);
  }
  // Snapshots are host paths from the folder the program was started in.
  for (ScriptEvent& event : state.script.events) {
    if (event.action == ScriptAction::Snapshot) event.path = Absolute(event.path);
  }
  state.script.exitSnapshot = Absolute(state.script.exitSnapshot);
  // Keeps a second StartScript from registering the report again.
  static bool reportRegistered = false;
  if (!reportRegistered) AtDosExit(ReportEventsAfterTheEnd);
  reportRegistered = true;
}

bool TakeDueInputEvent(uint64_t nowMs, ScriptEvent* event) {
  return TakeDue(nowMs, false, &Loaded().nextInput, event);
}

bool ScriptInputOver(uint64_t* lastMs) {
  const std::vector<ScriptEvent>& events = Loaded().script.events;
  *lastMs = 0;
  bool over = true;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].action == ScriptAction::Snapshot) continue;
    *lastMs = events[i].ms;
    // An input event at or after the cursor has not been taken. The loop still runs to the end,
    // because lastMs must be the time of the last input event, taken or not.
    if (i >= Loaded().nextInput) over = false;
  }
  return over;
}

// Looks ahead without moving the cursor, so it has to step over snapshots itself.
uint64_t NextScriptInputMs() {
  const LoadedScript& state = Loaded();
  for (size_t i = state.nextInput; i < state.script.events.size(); ++i) {
    if (state.script.events[i].action != ScriptAction::Snapshot) return state.script.events[i].ms;
  }
  return UINT64_MAX;
}

bool TakeDueSnapshot(uint64_t nowMs, ScriptEvent* event) {
  return TakeDue(nowMs, true, &Loaded().nextSnapshot, event);
}

// The reference leads into the loaded script, so its text changes when StartScript runs again.
const std::string& ExitSnapshotPath() { return Loaded().script.exitSnapshot; }
