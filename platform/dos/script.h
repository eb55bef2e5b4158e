// Scripts of timed input and snapshots (MRQ_SCRIPT): one event a line,
// times in seconds of emulated time since start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/pc_keys.h"

enum class ScriptAction { Key, Down, Up, Move, Hold, Release, Snapshot };
enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

constexpr uint8_t ScriptShift = 1, ScriptCtrl = 2, ScriptAlt = 4;

struct ScriptEvent {
  uint64_t ms = 0;                // emulated time of the event
  ScriptAction action = ScriptAction::Key;
  PcKey key;                      // Key, Hold, Release
  uint8_t modifiers = 0;          // Key: ScriptShift | ScriptCtrl | ScriptAlt
  MouseButton button = MouseButton::Left;  // Down, Up
  int x = 0, y = 0;               // Down, Up, Move
  std::string path;               // Snapshot: host path of the PNG
};

struct Script {
  std::vector<ScriptEvent> events;  // in file order, which is also time order
  std::string exitSnapshot;         // "exit snapshot FILE", empty when none
};

// Parses script text. On a malformed line returns false with its 1-based
// number and a reason.
bool ParseScript(const std::string& text, Script* script, int* badLine, std::string* reason);

// The largest script read: a line an event, far more than any run needs.
constexpr size_t MostScriptBytes = 4 << 20;

// Start-up step: loads MRQ_SCRIPT when set; a malformed or unreadable script
// (also one that is not a regular file, or larger than MostScriptBytes) ends
// the program with exit code 2 and one line on stderr (the line number of a
// malformed line). Snapshot
// paths are made absolute from the host's current folder.
void StartScript();

// The next input event (key, mouse, hold, release) whose time has come, in
// order; false when none is due.
bool TakeDueInputEvent(uint64_t nowMs, ScriptEvent* event);

// True when every input event of the script has been taken; *lastMs is the
// time of the last one (0 when the script has none, or there is no script).
bool ScriptInputOver(uint64_t* lastMs);

// The time of the next input event not yet taken; UINT64_MAX when none is left.
uint64_t NextScriptInputMs();

// The next snapshot whose time has come, in order; false when none is due.
bool TakeDueSnapshot(uint64_t nowMs, ScriptEvent* event);

// "exit snapshot" path of the loaded script, empty when none.
const std::string& ExitSnapshotPath();
