/*
 * Implements the windows of the user interface: a window owns its child views, draws them, hands
 * them events and runs one of them modally until a command ends it. The children form a ring
 * through their next links, and drawing, values, focus and events all walk that ring. InputEvent
 * is shared by everything here: a view answers by changing it in place, and the caller looks at
 * its kind again after the call. Child bounds are relative to the window, so drawing and event
 * handling switch to the window's viewport and restore the previous one.
 */
#include "player/ui/view.h"

#include "platform/graphics/graphics.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/display/restore_store.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/mouse.h"
#include "player/ui/beep.h"
#include "player/ui/button.h"
#include "player/ui/layout.h"
#include "player/ui/view_drawing.h"

namespace {

HelpViewer helpViewer;

int16_t S16(int value) { return static_cast<int16_t>(value); }

Rect CentredOnScreen(const Rect& r) {
  // Both widths measured as spans; the divisions truncate toward zero.
  int16_t w = RectSpanX(r), h = RectSpanY(r);
  int16_t dx = S16((RectSpanX(ScreenRect) - w) / 2);
  int16_t dy = S16((RectSpanY(ScreenRect) - h) / 2);
  return Rect{dx, dy, S16(w + dx), S16(h + dy)};
}

// Keys the window hands to its current child alone.
bool KeyForCurrentChild(int16_t key) {
  switch (key) {
    case KeyBackspace:
    case KeyEnter:
    case KeyHome:
    case KeyUp:
    case KeyPgUp:
    case KeyLeft:
    case KeyRight:
    case KeyEnd:
    case KeyDown:
    case KeyPgDn:
    case KeyIns:
    case KeyDel:
      return true;
    default:
      return key >= KeySpace && key <= KeyLastTypedCharacter;
  }
}

// The event becomes a help request for topic and is put back.
void PutBackHelpRequest(uint16_t topic) {
  InputEvent.kind = EventCommand;
  InputEvent.command = CommandHelp;
  InputEvent.info2 = topic;
  PutBackEvent();
}

}  // namespace

// Tests a range of numbers, so a command numbered between CommandOk and CommandCancel would end
// the run as well.
bool EndsModalRun(uint16_t command) { return command >= CommandOk && command <= CommandCancel; }

// Leaves the key, mouse position and mouse action of the previous event in place; a sender that
// minds them resets them itself.
void MakeCommandEvent(uint16_t command, View* sender, uint16_t parameter) {
  InputEvent.kind = EventCommand;
  InputEvent.command = command;
  InputEvent.infoPointer = sender;
  InputEvent.info2 = parameter;
}

// The event's position and r must be in the same coordinates, which inside HandleEvent are the
// window's own.
bool MouseInside(const Rect& r) { return PointInRect(Point{InputEvent.x, InputEvent.y}, r); }

void SetHelpViewer(const HelpViewer& viewer) { helpViewer = viewer; }

// View: every operation but Draw does nothing by default.

void View::HandleEvent() {}

// With free set the object must come from new, and nobody may touch it afterwards.
void View::Done(bool free) {
  if (free) delete this;
}

void View::ShowFocus() {}
void View::HideFocus() {}
void View::LoadValue(const uint8_t*) {}
void View::StoreValue(uint8_t*) {}
uint16_t View::ValueSize() const { return 0; }

bool View::IsCurrent() const { return owner != nullptr && owner->CurrentChild() == this; }

// Window

Window::Window(const Rect& windowBounds) { bounds = windowBounds; }

// Saves the screen under the window during construction, so what lies beneath must be drawn by
// then. The bounds are settled first, because a centred window has to save its final place.
Window::Window(const Rect& windowBounds, uint16_t windowOptions) {
  bounds = (windowOptions & OptionCentred) != 0 ? CentredOnScreen(windowBounds) : windowBounds;
  options = windowOptions;
  kindFlags |= KindReceivesBroadcasts;
  SaveArea(bounds, RestoreStore);
  savedScreen = true;
  backgroundColour = FaceColour;
}

Window::~Window() { DisposeChildren(); }

// The ring is opened so that the loop ends after the last child, and the window's pointers are
// cleared before the first child goes. The next link is read ahead because Done(true) frees the
// child. A second call, from the destructor after Done, finds an empty window.
void Window::DisposeChildren() {
  if (lastChild == nullptr) return;
  lastChild->next = nullptr;  // break the ring
  View* child = firstChild;
  firstChild = lastChild = currentChild = nullptr;
  while (child != nullptr) {
    View* following = child->next;
    child->Done(true);
    child = following;
  }
}

