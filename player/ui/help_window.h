// The help window: a topic of the help files with its links, the buttons
// "Obsah", "Použití" and "<<", a scroll bar and two strips that scroll, run
// modally by ShowHelp for the help requests of the dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/geometry.h"
#include "player/ui/help_file.h"
#include "player/ui/help_text_view.h"
#include "player/ui/scroll_bar.h"
#include "player/ui/view.h"

// The window's own commands besides CommandHelpScrolled and CommandHelpGoTo.
constexpr uint16_t CommandHelpBack = 113;      // "<<": the newest topic of the history
constexpr uint16_t CommandHelpContents = 114;  // "Obsah": topic 1
constexpr uint16_t CommandHelpUsage = 115;     // "Použití": topic 2
// Ends the window's run like CommandCancel; nothing sends it.
constexpr uint16_t CommandHelpClose = 83;

constexpr int16_t HelpUsageTopic = 2;

class HelpWindow : public Dialog {
 public:
  // The window centred on the screen (334 x 479, or as high as a screen of
  // fewer rows, which shows fewer lines), with the topic read from the help
  // files in the program directory and shown from the line (kept within the
  // topic). When the topic cannot be read a message box says why and the
  // window shows nothing: TopicShown() is false.
  HelpWindow(int16_t topicNumber, int16_t line);

  void HandleEvent() override;
  // Gives back the topic, then what the dialog holds.
  void Done(bool free) override;

  // Shows the topic from the line, drawing the text and the scroll bar.
  // The topic left becomes the newest entry of the help history, unless the
  // event is CommandHelpBack. A topic that cannot be read leaves the one
  // shown, after a message box.
  void GoToTopic(int16_t topicNumber, int16_t line);

  bool TopicShown() const { return topicShown; }
  int16_t Topic() const { return topic; }
  HelpTextView* TextView() const { return textView; }
  ScrollBar* Bar() const { return scrollBar; }
  const Rect& UpStrip() const { return upStrip; }
  const Rect& DownStrip() const { return downStrip; }

 private:
  // Reads the topic and gives it to the text view and the scroll bar;
  // false, after the message box, when it cannot be read.
  bool LoadTopic(int16_t topicNumber, int16_t line);
  // The text moved (the event is CommandHelpScrolled): the thumb follows.
  void MoveThumb();

  HelpTopic shown;
  bool topicShown = false;
  std::string indexPath, textPath;
  HelpTextView* textView = nullptr;
  ScrollBar* scrollBar = nullptr;
  int16_t topic = 0;
  Rect upStrip{}, downStrip{};  // a mouse button held there scrolls by 2 lines
};

// Runs the help window modally for the topic and returns when it is closed;
// the topic it was left at becomes the newest entry of the help history. A
// topic asked for while it is the newest entry opens at the line it was
// left at (so Alt+F1 goes back to where help was closed); others at their
// first line.
void ShowHelp(int16_t topic);

// Makes ShowHelp and the help history the help viewer of the modal runs.
void UseHelpViewer();
