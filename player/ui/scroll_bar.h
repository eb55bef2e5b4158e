// The scroll bar: an integer value between 0 and a maximum shown by a thumb
// between two arrow buttons; pixels and values are converted through a scale.
#pragma once

#include <cstdint>

#include "platform/dos/real6.h"
#include "player/ui/view.h"

constexpr uint16_t ScrollVertical = 0x0010;
constexpr uint16_t ScrollHorizontal = 0x0020;
constexpr uint16_t ScrollReportWhileDragging = 0x0040;

struct PageArea {
  Rect area{};
  uint16_t command = 0;
};

class ScrollBar : public View {
 public:
  ScrollBar(const Rect& barBounds, uint16_t barOptions);
  ~ScrollBar() override;  // frees the background image

  // Sets maximum, value and page step and repositions the thumb, without drawing.
  void SetParams(int16_t newMaximum, int16_t newValue, int16_t newPageStep);

  Button firstArrow;
  Button secondArrow;
  Button thumb;
  PageArea pageAreas[2];
  int16_t maximum = 1;
  int16_t trackLength = 0;
  Real6 scale;                // pixels per unit of value
  int16_t value = 0;
  int16_t thumbOffset = 0;    // pixels from the start of the track
  Real6 thumbOffsetReal;
  int16_t pageStep = 1;
  int16_t grabX = 0, grabY = 0;
  bool dragging = false;
  uint16_t backgroundSize = 0;
  uint8_t* background = nullptr;  // the track under the thumb, from the program's memory

 private:
  bool Vertical() const { return (options & ScrollVertical) != 0; }
  void PlaceThumb();
  void PlacePageAreas();
};