// savedScreen is reset so that the area is restored once. View::Done may delete the window, so it
// comes last.
void Window::Done(bool free) {
  if (savedScreen) {
    HideMouse();
    RestoreArea(true, RestoreStore);
    ShowMouse();
    savedScreen = false;
  }
  DisposeChildren();
  View::Done(free);
}

// New children go to the front, while lastChild stays the first one inserted: after A, B and C the
// links run C, B, A and back to C. The first child is linked to itself, so a filled ring has no
// nullptr in it. The window owns the child from here on and disposes of it with Done(true).
void Window::Insert(View* child) {
  child->next = firstChild;
  firstChild = child;
  if (lastChild == nullptr) lastChild = child;
  lastChild->next = firstChild;
  child->owner = this;
}

// Walks round until it meets view again, so view must be in a ring; a lone child is its own
// predecessor.
View* Window::PrevChild(View* view) const {
  View* step = view;
  while (step->next != view) step = step->next;
  return step;
}

bool Window::Contains(const View* view) const {
  if (firstChild == nullptr) return false;
  const View* step = firstChild;
  do {
    if (step == view) return true;
    step = step->next;
  } while (step != firstChild);
  return false;
}

void Window::EnterOwnViewport() const { SetInnerViewport(bounds); }

void Window::DrawChildren() {
  HideMouse();
  Rect saved;
  GetViewportRect(saved);
  EnterOwnViewport();
  if (lastChild != nullptr) {
    // Starting from lastChild and going backwards gives the order of insertion, so a later child
    // is drawn over an earlier one.
    View* child = lastChild;
    do {
      child->Draw();
      child = PrevChild(child);
    } while (child != lastChild);
  }
  SetViewportRect(saved);
  ShowMouse();
}

// The buffer is laid out in link order, the child inserted last coming first, and each takes
// ValueSize bytes. StoreValue walks the same way, so both agree on the layout.
void Window::LoadValue(const uint8_t* buffer) {
  if (firstChild == nullptr) return;
  View* child = firstChild;
  do {
    child->LoadValue(buffer);
    buffer += child->ValueSize();
    child = child->next;
  } while (child != firstChild);
}

void Window::StoreValue(uint8_t* buffer) {
  if (firstChild == nullptr) return;
  View* child = firstChild;
  do {
    child->StoreValue(buffer);
    buffer += child->ValueSize();
    child = child->next;
  } while (child != firstChild);
}

void Window::Draw() {
  HideMouse();
  Rect r = bounds;
  SetDrawColour(FaceColour);
  FrameRect(r);
  GrowRect(-1, -1, r);
  SetDrawColour(FrameColour);
  FrameRect(r);
  GrowRect(-1, -1, r);
  Bevel(r, 1, 1, LightColour, ShadowColour);
  GrowRect(-1, -1, r);
  FillRectColour(backgroundColour, r);
  SetDrawColour(FrameColour);
  DrawChildren();
  ShowMouse();
}

void Window::ChangeCurrent(View* child) {
  if (currentChild != nullptr) currentChild->HideFocus();
  currentChild = child;
  if (currentChild != nullptr) currentChild->ShowFocus();
}

void Window::StepFocus(bool forward) {
  if (currentChild == nullptr) return;
  currentChild->HideFocus();
  // Forward is the order of insertion, against the ring's links. A disabled
  // control (a greyed number field) is passed over: it could show no focus
  // and take no key.
  View* step = currentChild;
  // Moves at least one step and stops at the current child if no other qualifies, so the focus
  // then stays where it was.
  do {
    step = forward ? PrevChild(step) : step->next;
  } while ((!step->HasOption(OptionSelectable) || step->HasOption(OptionDisabled)) && step != currentChild);
  currentChild = step;
  currentChild->ShowFocus();
}

void Window::HandleKey() {
  switch (InputEvent.key) {
    case KeyF1:
      // The topic of the current control, or the window's own where the
      // control has none.
      PutBackHelpRequest(currentChild != nullptr && currentChild->HelpContext() != 0 ? currentChild->HelpContext()
                                                                                    : helpContext);
      return;
    case KeyAltF1:
      PutBackHelpRequest(helpViewer.newestTopic != nullptr ? helpViewer.newestTopic() : HelpContentsTopic);
      return;
    case KeyShiftF1:
      PutBackHelpRequest(HelpContentsTopic);
      return;
    case KeyEsc:
      // The key is turned into a command in place, and ExecuteModal finds it in InputEvent when
      // the window's HandleEvent returns.
      InputEvent.kind = EventCommand;
      InputEvent.command = CommandCancel;
      return;
    case KeyTab:
      StepFocus(true);
      return;
    case KeyShiftTab:
      StepFocus(false);
      return;
    default:
      break;
  }
  if (KeyForCurrentChild(InputEvent.key)) {
    if (currentChild != nullptr) currentChild->HandleEvent();
    return;
  }
  if (InputEvent.alt == 0 || firstChild == nullptr) return;
  // Every child may test its Alt+letter hot key.
  View* child = firstChild;
  // currentChild is read again after the child's turn, so if a hot key changed it, the focus
  // appears on the new control.
  do {
    if (currentChild != nullptr) currentChild->HideFocus();
    child->HandleEvent();
    if (currentChild != nullptr) currentChild->ShowFocus();
    child = child->next;
  } while (child != firstChild);
}

