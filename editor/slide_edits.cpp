/*
 * Changes the linked list of slides and then brings the view in line with it. A successful edit
 * first sets the nodes and the view's currentNode, then ends in UpdateView, which corrects the
 * counters and the scroll bar but leaves currentNode alone. The view must exist before any of this
 * is called, and drawing is left to the caller.
 */
#include "editor/slide_edits.h"

#include <algorithm>
#include <cstring>

#include "player/ui/slide_list_view.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// The view's counters after the list changed: the count, the visible rows
// (at most 20, as ShowList counts them), a top row that keeps the current
// one among the rows the view shows, and the scroll bar over the slides.
void UpdateView() {
  SlideListView& view = *TheSlideListView;
  view.count = SlideCount();
  view.visibleRows = view.count < 21 ? view.count : 20;
  int16_t shown = view.ShownRows();
  if (view.currentIndex > view.count) view.currentIndex = view.count;
  if (view.topIndex > view.currentIndex) view.topIndex = view.currentIndex;
  // With 20 rows shown, top row 1 and current slide 25, the top becomes 25 - 20 + 1 = 6, and
  // slides 6 to 25 are seen.
  if (view.currentIndex >= view.topIndex + shown) view.topIndex = S16(view.currentIndex - shown + 1);
  if (view.topIndex > view.count - shown + 1) view.topIndex = S16(view.count - shown + 1);
  if (view.topIndex < 1) view.topIndex = 1;
  view.scrollBar->SetParams(S16(view.count - 1), S16(view.currentIndex - 1), 5);
}

}  // namespace

SlideNode* InsertSlideBeforeCurrent() {
  SlideNode* node = InsertSlideBefore(TheSlideListView->currentNode);
  if (node == nullptr) return nullptr;
  node->record.marked = 1;
  node->record.time = 5;
  // currentIndex needs no change: the new node takes the place the old one had.
  TheSlideListView->currentNode = node;
  UpdateView();
  return node;
}

bool DeleteCurrentSlide() {
  SlideNode* next = RemoveSlide(TheSlideListView->currentNode);
  if (next == nullptr) return false;
  TheSlideListView->currentNode = next;
  UpdateView();
  return true;
}

bool SetSlides(const std::string& records, int16_t position) {
  const size_t wanted = records.size() / SlideRecordSize;
  size_t held = static_cast<size_t>(SlideCount()) - 1;
  if (wanted > static_cast<size_t>(MaxSlideRecords)) return false;
  size_t added = 0;
  while (held + added < wanted) {
    if (InsertSlideBefore(TailSlide) == nullptr) {
      // The added nodes stand directly before the tail and no record has been overwritten yet, so
      // removing them restores the list.
      for (; added > 0; --added) RemoveSlide(TailSlide->previous);
      return false;
    }
    ++added;
  }
  for (; held > wanted; --held) RemoveSlide(TailSlide->previous);
  size_t at = 0;
  for (SlideNode* node = FirstSlide; node != TailSlide; node = node->next, at += SlideRecordSize) {
    std::memcpy(&node->record, records.data() + at, SlideRecordSize);
  }
  ShowSlideAt(position);
  return true;
}

void ShowSlideAt(int16_t position) {
  SlideListView& view = *TheSlideListView;
  view.count = SlideCount();
  view.currentIndex = std::clamp<int16_t>(position, 1, view.count);
  view.currentNode = view.NodeAt(view.currentIndex);
  UpdateView();
}
