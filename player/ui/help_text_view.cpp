/*
 * Draws a help topic and turns keys and mouse presses into scrolling or into requests for another
 * topic. The owner hands over a topic and top line through SetTopic, then calls Draw; from then on
 * topLine converts the topic's window coordinates to screen positions for drawing, hit tests and
 * the highlight alike. The highlight is XORed, so it has to come off before topLine changes and go
 * back afterwards. Results leave through InputEvent, rewritten as CommandHelpScrolled or
 * CommandHelpGoTo, which the help window acts on.
 */
#include "player/ui/help_text_view.h"

#include "platform/graphics/graphics.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/display/scroll_rect.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/keyboard.h"
#include "player/input/mouse.h"

namespace {

// Scrolls of this many lines or more draw the whole view instead of moving it.
constexpr int LongScroll = 10;
// End goes as far as any topic reaches.
constexpr int16_t ToTheEnd = 1000;

int16_t S16(int value) { return static_cast<int16_t>(value); }

// Takes a row of the view, not a line of the topic: row 0 lies at 65, row 22 at 439.
int RowY(int row) { return HelpFirstLineY + HelpLinePitch * row; }

// The highlight of a link: the light colour XORed into r row by row with the
// library's lines, which combine with the screen where its bar does not, so
// that the same call takes the highlight away again.
void InvertRect(const Rect& r) {
  SetDrawColour(LightColour);
  SetDrawMode(XorPut);
  for (int y = r.y1; y <= r.y2; ++y) Line(r.x1, y, r.x2, y);
  // Left in XOR mode, later drawing would mix with the screen instead of replacing it.
  SetDrawMode(CopyPut);
  SetDrawColour(FrameColour);
}

}  // namespace

HelpTextView::HelpTextView(const Rect& viewBounds) { bounds = viewBounds; }

// Keeps only the pointer, so the topic must outlive its use here, and takes firstLine unchecked:
// the caller keeps it in range. The selection is dropped because its numbers index the previous
// topic's links.
void HelpTextView::SetTopic(const HelpTopic* shown, int16_t firstLine) {
  topic = shown;
  topLine = firstLine;
  linkSelected = false;
  selectedLink = 0;
  selectedPartner = 0;
}

// Only whole rows count: a view from 64 to 455 gives 391 / 17 = 23.
int16_t HelpTextView::VisibleLines() const { return S16((bounds.y2 - bounds.y1) / HelpLinePitch); }

int HelpTextView::LowestTextRow() const { return RowY(VisibleLines() - 1) + 1; }

int16_t HelpTextView::LineCount() const { return topic == nullptr ? 0 : S16(topic->lines.size()); }

// Leaves HelpLineFont selected, so Draw and ScrollText select DialogFont again afterwards.
void HelpTextView::DrawRows(int firstRow, int lastRow, int above, int below) const {
  if (topic == nullptr) return;
  // The topic is drawn with the view as the viewport, so that nothing a help
  // file places leaves the view; positions stay those of the window.
  Rect window;
  GetViewportRect(window);
  SetViewportRect(Rect{S16(window.x1 + bounds.x1), S16(window.y1 + bounds.y1), S16(window.x1 + bounds.x2),
                       S16(window.y1 + bounds.y2)});
  // Positions now count from the view's corner: with the view at 2, 64, row 0 is drawn at x 15, y
  // 1.
  const int16_t dx = bounds.x1, dy = bounds.y1;
  const int shift = HelpLinePitch * topLine;
  SetDrawColour(FrameColour);
  SetTextAlign(LeftText, TopText);
  SelectFont(HelpTextFont);
  for (const PlacedText& placed : topic->placedTexts) {
    int y = placed.y - shift;
    if (y > above && y < below) DrawText(placed.text, S16(placed.x - dx), S16(y - dy));
  }
  SelectFont(HelpLineFont);
  for (int row = firstRow; row <= lastRow && topLine + row < LineCount(); ++row) {
    DrawText(topic->lines[static_cast<size_t>(topLine + row)], S16(HelpLineX - dx), S16(RowY(row) - dy));
  }
  // The underline starts 14 below the link's top and ends at y2, so it is level only when y2 is y1
  // + 14.
  for (const HelpLink& link : topic->links) {
    int y1 = link.y1 - shift;
    if (y1 > above && y1 < below) {
      DrawLine(S16(link.x1 - dx), S16(y1 + HelpLinkHeight - dy), S16(link.x2 - dx), S16(link.y2 - shift - dy));
    }
  }
  SetViewportRect(window);
}

void HelpTextView::Draw() {
  FillRectColour(FaceColour, bounds);
  DrawRows(0, VisibleLines() - 1, bounds.y1, LowestTextRow());
  SelectFont(DialogFont);
}

bool HelpTextView::DisplayedLink(size_t index, Rect* shown) const {
  if (topic == nullptr || index >= topic->links.size()) return false;
  const HelpLink& link = topic->links[index];
  const int shift = HelpLinePitch * topLine;
  *shown = Rect{link.x1, S16(link.y1 - shift), link.x2, S16(link.y2 - shift)};
  return shown->y1 > bounds.y1 && shown->y2 <= bounds.y2;
}

// Each half is tested by itself, since one may be scrolled out while the other shows. With
// selectedLink 3 and partner 1, the records at index 2 and 3 are inverted.
void HelpTextView::ToggleHighlight() const {
  if (!linkSelected) return;
  Rect shown;
  if (DisplayedLink(selectedLink - 1u, &shown)) InvertRect(shown);
  if (selectedPartner != 0 && DisplayedLink(selectedLink - 1u + selectedPartner, &shown)) InvertRect(shown);
}

