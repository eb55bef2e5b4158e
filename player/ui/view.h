// The toolkit's view model: views with bounds, options and a table of virtual
// operations; windows that own a ring of child views and dispatch events to
// them, run views modally and save the screen under themselves; dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/geometry.h"
#include "player/input/input_event.h"

// Option bits of a view.
constexpr uint16_t OptionMovable = 0x0001;            // the window can be dragged by its drag bar
constexpr uint16_t OptionCentred = 0x0002;            // the window is centred on the screen when made
constexpr uint16_t OptionSelectable = 0x0004;         // can become its owner's current view
constexpr uint16_t OptionPreProcess = 0x0008;         // gets every event before the normal dispatch
constexpr uint16_t OptionVerticalBar = 0x0010;        // scroll bar along y
constexpr uint16_t OptionHorizontalBar = 0x0020;      // scroll bar along x
constexpr uint16_t OptionReportWhileDragging = 0x0040;  // scroll bar reports every step of a drag
constexpr uint16_t OptionDisabled = 0x0080;           // drawn greyed or blank, ignores events
constexpr uint16_t OptionIcon = 0x0100;               // button draws its icon
constexpr uint16_t OptionTitle = 0x0200;              // button draws its title
constexpr uint16_t OptionStaysPressed = 0x0800;       // button stays pressed after a mouse click
constexpr uint16_t OptionNoFocusMark = 0x1000;        // button draws no focus mark
constexpr uint16_t OptionFireOnPress = 0x2000;        // button fires on the press, without animation
constexpr uint16_t OptionShadowWhilePressed = 0x4000;  // pressed button's face in the shadow colour

// Kind flags of a view: the only bit examined.
constexpr uint8_t KindReceivesBroadcasts = 0x40;

// Commands of the toolkit, travelling in the event's command field.
constexpr uint16_t CommandToBroadcast = 2;  // a window turns it into a broadcast
constexpr uint16_t CommandOk = 16;          // 16 to 19 end a modal run
constexpr uint16_t CommandEndSecond = 17;
constexpr uint16_t CommandEndThird = 18;
constexpr uint16_t CommandCancel = 19;      // Esc, the close box, "Zpět"
constexpr uint16_t CommandChangePicture = 65, CommandDeleteSlide = 66, CommandInsertPicture = 384;
constexpr uint16_t CommandReleaseOnly = 101;  // the button only releases itself
// Commands a button also stores in the event's info word when it fires them.
constexpr uint16_t FirstRememberedCommand = 121, LastRememberedCommand = 159;
// A button whose own command lies here stays pressed after firing.
constexpr uint16_t FirstLatchingCommand = 120, LastLatchingCommand = 160;
constexpr uint16_t CommandNumberField = 192;
constexpr uint16_t CommandHelp = 218;          // info2: the help topic
constexpr uint16_t CommandScrollBy = 258;      // info2: the signed change
constexpr uint16_t CommandScrollUp = 260, CommandScrollDown = 261;
constexpr uint16_t CommandPageDown = 262, CommandPageUp = 263;
constexpr uint16_t CommandThumb = 264;
constexpr uint16_t CommandScrollLeft = 265, CommandPageLeft = 266, CommandScrollRight = 267,
                   CommandPageRight = 268;
constexpr uint16_t BroadcastReleaseButton = 271;  // a button with OptionStaysPressed rings and releases
constexpr uint16_t CommandRadioChoice = 284;
constexpr uint16_t BroadcastMakeCurrent = 290;   // infoPointer: the view to make current
constexpr uint16_t CommandTimeField = 382, CommandTimeRadio = 383;

bool EndsModalRun(uint16_t command);

// Help contexts the toolkit's own views carry.
constexpr uint16_t HelpMessageOk = 16, HelpCloseBox = 37, HelpOkButton = 38, HelpBackButton = 39,
                   HelpTimeRadio = 82;
// The topics of the effect menus and of the time dialog, for F1 on a control
// that has no topic of its own.
constexpr uint16_t HelpEffectMenu = 7, HelpTimeDialog = 40;
// The help topic of Shift+F1: the help's contents.
constexpr uint16_t HelpContentsTopic = 1;

// The toolkit's use of the event record's extra words:
//   info         the remembered command: the last command 121 to 159 that a
//                button fired; ClearEvent keeps it, so it outlives the event.
//   info2        the parameter of a command or broadcast: the help topic of
//                CommandHelp, the signed change of the scroll commands, the
//                item chosen by a radio button.
//   info3        a second parameter: 1 or 15 when the command came from a
//                mouse click.
//   infoPointer  the View a command or broadcast comes from (for
//                BroadcastMakeCurrent the view to make current).
class View;
// The event becomes a command event from sender with parameter in info2.
void MakeCommandEvent(uint16_t command, View* sender, uint16_t parameter);
// The event's mouse position lies in r (borders included).
bool MouseInside(const Rect& r);

class Window;

