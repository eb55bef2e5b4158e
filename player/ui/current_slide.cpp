/*
 * Hands out the node's own record, uncopied, so edits reach the list.
 */
#include "player/ui/current_slide.h"

#include "player/ui/slide_list_view.h"

SlideRecord* CurrentSlide() {
  if (TheSlideListView == nullptr || TheSlideListView->currentNode == nullptr) return nullptr;
  return &TheSlideListView->currentNode->record;
}
