/*
 * Draws a caption that stands for another view and passes the focus on to it. HandleEvent accepts
 * a left press inside the bounds or the Alt code of the text's hot letter, and both paths end in
 * PutBackMakeCurrent, which rewrites the global event record as a broadcast carrying the link and
 * queues it again.
 */
#include "player/ui/label.h"

#include "platform/dos/dos_clock.h"
#include "platform/graphics/graphics.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/ui/hot_keys.h"
#include "player/ui/view_drawing.h"

Label::Label(const Rect& labelBounds, const std::string& labelText, View* labelLink)
    : StaticText(Point{labelBounds.x1, labelBounds.y1}, labelText), link(labelLink) {
  bounds = labelBounds;
  bounds.x2 = static_cast<int16_t>(bounds.x1 + TextWidth(labelText));
}

void Label::Draw() {
  // A label without a link is drawn as enabled, although HandleEvent ignores events for it.
  bool enabled = link == nullptr || !link->HasOption(OptionDisabled);
  HotText(Text(), nullptr, bounds, enabled, false);
}

void Label::PutBackMakeCurrent() {
  InputEvent.kind = EventBroadcast;
  InputEvent.command = BroadcastMakeCurrent;
  InputEvent.infoPointer = link;
  PutBackEvent();
}

void Label::HandleEvent() {
  if (link == nullptr || !link->HasOption(OptionSelectable) || link->HasOption(OptionDisabled)) return;
  if (InputEvent.kind == EventMouse && InputEvent.mouseAction == MouseLeftDown && MouseInside(bounds)) {
    // The bounds flash in a dotted outline, drawn and taken away in XOR.
    SetDrawColour(LightColour);
    SetDrawMode(XorPut);
    SetLinePattern(true, 0xCCCC);
    HideMouse();
    // The second identical FrameRect in XOR restores the pixels, so nothing under the outline has
    // to be saved.
    FrameRect(bounds);
    PauseMs(100);
    FrameRect(bounds);
    ShowMouse();
    SetLinePattern(false, 0xFFFF);
    SetDrawMode(CopyPut);
    PutBackMakeCurrent();
  } else if (InputEvent.kind == EventKey && HotKeyCode(Text()) != -1 && InputEvent.key == HotKeyCode(Text())) {
    PutBackMakeCurrent();
  }
}