void Window::HandleEvent() {
  Rect entry;
  GetViewportRect(entry);
  EnterOwnViewport();
  // The shift between the viewport on entry and the window's own. With an entry edge of 0 and a
  // window viewport starting at 97, a mouse x of 100 becomes 3 for the children; it is added back
  // before returning, so that nested windows can each apply their own shift.
  int16_t dx = S16(Graphics.viewportX1 - entry.x1), dy = S16(Graphics.viewportY1 - entry.y1);
  InputEvent.x = S16(InputEvent.x - dx);
  InputEvent.y = S16(InputEvent.y - dy);

  if (firstChild != nullptr) {
    View* child = firstChild;
    do {
      // These children see the event first, whatever its kind, and the switch below works on what
      // they leave of it.
      if (child->HasOption(OptionPreProcess)) child->HandleEvent();
      child = child->next;
    } while (child != firstChild);
  }

  switch (InputEvent.kind) {
    case EventMouse: {
      bool hit = false;
      View* child = firstChild;
      if (child != nullptr) {
        // The focus moves to a selectable child before it handles the click. The walk ends once a
        // child has turned the mouse event into something else, such as a command.
        do {
          if (MouseInside(child->bounds)) {
            hit = true;
            if (child->HasOption(OptionSelectable) && child != currentChild) ChangeCurrent(child);
            child->HandleEvent();
          }
          child = child->next;
        } while (child != firstChild && InputEvent.kind == EventMouse);
      }
      if (!hit && InputEvent.mouseAction == MouseMiddleDown) {
        InputEvent.kind = EventCommand;
        InputEvent.command = CommandHelp;
        InputEvent.info2 = helpContext;
      }
      break;
    }
    case EventBroadcast:
      if (InputEvent.command == BroadcastMakeCurrent) {
        ChangeCurrent(static_cast<View*>(InputEvent.infoPointer));
      } else if (firstChild != nullptr) {
        View* child = firstChild;
        do {
          if ((child->kindFlags & KindReceivesBroadcasts) != 0) child->HandleEvent();
          child = child->next;
        } while (child != firstChild && InputEvent.kind != EventCommand);
      }
      break;
    case EventCommand:
      if (InputEvent.command == CommandToBroadcast) {
        // Sent round again as a broadcast, so that it reaches children with KindReceivesBroadcasts
        // through the case above.
        InputEvent.kind = EventBroadcast;
        PutBackEvent();
      }
      break;
    case EventKey:
      HandleKey();
      break;
    default:
      break;
  }

  bool dragged = false;
  // Tested while the position is still relative to the window, as dragBar is. Drag works on the
  // whole screen and therefore gets the position with the viewport's origin added.
  if (InputEvent.mouseAction == MouseLeftDown && HasOption(OptionMovable) && MouseInside(dragBar)) {
    Drag(S16(InputEvent.x + Graphics.viewportX1), S16(InputEvent.y + Graphics.viewportY1),
         RectSpanX(entry), RectSpanY(entry), Point{entry.x1, entry.y1});
    dragged = true;
  }

  InputEvent.x = S16(InputEvent.x + dx);
  InputEvent.y = S16(InputEvent.y + dy);
  SetViewportRect(entry);
  // The window is drawn at its new place with the entry viewport back, because bounds is relative
  // to that one.
  if (dragged) {
    HideMouse();
    Draw();
    ShowMouse();
  }
}

