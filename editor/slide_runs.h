// Runs of slides: the run selected with Shift and the arrows (its rows'
// numbers highlighted), the slides Ctrl+C and Ctrl+X keep for Ctrl+V, and
// the edits of a run: delete, move, paste, a changed cell copied to all of it.
#pragma once

#include <cstdint>

#include "player/base/slide_list.h"

// Positions (from 1) of a run's first and last slide; empty when first > last.
struct SlideRun {
  int16_t first, last;
};

// Start-up step: no run selected, nothing kept.
void ResetSlideRuns();

bool RunSelected();
// The selected run, or else the current slide alone; the blank last node
// is never part of it (the run is empty on the blank row alone).
SlideRun CurrentRun();

// Shift and an arrow: the current slide moves by d (kept within the list),
// the run reaching from where the first such move started to it; the table
// is drawn with the run.
void ExtendRun(int16_t d);
// No run selected any more; when one was, the table is drawn without it.
void DropRun();
// The table with the run's rows marked (their number cells highlighted).
void DrawTableWithRun();

// Del with a run selected: its slides deleted, the slide after them
// current. False when nothing was deleted.
bool DeleteRun();
// Ctrl+Up (d -1) and Ctrl+Down (d 1): the run (or the current slide) moves
// one place, staying selected and current. False when it cannot move.
bool MoveRun(int16_t d);
// Ctrl+C: the run's slides (or the current one) kept for Ctrl+V.
// False when there was nothing to keep (the blank row).
bool CopyRun();
// Ctrl+V: the kept slides inserted before the current slide, the first of
// them current. 0 when done; 1 when nothing is kept; 2 when memory ran out
// (the list is then as it was).
int PasteBeforeCurrent();

// After an edit of the current slide's cell with a run selected: the
// fields that the edit changed (before is the record as it was) are set in
// every slide of the run, and the table is drawn.
void ApplyToRun(const SlideRecord& before);