bool HelpTextView::VisibleForTab(size_t index) const {
  const HelpLink& link = topic->links[index];
  const int shift = HelpLinePitch * topLine;
  return RectStrictlyInside(Rect{link.x1, S16(link.y1 - shift + 1), link.x2, S16(link.y2 - shift)}, bounds);
}

int HelpTextView::FindVisibleLink(size_t from) const {
  if (topic == nullptr) return -1;
  for (size_t i = from; i < topic->links.size(); ++i) {
    if (VisibleForTab(i)) return static_cast<int>(i);
  }
  return -1;
}

void HelpTextView::SelectNextLink() {
  int found = -1;
  if (!linkSelected) {
    found = FindVisibleLink(0);
  } else {
    // The old highlight comes off while the fields still describe it. The 1-based selectedLink
    // equals the 0-based index of the next record, so 3 with partner 1 goes on at index 4.
    ToggleHighlight();
    // The search goes on after the selected link's other half.
    found = FindVisibleLink(size_t{selectedLink} + selectedPartner);
    if (found < 0) found = FindVisibleLink(0);
  }
  linkSelected = found >= 0;
  if (!linkSelected) return;
  selectedLink = static_cast<uint16_t>(found + 1);
  selectedPartner = topic->links[static_cast<size_t>(found)].partner;
  ToggleHighlight();
}

void HelpTextView::HandleKey() {
  switch (InputEvent.key) {
    case KeyTab:
      HideMouse();
      SelectNextLink();
      ShowMouse();
      ClearEvent(InputEvent);
      return;
    case KeyEnter:
      if (!linkSelected) return;
      MakeCommandEvent(CommandHelpGoTo, this, static_cast<uint16_t>(topic->links[selectedLink - 1u].target));
      InputEvent.info3 = 0;
      PutBackEvent();
      // The highlight itself stays on the screen until GoToTopic redraws the text, which it does
      // even when the topic cannot be read.
      linkSelected = false;
      return;
    case KeyHome:
      ScrollText(S16(-topLine));
      return;
    case KeyUp:
      ScrollText(-1);
      return;
    case KeyPgUp:
      ScrollText(S16(1 - VisibleLines()));
      return;
    case KeyEnd:
      ScrollText(ToTheEnd);
      return;
    case KeyDown:
      ScrollText(1);
      return;
    case KeyPgDn:
      ScrollText(S16(VisibleLines() - 1));
      return;
    default:
      return;
  }
}

void HelpTextView::HandleMouse() {
  // A mouse event of any kind ends the keyboard selection, wherever it happens.
  if (linkSelected) {
    HideMouse();
    ToggleHighlight();
    ShowMouse();
    linkSelected = false;
  }
  if (InputEvent.mouseAction == MouseLeftDown && topic != nullptr) {
    // When links overlap, the last one in the list wins.
    int hit = -1;
    Rect shown;
    for (size_t i = 0; i < topic->links.size(); ++i) {
      if (DisplayedLink(i, &shown) && MouseInside(shown)) hit = static_cast<int>(i);
    }
    if (hit >= 0) {
      MakeCommandEvent(CommandHelpGoTo, this, static_cast<uint16_t>(topic->links[static_cast<size_t>(hit)].target));
      InputEvent.info3 = 1;
      PutBackEvent();
    }
  }
  ClearEvent(InputEvent);
}

void HelpTextView::HandleEvent() {
  if (InputEvent.kind == EventKey) {
    HandleKey();
  } else if (InputEvent.kind == EventMouse) {
    HandleMouse();
  }
}

void HelpTextView::ScrollText(int16_t lines) {
  const int count = LineCount(), visible = VisibleLines();
  if (count <= visible) return;
  HideMouse();
  // This must run with the old topLine, from which DisplayedLink works out the place; otherwise
  // ScrollRect would carry inverted pixels along.
  ToggleHighlight();
  // The sum is taken beyond 16 bits so that End's large step cannot wrap.
  int top = topLine + lines;
  // With 100 lines, 23 visible and top 70, End gives 1070, cut to 77; d is then 7, short enough to
  // move the view.
  if (top > count - visible) top = count - visible;
  if (top < 0) top = 0;
  const int d = top - topLine;
  topLine = S16(top);
  if (d != 0 && (d < LongScroll && d > -LongScroll)) {
    ScrollRect(bounds, S16(-HelpLinePitch * d));
    if (d > 0) {
      FillRectColour(FaceColour, Rect{bounds.x1, S16(bounds.y2 - HelpLinePitch * d), bounds.x2, bounds.y2});
      // For d = 1 in a view from 64 to 455, only row 22 is drawn, with placed texts strictly
      // between 438 and 440.
      DrawRows(visible - d, visible - 1, bounds.y1 + HelpLinePitch * (visible - d), LowestTextRow());
    } else {
      FillRectColour(FaceColour, Rect{bounds.x1, bounds.y1, bounds.x2, S16(bounds.y1 - HelpLinePitch * d)});
      DrawRows(0, -d - 1, bounds.y1, bounds.y1 + 2 + HelpLinePitch * (-d - 1));
    }
  } else if (d != 0) {
    Draw();
  }
  // When d is 0 nothing was redrawn, and this restores the highlight taken off above.
  ToggleHighlight();
  SelectFont(DialogFont);
  FlushKeys();
  // The event reports the change after clamping, 0 included, so the thumb moves by what the text
  // really moved.
  MakeCommandEvent(CommandHelpScrolled, this, static_cast<uint16_t>(d));
  ShowMouse();
}
