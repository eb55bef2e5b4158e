/*
 * Keeps one anchor position and a string of kept records, and derives the selected run from the
 * anchor and the view's current slide. Delete, move and paste change a copy of all the records
 * from SlideBytes and give it back through SetSlides. That reuses the nodes, so a node pointer
 * held across such an edit may afterwards lead to another slide's record. A successful edit
 * finishes by drawing the table with DrawTableWithRun.
 */
#include "editor/slide_runs.h"

#include <algorithm>
#include <string>

#include "editor/presentation_file.h"
#include "editor/slide_edits.h"
#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/drawing.h"
#include "player/display/recolour.h"
#include "player/input/mouse.h"
#include "player/ui/slide_list_view.h"
#include "player/ui/view.h"

namespace {

struct Runs {
  int16_t anchor = 0;  // where the selected run started; 0 for none
  std::string kept;    // the records Ctrl+C or Ctrl+X kept
};

Runs runs;

// Byte offset of a slide in SlideBytes: position 1 gives 0, position 3 gives two records.
size_t At(int16_t position) { return static_cast<size_t>(position - 1) * SlideRecordSize; }

// The number cell of a row highlighted as the view highlights the current one.
void MarkRow(int16_t row) {
  Rect r{NumberColumnSpan.x1, CellTop(row), NumberColumnSpan.x2, CellBottom(row)};
  // The order matters: with the two calls swapped, the frame colour just turned light would go on
  // to the shadow colour.
  ReplaceColourInRect(r, LightColour, ShadowColour);
  ReplaceColourInRect(r, FrameColour, LightColour);
}

}  // namespace

void ResetSlideRuns() { runs = Runs{}; }

bool RunSelected() { return runs.anchor != 0; }

SlideRun CurrentRun() {
  const SlideListView& view = *TheSlideListView;
  int16_t from = RunSelected() ? runs.anchor : view.currentIndex;
  // The run may reach either way: anchor 5 and current slide 3 give 3 to 5.
  SlideRun run{std::min(from, view.currentIndex), std::max(from, view.currentIndex)};
  if (run.last > view.count - 1) run.last = static_cast<int16_t>(view.count - 1);
  return run;
}

void DrawTableWithRun() {
  SlideListView& view = *TheSlideListView;
  HideMouse();
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  view.Draw();
  if (RunSelected()) {
    SlideRun run = CurrentRun();
    for (int16_t position = run.first; position <= run.last; ++position) {
      int16_t row = static_cast<int16_t>(position - view.topIndex + 1);
      if (position != view.currentIndex && row >= 1 && row <= view.ShownRows()) MarkRow(row);
    }
  }
  ShowMouse();
}

void ExtendRun(int16_t d) {
  if (!RunSelected()) runs.anchor = TheSlideListView->currentIndex;
  ShowSlideAt(static_cast<int16_t>(TheSlideListView->currentIndex + d));
  DrawTableWithRun();
}

void DropRun() {
  if (!RunSelected()) return;
  runs.anchor = 0;
  DrawTableWithRun();
}

bool DeleteRun() {
  SlideRun run = CurrentRun();
  if (run.first > run.last) return false;
  std::string records = SlideBytes();
  records.erase(At(run.first), At(run.last + 1) - At(run.first));
  runs.anchor = 0;
  SetSlides(records, run.first);  // fewer nodes: nothing to allocate
  DrawTableWithRun();
  return true;
}

bool MoveRun(int16_t d) {
  SlideRun run = CurrentRun();
  const int16_t slides = static_cast<int16_t>(TheSlideListView->count - 1);
  // d must be -1 or 1: the rotations below look only at its sign, while the anchor and the current
  // slide move by its value.
  if (run.first > run.last || run.first + d < 1 || run.last + d > slides) return false;
  std::string records = SlideBytes();
  // The slide next to the run goes to its other side.
  if (d < 0) {
    // Run 3 to 4 moving up: the records 2, 3, 4 become 3, 4, 2.
    std::rotate(records.begin() + At(run.first - 1), records.begin() + At(run.first), records.begin() + At(run.last + 1));
  } else {
    std::rotate(records.begin() + At(run.first), records.begin() + At(run.last + 1), records.begin() + At(run.last + 2));
  }
  if (RunSelected()) runs.anchor = static_cast<int16_t>(runs.anchor + d);
  SetSlides(records, static_cast<int16_t>(TheSlideListView->currentIndex + d));  // as many nodes as before
  DrawTableWithRun();
  return true;
}

bool CopyRun() {
  SlideRun run = CurrentRun();
  if (run.first > run.last) return false;
  runs.kept = SlideBytes().substr(At(run.first), At(run.last + 1) - At(run.first));
  return true;
}

int PasteBeforeCurrent() {
  if (runs.kept.empty()) return 1;
  const int16_t position = TheSlideListView->currentIndex;
  std::string records = SlideBytes();
  // On the blank row the offset is the length of the records, so the kept slides go to the end.
  records.insert(At(position), runs.kept);
  // SetSlides also refuses more than MaxSlideRecords records, which ends in 2 as well.
  if (!SetSlides(records, position)) return 2;
  runs.anchor = 0;
  DrawTableWithRun();
  return 0;
}

void ApplyToRun(const SlideRecord& before) {
  const SlideRecord after = TheSlideListView->currentNode->record;
  SlideRun run = CurrentRun();
  SlideNode* node = TheSlideListView->NodeAt(run.first);
  for (int16_t position = run.first; position <= run.last && node != nullptr; ++position, node = node->next) {
    SlideRecord& record = node->record;
    // Fields the edit left alone keep each slide's own value: a time changed from 5 to 8 sets 8
    // throughout the run and touches no effect or mark.
    if (after.marked != before.marked) record.marked = after.marked;
    if (after.drawEffect != before.drawEffect) record.drawEffect = after.drawEffect;
    if (after.time != before.time) record.time = after.time;
    if (after.eraseEffect != before.eraseEffect) record.eraseEffect = after.eraseEffect;
  }
  DrawTableWithRun();
}
