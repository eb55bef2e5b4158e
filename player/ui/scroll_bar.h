// The scroll bar: an integer value between 0 and a maximum shown by a thumb
// between two arrow buttons; pixels and values are converted through a scale.
#pragma once

#include <cstdint>

#include "platform/dos/real6.h"
#include "player/ui/button.h"
#include "player/ui/view.h"

// A part of the track beside the thumb and the command a click on it sends.
struct PageArea {
  Rect area{};
  uint16_t command = 0;
};

class ScrollBar : public View {
 public:
  // OptionVerticalBar or OptionHorizontalBar, with OptionReportWhileDragging
  // and OptionDisabled as wanted. The bar is made one arrow wide (or high);
  // value 0 of maximum 1.
  ScrollBar(const Rect& barBounds, uint16_t barOptions);
  ~ScrollBar() override;  // frees the background image

  // Sets maximum, value and page step and repositions the thumb, without
  // drawing. A maximum of 0 gives a scale of 0: the thumb stays at the start,
  // whatever the arrows, the page areas or a drag on the thumb ask.
  void SetParams(int16_t newMaximum, int16_t newValue, int16_t newPageStep);

  void Draw() override;
  // Arrows, page areas, dragging the thumb and CommandScrollBy change the
  // value; the event then carries the scroll command with the clamped change
  // in info2 and the bar in infoPointer. Any other event is cleared.
  void HandleEvent() override;
  void Done(bool free) override;

  int16_t Maximum() const { return maximum; }
  int16_t Value() const { return value; }
  int16_t PageStep() const { return pageStep; }
  int16_t TrackLength() const { return trackLength; }
  Real6 Scale() const { return scale; }
  int16_t ThumbOffset() const { return thumbOffset; }
  bool Dragging() const { return dragging; }
  const Button& FirstArrow() const { return firstArrow; }
  const Button& SecondArrow() const { return secondArrow; }
  const Button& Thumb() const { return thumb; }
  const PageArea& FirstPageArea() const { return pageAreas[0]; }
  const PageArea& SecondPageArea() const { return pageAreas[1]; }
  bool HasBackground() const { return background != nullptr; }

 private:
  bool Vertical() const { return HasOption(OptionVerticalBar); }
  void PlaceThumb();
  void PlacePageAreas();
  void FreeBackground();
  void StartDrag();
  // The change a page area or arrow command asks for, 0 for other commands.
  int16_t RequestedChange() const;
  // Applies a change of the value, clamped; returns the change made.
  int16_t ChangeValue(int16_t change);
  // A drag of the thumb by drag pixels; the change of value it makes when it
  // is to be reported (while dragging with OptionReportWhileDragging, or at
  // the release), else 0.
  int16_t MoveThumb(int16_t drag, bool released);
  void RedrawThumb();
  // The bar without its thumb: face, outline, the light track with its
  // outline, and the arrows over its ends.
  void DrawBody();

  Button firstArrow;
  Button secondArrow;
  Button thumb;
  PageArea pageAreas[2];
  int16_t trackLength = 0;
  Real6 scale;                // pixels per unit of value
  int16_t thumbOffset = 0;    // pixels from the start of the track
  Real6 thumbOffsetReal;
  int16_t pageStep = 1;
  int16_t grabX = 0, grabY = 0;
  bool dragging = false;
  int16_t value = 0;
  uint16_t backgroundSize = 0;
  uint8_t* background = nullptr;  // the track under the thumb, from the program's memory
  int16_t maximum = 1;  // the largest value
};