// Ownership: a view made with new and inserted into a window belongs to the
// window, which destroys it with Done(true) when it is done itself. A view
// that is a member of another (the scroll bar's buttons) or lives on the
// stack is never inserted and never done with the free flag.
class View {
 public:
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The virtual operations, in the order of the toolkit's tables.
  virtual void Draw() = 0;
  virtual void HandleEvent();
  // Gives back what the view holds; with free set the view deletes itself,
  // so a caller must not touch it afterwards.
  virtual void Done(bool free);
  virtual void ShowFocus();
  virtual void HideFocus();
  // Take the value from / put it into the caller's buffer, ValueSize bytes.
  virtual void LoadValue(const uint8_t* buffer);
  virtual void StoreValue(uint8_t* buffer);
  virtual uint16_t ValueSize() const;

  virtual ~View() = default;

  const Rect& Bounds() const { return bounds; }
  void SetBounds(const Rect& r) { bounds = r; }
  uint16_t HelpContext() const { return helpContext; }
  uint16_t Command() const { return command; }
  Window* Owner() const { return owner; }
  View* Next() const { return next; }
  uint16_t Options() const { return options; }
  bool HasOption(uint16_t bit) const { return (options & bit) != 0; }
  void SetOptions(uint16_t newOptions) { options = newOptions; }
  uint8_t KindFlags() const { return kindFlags; }
  // The view is its owner's current child.
  bool IsCurrent() const;

 protected:
  // Clears next, options and kind flags; the derived constructors set the rest.
  View() = default;

  Rect bounds{};             // in the owner's coordinates
  uint16_t helpContext = 0;  // topic of a help request made over the view
  uint16_t command = 0;      // what the view reports
  uint8_t kindFlags = 0;     // KindReceivesBroadcasts
  uint16_t options = 0;      // Option bits

 private:
  friend class Window;  // links the ring
  Window* owner = nullptr;
  View* next = nullptr;  // next sibling in the owner's child ring
};

class Window : public View {
 public:
  // Bounds only: nothing is saved, the background colour is 0.
  explicit Window(const Rect& windowBounds);
  // Centres the bounds with OptionCentred, saves the screen under them and
  // fills with the face colour; receives broadcasts.
  Window(const Rect& windowBounds, uint16_t windowOptions);
  // Destroys the children a window that was never done still holds.
  ~Window() override;

  void Draw() override;
  void HandleEvent() override;
  // Puts back the screen the window saved, then destroys every child.
  void Done(bool free) override;
  void LoadValue(const uint8_t* buffer) override;
  void StoreValue(uint8_t* buffer) override;

  // Further virtual operations of windows, in table order.
  virtual bool Contains(const View* view) const;
  // Draws the view and hands it events until a command of EndsModalRun;
  // returns that command. Neither stores values nor destroys the view.
  virtual uint16_t ExecuteModal(View* view);
  // The element of the ring whose next is view.
  virtual View* PrevChild(View* view) const;

  // Makes child the newest child; the window owns it from now on. Draws nothing.
  void Insert(View* child);
  // Draws every child, the earliest inserted first, inside the window's viewport.
  void DrawChildren();
  View* FirstChild() const { return firstChild; }  // newest
  View* LastChild() const { return lastChild; }    // earliest
  View* CurrentChild() const { return currentChild; }
  // Makes child the current child without drawing focus marks.
  void MakeCurrent(View* child) { currentChild = child; }
  uint8_t BackgroundColour() const { return backgroundColour; }
  const Rect& DragBar() const { return dragBar; }

 protected:
  // The window's viewport: its bounds moved by the current viewport's origin.
  void EnterOwnViewport() const;
  void DisposeChildren();

  uint8_t backgroundColour = 0;
  Rect dragBar{};  // in window coordinates

 private:
  void ChangeCurrent(View* child);
  void StepFocus(bool forward);
  void HandleKey();
  // Follows a left press on the drag bar at (grabX, grabY), in screen
  // coordinates, until its release; the window stays inside the owner's area
  // of areaWidth x areaHeight at origin on the screen.
  void Drag(int16_t grabX, int16_t grabY, int16_t areaWidth, int16_t areaHeight, Point origin);

  View* firstChild = nullptr;
  View* lastChild = nullptr;  // its next is firstChild
  View* currentChild = nullptr;
  bool savedScreen = false;  // the screen under the window is on the restore store
};

class Dialog : public Window {
 public:
  // A movable window with a title bar and a close box (command CommandCancel).
  Dialog(const Rect& dialogBounds, uint16_t dialogOptions, const std::string& dialogTitle);

  void Draw() override;
  void Done(bool free) override;

  const std::string& Title() const { return title; }

 private:
  std::string title;
};

// Help requests: a modal run hands CommandHelp to the help viewer, and Alt+F1
// asks it for the newest topic of its history. A program without a help
// viewer leaves these empty; its requests are then dropped and Alt+F1 asks
// for the contents.
struct HelpViewer {
  void (*show)(uint16_t topic) = nullptr;
  uint16_t (*newestTopic)() = nullptr;
};
void SetHelpViewer(const HelpViewer& viewer);
