#include "player/ui/help_window.h"

#include <algorithm>
#include <utility>

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "player/base/directories.h"
#include "player/base/graphics_state.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/mouse.h"
#include "player/ui/beep.h"
#include "player/ui/button.h"
#include "player/ui/help_history.h"
#include "player/ui/message_box.h"
#include "player/ui/press_repeat.h"

namespace {

// The background of the button row.
class Panel : public View {
 public:
  explicit Panel(const Rect& panelBounds) { bounds = panelBounds; }
  void Draw() override { FillRectColour(ShadowColour, bounds); }
};

constexpr int16_t StripLines = 2;
// The window's size on a screen of 480 rows or more.
constexpr int16_t WindowWidth = 334, WindowHeight = 479;
// The text view's top, its rows following 17 pixels apart; under it the
// down strip and the window's frame take this many rows.
constexpr int16_t TextTop = 64, BelowText = 24;
// The scroll bar's reports: its arrows, page areas and thumb.
constexpr uint16_t FirstScrollBarReport = 259, LastScrollBarReport = 270;

int16_t S16(int value) { return static_cast<int16_t>(value); }

std::string ReadFailureText(uint8_t result) {
  switch (result) {
    case HelpFilesMissing:
      return _("Soubory s nápovědou nenalezeny !!");
    case HelpNoMemory:
      return _("Pro nápovědu není dost paměti !!");
    default:
      return _("Soubory s nápovědou jsou poškozeny !!");
  }
}

Button* TopicButton(uint16_t command, const Rect& r, const char* title) {
  return new Button({.command = command,
                     .alternativeCommand = 0,
                     .helpContext = 0,
                     .bounds = r,
                     .options = OptionTitle,
                     .title = Utf8ToKamenicky(title)});
}

// Presses and held buttons scroll in the strips; releases do not. A press
// scrolls once and a held button again only as its repeat comes due.
bool StripAction(uint8_t action) {
  return action == MouseLeftDown || action == MouseLeftDouble || action == MouseRightDown || action == MouseRightDouble;
}

// The window's height: on a screen of fewer rows (640 x 350) it is as high
// as the screen, so that it is never drawn beyond the screen's edges.
int16_t FittedHeight() { return std::min(WindowHeight, RectSpanY(ScreenRect)); }

// The bottom of the text view: as many whole rows as the window holds, 23
// in the full window.
int16_t TextBottom(int16_t height) {
  int rows = std::min<int>(HelpVisibleLines, (height - BelowText - TextTop) / HelpLinePitch);
  return S16(TextTop + HelpLinePitch * rows);
}

}  // namespace

HelpWindow::HelpWindow(int16_t topicNumber, int16_t line)
    : Dialog(Rect{0, 0, WindowWidth, FittedHeight()}, OptionCentred, Utf8ToKamenicky(_("Nápověda"))) {
  const int16_t height = FittedHeight(), textBottom = TextBottom(height);
  upStrip = Rect{2, 41, 332, TextTop};
  downStrip = Rect{2, S16(textBottom + 1), 332, S16(height - 1)};
  Insert(new Panel(Rect{2, 20, 332, 40}));
  scrollBar = new ScrollBar(Rect{302, 41, 332, S16(height - 2)}, OptionVerticalBar | OptionReportWhileDragging);
  Insert(scrollBar);
  Insert(TopicButton(CommandHelpContents, Rect{2, 20, 69, 40}, _("Obsah")));
  Insert(TopicButton(CommandHelpUsage, Rect{69, 20, 140, 40}, _("Použití")));
  Insert(TopicButton(CommandHelpBack, Rect{140, 20, 207, 40}, "<<"));
  // The text ends where the scroll bar begins, so that filling its rows
  // never paints over the bar when the bar is wider than the room beside it.
  textView = new HelpTextView(Rect{2, TextTop, std::min<int16_t>(315, S16(scrollBar->Bounds().x1 - 1)), textBottom});
  Insert(textView);
  MakeCurrent(textView);
  indexPath = HelpFolder() + HelpIndexFileName;
  textPath = HelpFolder() + HelpTextFileName;
  topic = topicNumber;
  topicShown = LoadTopic(topicNumber, line);
}

bool HelpWindow::LoadTopic(int16_t topicNumber, int16_t line) {
  // The new topic is read beside the one shown, which stays when it fails.
  HelpTopic read;
  uint8_t result = ReadHelpTopicFrom(indexPath, textPath, topicNumber, &read);
  if (result != HelpOk) {
    MessageBox(Utf8ToKamenicky(ReadFailureText(result)));
    return false;
  }
  shown = std::move(read);
  topic = shown.topic;
  const int lines = static_cast<int>(shown.lines.size()), visible = textView->VisibleLines();
  const int lastTop = lines > visible ? lines - visible : 0;
  // A line from the history may be beyond a topic that has changed since.
  if (line > lastTop) line = S16(lastTop);
  if (line < 0) line = 0;
  textView->SetTopic(&shown, line);
  if (lines <= visible) {
    scrollBar->SetOptions(scrollBar->Options() | OptionDisabled);
  } else {
    scrollBar->SetOptions(scrollBar->Options() & static_cast<uint16_t>(~OptionDisabled));
    scrollBar->SetParams(S16(lastTop), line, S16(visible - 1));
  }
  return true;
}

