// The slide list view: the window that holds the presentation's slide list
// with its counters (count, visible rows, current and top index) and scroll bar.
#pragma once

#include <cstdint>

#include "player/base/slide_list.h"
#include "player/ui/scroll_bar.h"
#include "player/ui/view.h"

class SlideListView : public Window {
 public:
  // Bounds (ListLeft + 2, 21, largest x, largest y - 21), a vertical scroll
  // bar as the current child, and a list holding only the blank node.
  SlideListView();

  // The node at a position counted from 1 (taken as an 8-bit number), or nullptr.
  SlideNode* NodeAt(int position) const;

  // Takes the slide list as it now stands (after ClearSlideList or
  // LoadPresentation): the count from the list, the first slide current and
  // at the top, at most 20 visible rows, the scroll bar over the slides.
  void ShowList();

  int16_t currentColumn = 1;  // 1 picture, 2 mark, 3 draw effect, 4 time, 5 erase effect
  int16_t currentIndex = 1;
  int16_t topIndex = 1;
  int16_t count = 1;          // nodes including the blank last node
  int16_t visibleRows = 1;    // count, at most 20
  SlideNode* currentNode = nullptr;
  ScrollBar* scrollBar = nullptr;
  Rect rowsArea{};
};

// The one slide list view, created at start-up; nullptr before and after.
extern SlideListView* TheSlideListView;
// Makes TheSlideListView (a new one in place of one still there).
void CreateSlideListView();
// Destroys TheSlideListView with its scroll bar; nullptr afterwards.
void DisposeSlideListView();
