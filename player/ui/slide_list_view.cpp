#include "player/ui/slide_list_view.h"

#include "player/display/drawing.h"
#include "player/ui/layout.h"

SlideListView* TheSlideListView = nullptr;

void CreateSlideListView() {
  DisposeSlideListView();
  TheSlideListView = new SlideListView();
}

void DisposeSlideListView() {
  if (TheSlideListView != nullptr) TheSlideListView->Done(true);
  TheSlideListView = nullptr;
}

namespace {

Rect ViewBounds() {
  return Rect{static_cast<int16_t>(ListLeft + 2), 21, Graphics.largestX,
              static_cast<int16_t>(Graphics.largestY - 21)};
}

}  // namespace

SlideListView::SlideListView() : Window(ViewBounds()) {
  int w = bounds.x2 - bounds.x1;
  int h = bounds.y2 - bounds.y1;
  scrollBar = new ScrollBar(Rect{static_cast<int16_t>(w - 23), 27, static_cast<int16_t>(w - 3),
                                 static_cast<int16_t>(h - 3)},
                            OptionVerticalBar | OptionReportWhileDragging);
  Insert(scrollBar);
  MakeCurrent(scrollBar);
  rowsArea = Rect{static_cast<int16_t>(bounds.x1 + 4), static_cast<int16_t>(bounds.y1 + 31),
                  static_cast<int16_t>(bounds.x2 - 24), static_cast<int16_t>(bounds.y2 - 4)};
  ClearSlideList();
  ShowList();
  options |= OptionSelectable;
}

void SlideListView::ShowList() {
  count = SlideCount();
  visibleRows = count < 21 ? count : 20;
  currentIndex = 1;
  topIndex = 1;
  currentNode = FirstSlide;
  scrollBar->SetParams(static_cast<int16_t>(count - 1), static_cast<int16_t>(currentIndex - 1), 5);
}

SlideNode* SlideListView::NodeAt(int position) const {
  uint8_t wanted = static_cast<uint8_t>(position);  // positions are 8-bit here
  int at = 1;
  for (SlideNode* node = FirstSlide; node != nullptr; node = node->next, ++at) {
    if (at == wanted) return node;
  }
  return nullptr;
}