void Window::Drag(int16_t grabX, int16_t grabY, int16_t areaWidth, int16_t areaHeight, Point origin) {
  Rect inWindow;
  GetViewportRect(inWindow);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  // The outline on the screen: the bounds moved by the owner's origin.
  Rect outline = bounds;
  MoveRect(origin.x, origin.y, outline);
  SetDrawMode(XorPut);
  SetDrawColour(LightColour);
  SetLinePattern(true, 0xCCCC);
  FrameRect(outline);  // in XOR: drawn again, it goes
  // Limits the pointer so that the outline stays inside the owner's area. With origin 0, a left
  // edge at 95 and a grab at 105, the pointer may go left to x 10, where the outline's edge
  // reaches 0.
  LimitMouse(Rect{S16(origin.x + grabX - outline.x1), S16(origin.y + grabY - outline.y1),
                  S16(origin.x + areaWidth - (outline.x2 - grabX)),
                  S16(origin.y + areaHeight - (outline.y2 - grabY))});
  Point last{grabX, grabY};
  while (InputEvent.mouseAction == MouseLeftDown) {
    GetEvent();
    if (InputEvent.kind != EventMouse || (InputEvent.x == last.x && InputEvent.y == last.y)) continue;
    // Erases the outline at its old place, which must happen before it moves, since XOR needs the
    // same pixels again.
    FrameRect(outline);
    int16_t mx = S16(InputEvent.x - last.x), my = S16(InputEvent.y - last.y);
    MoveRect(mx, my, outline);
    MoveRect(mx, my, bounds);
    last = Point{InputEvent.x, InputEvent.y};
    FrameRect(outline);
  }
  UnlimitMouse();
  FrameRect(outline);
  SetLinePattern(false, 0xFFFF);
  if (savedScreen) {
    // Restoring takes the window off the screen before the new place is saved; in the other order,
    // parts of the window would be saved as background where the two places overlap.
    RestoreArea(true, RestoreStore);
    SaveArea(outline, RestoreStore);
  }
  SetDrawMode(CopyPut);
  SetViewportRect(inWindow);
  // The position of the release, relative to the window's old viewport.
  InputEvent.x = S16(last.x - inWindow.x1);
  InputEvent.y = S16(last.y - inWindow.y1);
}

// Draws the view and returns the command that ended it, without freeing it: the caller still reads
// its values and calls Done. The event that led here is cleared first, so that it does not act on
// the new view.
uint16_t Window::ExecuteModal(View* view) {
  ClearEvent(InputEvent);
  view->Draw();
  for (;;) {
    GetEvent();
    if (InputEvent.kind != EventMouse || MouseInside(view->bounds) || view->HasOption(OptionPreProcess)) {
      view->HandleEvent();
    } else {
      // A click outside beeps once. Further mouse events are swallowed until one of another kind
      // arrives, and that one is dropped too.
      Beep(BeepRefusal);
      do {
        GetEvent();
      } while (InputEvent.kind == EventMouse);
      ClearEvent(InputEvent);
    }
    // GetEvent keeps the command field of earlier events, so only a command
    // event asks for help, and once help has been shown it is consumed.
    if (InputEvent.kind == EventCommand && InputEvent.command == CommandHelp) {
      if (helpViewer.show != nullptr) helpViewer.show(InputEvent.info2);
      ClearEvent(InputEvent);
    }
    if (InputEvent.kind == EventCommand && EndsModalRun(InputEvent.command)) return InputEvent.command;
  }
}

// Dialog

Dialog::Dialog(const Rect& dialogBounds, uint16_t dialogOptions, const std::string& dialogTitle)
    : Window(dialogBounds, dialogOptions), title(dialogTitle) {
  options |= OptionMovable;
  // Starts one pixel to the right of the close box, which ends at ArrowWidth + 3, so pressing the
  // box does not begin a drag.
  dragBar = Rect{S16(ArrowWidth + 4), 2, S16(bounds.x2 - bounds.x1 - 2), S16(ArrowHeight + BevelWidth + 1)};
  Insert(new Button({.command = CommandCancel,
                     .alternativeCommand = 0,
                     .helpContext = HelpCloseBox,
                     .bounds = Rect{1, 1, S16(ArrowWidth + 3), S16(ArrowHeight + BevelWidth + 1)},
                     .options = OptionTitle,
                     .title = CloseBoxTitle}));
}

void Dialog::Draw() {
  // Comes first because it fills the background, which would otherwise cover the title bar.
  Window::Draw();
  Rect saved;
  GetViewportRect(saved);
  EnterOwnViewport();
  HideMouse();
  FillRectColour(ShadowColour, dragBar);
  SetDrawColour(LightColour);
  int16_t cx, cy;
  RectCentre(cx, cy, dragBar);
  SetTextAlign(CenterText, CenterText);
  DrawText(title, cx, cy);
  SetDrawColour(FrameColour);
  DrawLine(S16(dragBar.x1 - 1), dragBar.y2, dragBar.x2, dragBar.y2);
  SetViewportRect(saved);
  ShowMouse();
}

void Dialog::Done(bool free) {
  // The title is released before Window::Done, which may delete the dialog and its members.
  title.clear();
  title.shrink_to_fit();
  Window::Done(free);
}
