#include "platform/dos/script.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "platform/dos/machine_config.h"

namespace {

struct LoadedScript {
  Script script;
  size_t nextInput = 0;     // index of the next input event to look at
  size_t nextSnapshot = 0;  // index of the next snapshot to look at
};

LoadedScript* loaded = nullptr;

LoadedScript& Loaded() {
  if (loaded == nullptr) loaded = new LoadedScript;
  return *loaded;
}

// Seconds with up to three decimals, as milliseconds.
bool ParseTime(const std::string& text, uint64_t* ms) {
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > 9 || fraction.size() > 3) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  for (char c : whole + fraction) {
    if (c < '0' || c > '9') return false;
  }
  while (fraction.size() < 3) fraction += '0';
  *ms = std::strtoull(whole.c_str(), nullptr, 10) * 1000 + std::strtoull(fraction.c_str(), nullptr, 10);
  return true;
}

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
  for (bool found = true; found;) {
    found = false;
    for (const auto& prefix : Prefixes) {
      std::string p = prefix.prefix;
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
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// The text after the first count words, without blanks at either end.
std::string RestAfter(const std::string& line, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
  }
  size_t start = line.find_first_not_of(" \t", at);
  size_t end = line.find_last_not_of(" \t\r");
  return start == std::string::npos || at == std::string::npos ? "" : line.substr(start, end - start + 1);
}

bool ParseLine(const std::string& line, uint64_t previousMs, Script* script, std::string* reason) {
  std::vector<std::string> words = Words(line);
  if (words[0] == "exit") {
    if (words.size() < 2 || words[1] != "snapshot") {
      *reason = "expected 'exit snapshot FILE'";
      return false;
    }
    std::string path = RestAfter(line, 2);
    if (path.empty()) {
      *reason = "missing file name";
      return false;
    }
    if (!script->exitSnapshot.empty()) {
      *reason = "a second exit snapshot";
      return false;
    }
    script->exitSnapshot = path;
    return true;
  }
  ScriptEvent event;
  if (!ParseTime(words[0], &event.ms)) {
    *reason = "bad time '" + words[0] + "' (seconds, at most three decimals)";
    return false;
  }
  if (event.ms < previousMs) {
    *reason = "time " + words[0] + " is earlier than the line before";
    return false;
  }
  if (words.size() < 2) {
    *reason = "missing action";
    return false;
  }
  const std::string& action = words[1];
  size_t arguments = words.size() - 2;
  auto expect = [&](size_t count, const char* shape) {
    if (arguments == count) return true;
    *reason = std::string(arguments < count ? "missing argument" : "too many arguments") + ", expected '" + shape + "'";
    return false;
  };
  if (action == "key") {
    event.action = ScriptAction::Key;
    if (!expect(1, "key NAME")) return false;
    if (!ParseKey(words[2], &event)) {
      *reason = "unknown key name '" + words[2] + "'";
      return false;
    }
  } else if (action == "down" || action == "up") {
    event.action = action == "down" ? ScriptAction::Down : ScriptAction::Up;
    if (!expect(3, "down|up left|right|middle X Y")) return false;
    if (!ParseButton(words[2], &event.button)) {
      *reason = "unknown button '" + words[2] + "' (left, right, middle)";
      return false;
    }
    if (!ParseCoordinate(words[3], &event.x) || !ParseCoordinate(words[4], &event.y)) {
      *reason = "bad number in '" + words[3] + " " + words[4] + "'";
      return false;
    }
  } else if (action == "move") {
    event.action = ScriptAction::Move;
    if (!expect(2, "move X Y")) return false;
    if (!ParseCoordinate(words[2], &event.x) || !ParseCoordinate(words[3], &event.y)) {
      *reason = "bad number in '" + words[2] + " " + words[3] + "'";
      return false;
    }
  } else if (action == "hold" || action == "release") {
    event.action = action == "hold" ? ScriptAction::Hold : ScriptAction::Release;
    if (!expect(1, "hold|release Shift|Ctrl|Alt")) return false;
    if (!ParseModifier(words[2], &event.key)) {
      *reason = "unknown modifier '" + words[2] + "' (Shift, Ctrl, Alt)";
      return false;
    }
  } else if (action == "snapshot") {
    event.action = ScriptAction::Snapshot;
    event.path = RestAfter(line, 2);
    if (event.path.empty()) {
      *reason = "missing file name";
      return false;
    }
  } else {
    *reason = "unknown action '" + action + "'";
    return false;
  }
  script->events.push_back(event);
  return true;
}

bool TakeDue(uint64_t nowMs, bool snapshots, size_t* next, ScriptEvent* event) {
  const std::vector<ScriptEvent>& events = Loaded().script.events;
  while (*next < events.size() && (events[*next].action == ScriptAction::Snapshot) != snapshots) ++*next;
  if (*next >= events.size() || events[*next].ms > nowMs) return false;
  *event = events[*next];
  ++*next;
  return true;
}

std::string Absolute(const std::string& path) {
  char cwd[PATH_MAX];
  if (path.empty() || path[0] == '/' || getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

bool ParseScript(const std::string& text, Script* script, int* badLine, std::string* reason) {
  *script = Script{};
  std::istringstream stream(text);
  std::string line;
  uint64_t previousMs = 0;
  for (int number = 1; std::getline(stream, line); ++number) {
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    if (Words(line).empty()) continue;
    if (!ParseLine(line, previousMs, script, reason)) {
      *badLine = number;
      return false;
    }
    if (!script->events.empty()) previousMs = script->events.back().ms;
  }
  return true;
}

void StartScript() {
  LoadedScript& state = Loaded();
  state = LoadedScript{};
  const std::string& path = Machine().scriptPath;
  if (path.empty()) return;
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  bool readable = file != nullptr;
  if (readable) {
    char chunk[4096];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, got);
    readable = std::ferror(file) == 0;
    std::fclose(file);
  }
  if (!readable) {
    std::fprintf(stderr, "mrq: MRQ_SCRIPT: cannot read '%s'\n", path.c_str());
    std::exit(2);
  }
  int badLine = 0;
  std::string reason;
  if (!ParseScript(text, &state.script, &badLine, &reason)) {
    std::fprintf(stderr, "mrq: MRQ_SCRIPT line %d: %s\n", badLine, reason.c_str());
    std::exit(2);
  }
  // Snapshots are host paths from the folder the program was started in.
  for (ScriptEvent& event : state.script.events) {
    if (event.action == ScriptAction::Snapshot) event.path = Absolute(event.path);
  }
  state.script.exitSnapshot = Absolute(state.script.exitSnapshot);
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
    if (i >= Loaded().nextInput) over = false;
  }
  return over;
}

bool TakeDueSnapshot(uint64_t nowMs, ScriptEvent* event) {
  return TakeDue(nowMs, true, &Loaded().nextSnapshot, event);
}

const std::string& ExitSnapshotPath() { return Loaded().script.exitSnapshot; }
