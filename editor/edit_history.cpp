/*
 * Holds the current slides as bytes plus a list of byte replacements leading to them from the
 * starting state. NoteSlides records how new bytes differ from that copy; UndoStep and RedoStep
 * patch the copy backwards or forwards. Offsets fit only the neighbouring state, so steps apply
 * strictly in order.
 */
#include "editor/edit_history.h"

#include <algorithm>
#include <vector>

namespace {

// One change: at offset, the bytes before replaced by the bytes after.
struct Step {
  size_t offset;
  std::string before, after;
  int16_t positionBefore, positionAfter;
};

struct History {
  std::vector<Step> steps;
  size_t applied = 0;  // steps[0 .. applied) lead to the current state
  std::string current;
  int16_t position = 1;
};

History history;

}  // namespace

void StartHistory(const std::string& slides, int16_t position) {
  history = History{};
  history.current = slides;
  history.position = position;
}

void NoteSlides(const std::string& slides, int16_t position) {
  const std::string& old = history.current;
  if (slides == old) {
    // Becomes positionBefore of the next step, so an undo returns to where the change was made.
    history.position = position;
    return;
  }
  // Only the part between the common start and the common end is kept.
  size_t shorter = std::min(old.size(), slides.size());
  size_t start = 0;
  while (start < shorter && old[start] == slides[start]) ++start;
  // The limit keeps the common end from overlapping the common start: "aa" to "aaa" gives start 2,
  // end 0, inserting "a" at offset 2.
  size_t end = 0;
  while (end < shorter - start && old[old.size() - 1 - end] == slides[slides.size() - 1 - end]) ++end;
  history.steps.resize(history.applied);
  history.steps.push_back(Step{start, old.substr(start, old.size() - start - end),
                               slides.substr(start, slides.size() - start - end), history.position, position});
  ++history.applied;
  history.current = slides;
  history.position = position;
}

bool UndoStep(std::string* slides, int16_t* position) {
  if (history.applied == 0) return false;
  // The step stays in the list for RedoStep until NoteSlides records a different change.
  const Step& step = history.steps[--history.applied];
  history.current.replace(step.offset, step.after.size(), step.before);
  history.position = step.positionBefore;
  *slides = history.current;
  *position = history.position;
  return true;
}

bool RedoStep(std::string* slides, int16_t* position) {
  if (history.applied == history.steps.size()) return false;
  const Step& step = history.steps[history.applied++];
  history.current.replace(step.offset, step.before.size(), step.after);
  history.position = step.positionAfter;
  *slides = history.current;
  *position = history.position;
  return true;
}