void HelpWindow::GoToTopic(int16_t topicNumber, int16_t line) {
  SetCursorShape(BusyCursor);
  // The message box of a failed read takes events, so the command is read first.
  const bool back = InputEvent.command == CommandHelpBack;
  const int16_t left = topic;
  const uint8_t leftLine = static_cast<uint8_t>(textView->TopLine());
  if (LoadTopic(topicNumber, line) && !back) AddToHelpHistory(left, leftLine);
  HideMouse();
  textView->Draw();
  scrollBar->Draw();
  SetCursorShape(ArrowCursor);
  ShowMouse();
}

void HelpWindow::MoveThumb() {
  if (InputEvent.kind != EventCommand || InputEvent.command != CommandHelpScrolled) return;
  InputEvent.command = CommandScrollBy;
  InputEvent.mouseAction = MouseLeftDown;
  scrollBar->HandleEvent();
}

void HelpWindow::HandleEvent() {
  if (InputEvent.mouseAction == MouseMiddleDown || InputEvent.mouseAction == MouseMiddleUp) return;
  const bool tab = InputEvent.kind == EventKey && (InputEvent.key == KeyTab || InputEvent.key == KeyShiftTab);
  if (!tab) Window::HandleEvent();

  Rect entry;
  GetViewportRect(entry);
  EnterOwnViewport();
  const int16_t dx = S16(Graphics.viewportX1 - entry.x1), dy = S16(Graphics.viewportY1 - entry.y1);
  InputEvent.x = S16(InputEvent.x - dx);
  InputEvent.y = S16(InputEvent.y - dy);

  if (InputEvent.kind == EventMouse && StripAction(InputEvent.mouseAction) &&
      (MouseInside(downStrip) || MouseInside(upStrip))) {
    if (PressStepDue()) {
      textView->ScrollText(MouseInside(downStrip) ? StripLines : S16(-StripLines));
      MoveThumb();
    }
    ClearEvent(InputEvent);
  } else if (InputEvent.kind == EventKey && InputEvent.key == KeyTab) {
    textView->HandleEvent();
  } else if (InputEvent.kind == EventCommand) {
    const uint16_t asked = InputEvent.command;
    if (asked == CommandHelpScrolled) {
      MoveThumb();
      ClearEvent(InputEvent);
    } else if (asked == CommandHelpGoTo) {
      const bool byMouse = InputEvent.info3 != 0;
      GoToTopic(static_cast<int16_t>(InputEvent.info2), 0);
      // The press that chose the link must not reach the new topic.
      if (byMouse) {
        do {
          GetEvent();
        } while (InputEvent.kind == EventMouse && InputEvent.mouseAction != MouseLeftUp);
      }
      InputEvent.info3 = 0;
    } else if (asked == CommandHelpBack) {
      HelpHistoryEntry newest = NewestHelpEntry();
      GoToTopic(newest.topic, newest.line);
      DropNewestHelpEntry();
    } else if (asked == CommandHelpContents) {
      GoToTopic(HelpContentsTopic, 0);
    } else if (asked == CommandHelpUsage) {
      GoToTopic(HelpUsageTopic, 0);
    } else if (asked >= FirstScrollBarReport && asked <= LastScrollBarReport) {
      textView->ScrollText(static_cast<int16_t>(InputEvent.info2));
      ClearEvent(InputEvent);
    }
  }

  InputEvent.x = S16(InputEvent.x + dx);
  InputEvent.y = S16(InputEvent.y + dy);
  SetViewportRect(entry);
}

void HelpWindow::Done(bool free) {
  shown = HelpTopic{};
  Dialog::Done(free);
}

void ShowHelp(int16_t topic) {
  Rect saved;
  GetViewportRect(saved);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  HelpHistoryEntry newest = NewestHelpEntry();
  HelpWindow* window = new HelpWindow(topic, HelpHistoryCount() > 0 && newest.topic == topic ? newest.line : 0);
  if (window->TopicShown()) {
    ClearEvent(InputEvent);
    window->Draw();
    for (;;) {
      GetCommandEvent();
      if (InputEvent.kind != EventMouse || MouseInside(window->Bounds())) {
        window->HandleEvent();
      } else {
        Beep(BeepRefusal);
        do {
          GetEvent();
        } while (InputEvent.kind == EventMouse);
        ClearEvent(InputEvent);
      }
      if (InputEvent.kind == EventCommand &&
          (InputEvent.command == CommandCancel || InputEvent.command == CommandHelpClose)) {
        break;
      }
    }
  }
  AddToHelpHistory(window->Topic(), static_cast<uint8_t>(window->TextView()->TopLine()));
  window->Done(true);
  ClearEvent(InputEvent);
  SetViewportRect(saved);
}

void UseHelpViewer() {
  SetHelpViewer(HelpViewer{.show = [](uint16_t topic) { ShowHelp(static_cast<int16_t>(topic)); },
                           .newestTopic = [] { return static_cast<uint16_t>(NewestHelpEntry().topic); }});
}
