// Script text through ParseScript: every input is parsed or refused with the
// number of a line it has and a reason; a parsed script keeps its events in
// time order, and parsing the same text again gives the same result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Script script;
  int badLine = 0;
  std::string reason;
  const bool parsed = ParseScript(text, &script, &badLine, &reason);
  if (!parsed) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    FuzzCheck(badLine >= 1 && static_cast<size_t>(badLine) <= lines, "a refused script names a line it lacks");
    FuzzCheck(!reason.empty() && reason.find('\n') == std::string::npos, "a refusal without a one-line reason");
    return 0;
  }
  for (size_t i = 1; i < script.events.size(); ++i)
    FuzzCheck(script.events[i - 1].ms <= script.events[i].ms, "events out of time order");
  for (const ScriptEvent& event : script.events)
    FuzzCheck(event.action != ScriptAction::Snapshot || !event.path.empty(), "a snapshot without a path");
  Script again;
  FuzzCheck(ParseScript(text, &again, &badLine, &reason) && again.events.size() == script.events.size() &&
                again.exitSnapshot == script.exitSnapshot,
            "the same text parsed twice differs");
  return 0;
}
