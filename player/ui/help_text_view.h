// The text of a help topic in the help window: its lines, placed texts and
// link underlines, scrolled by whole lines (Up and Down by one, PgUp and PgDn
// by a view less one line); links chosen by Tab, Enter or
// the mouse become requests to go to their topic.
#pragma once

#include <cstdint>

#include "player/base/geometry.h"
#include "player/ui/help_file.h"
#include "player/ui/view.h"

// Commands of the help window's views.
constexpr uint16_t CommandHelpScrolled = 111;  // info2: the lines the text moved
constexpr uint16_t CommandHelpGoTo = 112;      // info2: the topic; info3: 1 when chosen by mouse

class HelpTextView : public View {
 public:
  explicit HelpTextView(const Rect& viewBounds);

  // The lists to show (the owner keeps them), from the top line on, with no
  // link selected. Draws nothing.
  void SetTopic(const HelpTopic* shown, int16_t firstLine);

  void Draw() override;
  // Tab selects the next visible link, Enter follows the selected one, the
  // cursor keys scroll; a left press on a link follows it.
  void HandleEvent() override;

  // Moves the text by lines (negative: back towards the start), within
  // 0 ... lines - VisibleLines(), moving what stays on the screen and
  // drawing only the rows that come in when fewer than 10 lines go. The
  // event becomes CommandHelpScrolled with the change made. A topic that
  // fits the view does not move and leaves the event alone.
  void ScrollText(int16_t lines);

  // The lines the view shows at once: as many as its height holds.
  int16_t VisibleLines() const;
  int16_t TopLine() const { return topLine; }
  bool LinkSelected() const { return linkSelected; }
  uint16_t SelectedLink() const { return selectedLink; }  // 1-based, while one is selected
  // Link index (0-based) as the text shows it now: false when it is not on
  // the screen (its top at or above the view's top, its bottom below the view).
  bool DisplayedLink(size_t index, Rect* shown) const;

 private:
  int16_t LineCount() const;
  // Placed texts and underlines are drawn when their shown y lies strictly
  // between the view's top and this row, just below the last row's top.
  int LowestTextRow() const;
  // Rows firstRow ... lastRow of the view, and the placed texts and link
  // underlines whose shown y lies strictly between above and below.
  void DrawRows(int firstRow, int lastRow, int above, int below) const;
  // XORs the selected link and its partner; a second call takes it away.
  void ToggleHighlight() const;
  // Link index (0-based) lies wholly inside the view and can take Tab.
  bool VisibleForTab(size_t index) const;
  // The first link from index on that can take Tab, or -1.
  int FindVisibleLink(size_t from) const;
  void SelectNextLink();
  void HandleKey();
  void HandleMouse();

  const HelpTopic* topic = nullptr;
  int16_t topLine = 0;
  bool linkSelected = false;
  uint16_t selectedLink = 0;
  uint16_t selectedPartner = 0;
};
