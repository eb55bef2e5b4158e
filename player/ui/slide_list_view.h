// The slide list view: the window that holds the presentation's slide list
// with its counters and scroll bar, and shows and edits it as a table.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/slide_list.h"
#include "player/ui/scroll_bar.h"
#include "player/ui/view.h"

// The table's columns: the current column is one of the five editable ones.
constexpr int16_t PictureColumn = 1, MarkColumn = 2, DrawEffectColumn = 3, TimeColumn = 4, EraseEffectColumn = 5;
// Rows of the table.
constexpr int16_t TableRows = 20;

// Horizontal extent of a column's cells and where its title and its texts
// start, in screen coordinates.
struct TableColumn {
  int16_t x1, x2;
  int16_t titleX;
  int16_t textX;
};
extern const TableColumn NumberColumnSpan;
// Columns 1 to 5 at 1 to 5; entry 0 is the number column.
extern const TableColumn ColumnSpans[6];
// The cells of row r (1 to 20) span these rows of the screen; the texts start at RowTextY.
constexpr int16_t CellTop(int16_t row) { return static_cast<int16_t>(20 * row + 29); }
constexpr int16_t CellBottom(int16_t row) { return static_cast<int16_t>(20 * row + 49); }
constexpr int16_t RowTextY(int16_t row) { return static_cast<int16_t>(20 * row + 32); }
constexpr int16_t TitleY = 28;

// The table is drawn in screen coordinates: Draw, HandleEvent and the row
// routines expect the whole screen as the viewport (the table's cells lie at
// fixed places; ListLeft 78 lines the view's column outlines up with them).
class SlideListView : public Window {
 public:
  // Bounds (ListLeft + 2, 21, largest x, largest y - 21), a vertical scroll
  // bar as the current child, and a list holding only the blank node.
  SlideListView();

  // The frame, the title bar, the column outlines and titles, the rows, the
  // scroll bar and the highlighted current cell.
  void Draw() override;
  // Keys: Enter edits the current cell (digits typed into the time cell
  // and then Enter set the time at once); Up, Down, PgUp, PgDn move the
  // current slide, Left and Right the column; Ins and Del put back
  // CommandInsertPicture and CommandDeleteSlide. A click makes a cell
  // current, a double click on the current cell edits it. The scroll bar's
  // reports move the current slide. Every key and mouse event is cleared.
  void HandleEvent() override;
  // Draws the rows from the top index on, at most PageRows.
  virtual void DrawRows();

  // Rows of the table that fit inside the view: 20 on the 640 x 480
  // screen, 13 on 640 x 350. The table shows the smaller of this and the
  // visible rows, and pages by it.
  int16_t PageRows() const;
  int16_t ShownRows() const;

  // The node at a position counted from 1, or nullptr outside the list.
  SlideNode* NodeAt(int16_t position) const;

  // Takes the slide list as it now stands (after ClearSlideList or
  // LoadPresentation): the count from the list, the first slide current and
  // at the top, at most 20 visible rows, the scroll bar over the slides.
  // The bar's value is always the current index - 1 of maximum count - 1,
  // also for the blank slide alone after construction or clearing (0 of 0,
  // not 1 of 1): so the thumb of a one-row list stands at the top, as after
  // loading an empty presentation, and a click on an arrow there moves
  // neither the thumb nor the current slide.
  void ShowList();

  // Row r showing the slide at position n: its number, picture name, mark,
  // effect names and time, frame colour, left and top aligned.
  void DrawRow(int16_t row, int16_t position, const SlideNode* node);
  // Fills the six cells of row r with the light colour.
  void ClearRow(int16_t row);
  // Switches the highlight of a cell (and, with withNumber, of the number
  // cell of its row) on or off by recolouring it.
  void HighlightCell(int16_t row, int16_t column, bool on, bool withNumber);
  // Moves the current slide by d rows, scrolling the table where it must,
  // and tells the scroll bar.
  void MoveCurrent(int16_t d);
  // Edits the current slide's cell of a column: puts back a picture
  // command, toggles the mark, or runs the effect menu or the time dialog.
  void ActivateCell(int16_t column);

  int16_t currentColumn = 1;  // PictureColumn ... EraseEffectColumn
  int16_t currentIndex = 1;
  int16_t topIndex = 1;
  int16_t count = 1;        // nodes including the blank last node
  int16_t visibleRows = 1;  // count, at most 20 (the player's counter; see ShownRows)
  SlideNode* currentNode = nullptr;
  ScrollBar* scrollBar = nullptr;
  Rect rowsArea{};  // the part of the screen that scrolls with the rows

 private:
  int16_t CurrentRow() const { return static_cast<int16_t>(currentIndex - topIndex + 1); }
  void SwitchCurrentCell(bool on, bool withNumber);
  // ScrollRect of the rows area by n pixels, down to the last row at most.
  void ScrollRows(int16_t n) const;
  // Clears and draws rows first ... last with positions from the top index.
  void RedrawRows(int16_t first, int16_t last);
  // Hands the scroll bar CommandScrollBy with change d in its own viewport.
  void TellScrollBar(int16_t d);
  void HandleMouse();
  void HandleKey();
  void FollowScrollBar();
  // The current cell's column after an edit: filled with the shadow colour
  // and the text drawn in the light colour.
  void ShowEditedCell(int16_t column, const std::string& text);
  // A time typed straight into the time cell: digits (at most 3) gather and
  // show in the cell, Backspace takes the last back, Enter makes them the
  // slide's time (1 ... 250, as the time dialog limits it); any other key or
  // a click drops them and the cell shows the slide's time again.
  bool TypeTime();
  void DropTypedTime();

  std::string typedTime;  // the digits typed into the time cell, not yet taken
};

// The one slide list view, created at start-up; nullptr before and after.
extern SlideListView* TheSlideListView;
// Makes TheSlideListView (a new one in place of one still there).
void CreateSlideListView();
// Destroys TheSlideListView with its scroll bar; nullptr afterwards.
void DisposeSlideListView();
