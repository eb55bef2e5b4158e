/*
 * Draws the presentation's slides as a table, one row per slide, moves a highlighted cell through
 * it and edits the slide under that cell. Keys go straight to HandleKey; other events pass through
 * Window::HandleEvent first, so that the scroll bar can take them, and what is then a mouse event
 * or a scroll command is handled here. currentIndex, topIndex and currentNode form one state: the
 * screen row is derived from the two indices, and the node is looked up again after currentIndex
 * changes. Moves switch the highlight off before they touch the indices and on again afterwards.
 */
#include "player/ui/slide_list_view.h"

#include <cstring>
#include <string>

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/recolour.h"
#include "player/display/rect.h"
#include "player/display/scroll_rect.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/mouse.h"
#include "player/ui/beep.h"
#include "player/ui/effect_menu.h"
#include "player/ui/effect_names.h"
#include "player/ui/layout.h"
#include "player/ui/time_dialog.h"
#include "player/ui/view_drawing.h"

const TableColumn NumberColumnSpan{83, 118, 90, 89};
// The fields are left edge, right edge, title start and text start: picture cells run from x 120
// to 263, with the title at 162 and the texts at 127. The outlines in Draw have numbers of their
// own and must be changed along with these.
const TableColumn ColumnSpans[6] = {
    NumberColumnSpan,     {120, 263, 162, 127}, {265, 298, 272, 278},
    {300, 419, 327, 310}, {421, 498, 448, 428}, {500, 619, 530, 510},
};

SlideListView* TheSlideListView = nullptr;

void CreateSlideListView() {
  DisposeSlideListView();
  TheSlideListView = new SlideListView();
}

// Done(true) deletes the view, so the pointer is cleared right after it; a second call finds
// nullptr and does nothing.
void DisposeSlideListView() {
  if (TheSlideListView != nullptr) TheSlideListView->Done(true);
  TheSlideListView = nullptr;
}

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// The titles of the number column and of columns 1 to 5.
const char* const ColumnTitles[6] = {N_("č."), N_("obrázek"), N_("zn."), N_("vykreslení"), N_("čas"), N_("smazání")};

Rect ViewBounds() { return Rect{S16(ListLeft + 2), 21, Graphics.largestX, S16(Graphics.largestY - 21)}; }

Rect CellRect(int16_t row, int16_t column) {
  return Rect{ColumnSpans[column].x1, CellTop(row), ColumnSpans[column].x2, CellBottom(row)};
}

// The position as three characters, padded on the left with the blank as
// wide as a digit.
std::string PositionText(int16_t position) {
  std::string digits = std::to_string(position);
  // The size is tested first because 3 - digits.size() is unsigned and would wrap for longer
  // numbers: 7 gets two blanks, 1000 stays as it is.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), static_cast<char>(GlyphDigitBlank));
  return digits;
}

// The texts of a slide's cells in columns 1 to 5.
std::string CellText(const SlideRecord& record, int16_t column) {
  switch (column) {
    case PictureColumn:
      return SlideName(record);
    case MarkColumn:
      return record.marked != 0 ? "*" : "";
    case DrawEffectColumn:
      return EffectName(record.drawEffect, DrawKind);
    case TimeColumn:
      return TimeText(record.time);
    default:
      return EffectName(record.eraseEffect, EraseKind);
  }
}

// The column whose cells span mouse x, or 0 (the number column and the gaps).
int16_t ColumnAt(int16_t x) {
  for (int16_t column = PictureColumn; column <= EraseEffectColumn; ++column) {
    // Both edges count as inside: x 263 is column 1, 265 is column 2, and 264 between them gives
    // 0.
    if (x >= ColumnSpans[column].x1 && x <= ColumnSpans[column].x2) return column;
  }
  return 0;
}

}  // namespace

// The rows area ends 5 pixels below the last row's cells on the 640 x 480
// screen: scrolling stops at the last row, so that nothing of a row moved
// down lands in the strip under the table.
void SlideListView::ScrollRows(int16_t n) const {
  Rect r = rowsArea;
  if (r.y2 > CellBottom(PageRows())) r.y2 = CellBottom(PageRows());
  ScrollRect(r, n);
}

// The cells of the last row end above the inner outline at y2 - 3.
int16_t SlideListView::PageRows() const {
  // CellBottom(0) is the top of row 1, so this counts the whole 20-pixel rows from there to the
  // outline: with y2 = 458, 406 / 20 gives 20; with y2 = 328, 276 / 20 gives 13.
  int rows = (bounds.y2 - 3 - CellBottom(0)) / 20;
  if (rows > TableRows) rows = TableRows;
  return S16(rows < 1 ? 1 : rows);
}

int16_t SlideListView::ShownRows() const { return visibleRows < PageRows() ? visibleRows : PageRows(); }

// The base constructor with bounds alone saves no screen area, so Done will put none back. The
// scroll bar's rectangle is relative to the window, while rowsArea is in screen coordinates.
// ShowList comes after the bar exists and the list is cleared, because it sets the bar's range and
// takes the count and first node.
SlideListView::SlideListView() : Window(ViewBounds()) {
  int16_t w = S16(bounds.x2 - bounds.x1);
  int16_t h = S16(bounds.y2 - bounds.y1);
  scrollBar =
      new ScrollBar(Rect{S16(w - 23), 27, S16(w - 3), S16(h - 3)}, OptionVerticalBar | OptionReportWhileDragging);
  Insert(scrollBar);
  MakeCurrent(scrollBar);
  rowsArea = Rect{S16(bounds.x1 + 4), S16(bounds.y1 + 31), S16(bounds.x2 - 24), S16(bounds.y2 - 4)};
  ClearSlideList();
  ShowList();
  options |= OptionSelectable;
}

void SlideListView::ShowList() {
  typedTime.clear();
  count = SlideCount();
  visibleRows = count < 21 ? count : TableRows;
  currentIndex = 1;
  topIndex = 1;
  currentNode = FirstSlide;
  scrollBar->SetParams(S16(count - 1), S16(currentIndex - 1), 5);
}

// Positions are counted in 16 bits, as the count is, so that every slide of
// a list longer than 255 is found.
SlideNode* SlideListView::NodeAt(int16_t position) const {
  int16_t at = 1;
  for (SlideNode* node = FirstSlide; node != nullptr; node = node->next, ++at) {
    if (at == position) return node;
  }
  return nullptr;
}

// node is dereferenced without a test, so the position must lie in the list. Old text is not
// erased here; ClearRow has to come first unless the background was just filled.
void SlideListView::DrawRow(int16_t row, int16_t position, const SlideNode* node) {
  SetTextAlign(LeftText, TopText);
  SetDrawColour(FrameColour);
  int16_t y = RowTextY(row);
  DrawText(PositionText(position), NumberColumnSpan.textX, y);
  for (int16_t column = PictureColumn; column <= EraseEffectColumn; ++column) {
    DrawText(CellText(node->record, column), ColumnSpans[column].textX, y);
  }
}

void SlideListView::ClearRow(int16_t row) {
  for (int16_t column = 0; column <= EraseEffectColumn; ++column) FillRectColour(LightColour, CellRect(row, column));
}

void SlideListView::DrawRows() {
  SetTextAlign(LeftText, TopText);
  SetDrawColour(FrameColour);
  int16_t position = 1;
  const int16_t last = S16(topIndex + PageRows() - 1);
  for (const SlideNode* node = FirstSlide; node != nullptr && position <= last; node = node->next, ++position) {
    if (position >= topIndex) DrawRow(S16(position - topIndex + 1), position, node);
  }
}

// Looks up the first node once and then follows the links; if the list ends early, the remaining
// rows keep their contents. With topIndex 4, rows 18 to 20 show positions 21 to 23.
void SlideListView::RedrawRows(int16_t first, int16_t last) {
  const SlideNode* node = NodeAt(S16(topIndex + first - 1));
  for (int16_t row = first; row <= last && node != nullptr; ++row, node = node->next) {
    ClearRow(row);
    DrawRow(row, S16(topIndex + row - 1), node);
  }
}

// Works on pixels already on the screen. Switching off a cell that is not highlighted would turn
// its light background into the frame colour of its text.
void SlideListView::HighlightCell(int16_t row, int16_t column, bool on, bool withNumber) {
  HideMouse();
  for (int16_t cell : {int16_t{0}, column}) {
    if (cell == 0 && !withNumber) continue;
    Rect r = CellRect(row, cell);
    if (on) {
      // The background must turn to shadow before the text turns light; the other way round, both
      // would end as shadow. Switching off follows the same rule, with the light text replaced
      // first.
      ReplaceColourInRect(r, LightColour, ShadowColour);
      ReplaceColourInRect(r, FrameColour, LightColour);
    } else {
      ReplaceColourInRect(r, LightColour, FrameColour);
      ReplaceColourInRect(r, ShadowColour, LightColour);
    }
  }
  ShowMouse();
}

void SlideListView::SwitchCurrentCell(bool on, bool withNumber) {
  HighlightCell(CurrentRow(), currentColumn, on, withNumber);
}

void SlideListView::Draw() {
  HideMouse();
  FillRectColour(LightColour, bounds);
  Rect r = bounds;
  SetDrawColour(LightColour);
  DrawRectSides(0x05, r);  // left and top
  SetDrawColour(ShadowColour);
  DrawRectSides(0x0A, r);  // right and bottom
  GrowRect(-1, -1, r);
  SetDrawColour(FaceColour);
  FrameRect(r);
  GrowRect(-1, -1, r);
  SetDrawColour(ShadowColour);
  DrawRectSides(0x05, r);
  SetDrawColour(LightColour);
  DrawRectSides(0x0A, r);
  GrowRect(-1, -1, r);
  SetDrawColour(FrameColour);
  FrameRect(r);

  Rect titleBar{r.x1, r.y1, S16(r.x2 - 16), S16(bounds.y1 + 27)};
  FillRectColour(FaceColour, titleBar);
  SetDrawColour(FrameColour);
  FrameRect(titleBar);

  // The outlines of the number and picture columns from the left, of the
  // erase and draw effect columns from the right.
  const int16_t top = titleBar.y1, bottom = S16(bounds.y2 - 3);
  const int16_t x1 = bounds.x1, x2 = bounds.x2;
  FrameRect(Rect{r.x1, top, S16(x1 + 40), bottom});
  FrameRect(Rect{S16(x1 + 40), top, S16(x1 + 185), bottom});
  FrameRect(Rect{S16(x2 - 140), top, S16(x2 - 19), bottom});
  FrameRect(Rect{S16(x2 - 340), top, S16(x2 - 219), bottom});

  SetTextAlign(LeftText, TopText);
  for (int16_t column = 0; column <= EraseEffectColumn; ++column) {
    DrawText(Utf8ToKamenicky(_(ColumnTitles[column])), ColumnSpans[column].titleX, TitleY);
  }
  DrawRows();
  DrawChildren();
  HighlightCell(CurrentRow(), currentColumn, true, true);
  ShowMouse();
}

// Overwrites InputEvent, so a caller that still needs its own event must read it beforehand.
// mouseAction is reset here because MakeCommandEvent leaves it alone. The signed change travels in
// an unsigned field, -1 as 65535, and the bar is called in the window's viewport because its
// bounds are relative to it.
void SlideListView::TellScrollBar(int16_t d) {
  MakeCommandEvent(CommandScrollBy, this, static_cast<uint16_t>(d));
  InputEvent.mouseAction = MouseNoAction;
  Rect saved;
  GetViewportRect(saved);
  EnterOwnViewport();
  scrollBar->HandleEvent();
  SetViewportRect(saved);
}

void SlideListView::MoveCurrent(int16_t d) {
  const int16_t shown = ShownRows();
  HideMouse();
  // The old cell is restored while the indices still point to it, since CurrentRow is derived from
  // them.
  SwitchCurrentCell(false, true);
  int16_t b = S16(CurrentRow() + d);
  if (b >= 1 && b <= shown) {
    currentIndex = S16(currentIndex + d);
  } else if (b > shown) {
    if (d > count - currentIndex) d = S16(count - currentIndex);
    if (d != 0) {
      currentIndex = S16(currentIndex + d);
      if (d == 1) {
        ++topIndex;
        ScrollRows(-20);
        ClearRow(shown);
        DrawRow(shown, currentIndex, NodeAt(currentIndex));
      } else {
        topIndex = S16(topIndex + d);
        // Keeps the last page full. With 30 nodes, 20 rows, top index 1 and slide 5 current, a
        // move by 20 makes slide 25 current; the top index is cut from 21 to 11, and the slide
        // stands in row 15.
        if (topIndex > count - shown + 1) topIndex = S16(count - shown + 1);
        RedrawRows(1, shown);
      }
    }
  } else {
    if (d < 1 - currentIndex) d = S16(1 - currentIndex);
    if (d != 0) {
      currentIndex = S16(currentIndex + d);
      if (d == -1) {
        --topIndex;
        ScrollRows(20);
        ClearRow(1);
        DrawRow(1, currentIndex, NodeAt(currentIndex));
      } else {
        topIndex = S16(topIndex + d);
        if (topIndex < 1) topIndex = 1;
        // The rows are cleared before they are drawn again, so that no
        // text lands on another slide's.
        RedrawRows(1, shown);
      }
    }
  }
  SwitchCurrentCell(true, true);
  TellScrollBar(d);
  currentNode = NodeAt(currentIndex);
  ShowMouse();
}

// Uses the colours of the highlight, so the cell stays highlighted and SwitchCurrentCell can later
// turn it back.
void SlideListView::ShowEditedCell(int16_t column, const std::string& text) {
  HideMouse();
  FillRectColour(ShadowColour, CellRect(CurrentRow(), column));
  SetTextAlign(LeftText, TopText);
  SetDrawColour(LightColour);
  DrawText(text, ColumnSpans[column].textX, RowTextY(CurrentRow()));
  ShowMouse();
}

void SlideListView::ActivateCell(int16_t column) {
  if (currentNode == nullptr) return;
  SlideRecord& record = currentNode->record;
  if (column == PictureColumn) {
    MakeCommandEvent(record.nameLength == 0 ? CommandInsertPicture : CommandChangePicture, this, 0);
    PutBackEvent();
    return;
  }
  if (record.nameLength == 0) return;
  switch (column) {
    case MarkColumn:
      if (record.marked != 0) {
        record.marked = 0;
        ShowEditedCell(MarkColumn, "");
      } else {
        record.marked = 1;
        ShowEditedCell(MarkColumn, "*");
      }
      break;
    case DrawEffectColumn:
    case EraseEffectColumn: {
      int kind = column == DrawEffectColumn ? DrawKind : EraseKind;
      EffectMenu* menu = new EffectMenu(kind);
      // ExecuteModal does not free the menu: it lives until Done(true) below, and its value has to
      // be read before that.
      uint16_t result = ExecuteModal(menu);
      if (result != CommandCancel) {
        uint8_t value[2] = {};
        menu->StoreValue(value);
        uint16_t effect;
        std::memcpy(&effect, value, sizeof effect);
        if (kind == DrawKind) {
          record.drawEffect = effect;
        } else {
          record.eraseEffect = effect;
        }
      }
      menu->Done(true);
      if (column == EraseEffectColumn || result == CommandOk) ShowEditedCell(column, CellText(record, column));
      break;
    }
    case TimeColumn: {
      // The dialog writes its changes straight into the slide, so the old time is kept to undo
      // them on cancel.
      uint8_t time = record.time;
      TimeDialog* dialog = new TimeDialog();
      uint16_t result = ExecuteModal(dialog);
      // Done puts back the screen under the dialog, which reaches to x 435 and so into the time
      // column; the cell must be drawn after it.
      dialog->Done(true);
      if (result == CommandCancel) {
        record.time = time;
      } else {
        ShowEditedCell(TimeColumn, TimeText(record.time));
      }
      break;
    }
    default:
      break;
  }
}

void SlideListView::HandleMouse() {
  // Read now, with the column and row, because TellScrollBar overwrites InputEvent.
  const uint8_t action = InputEvent.mouseAction;
  const int16_t column = ColumnAt(InputEvent.x);
  // Integer division: y 52 to 71 gives row 1, y 72 gives row 2, and smaller values fail the test
  // for row 1 below.
  const int16_t row = S16((InputEvent.y - 32) / 20);
  if (column != 0 && row >= 1 && row <= ShownRows() && (column != currentColumn || row != CurrentRow())) {
    SwitchCurrentCell(false, true);
    currentColumn = column;
    int16_t d = S16(row - CurrentRow());
    TellScrollBar(d);
    currentIndex = S16(row + topIndex - 1);
    SwitchCurrentCell(true, true);
    currentNode = NodeAt(currentIndex);
  }
  // A double click on another cell has just made that cell current above, so the same call also
  // opens it.
  if (action == MouseLeftDouble && column == currentColumn && row == CurrentRow()) ActivateCell(currentColumn);
  ClearEvent(InputEvent);
}

// Returns true when the key was used up. Enter without typed digits returns false, so that
// HandleKey opens the time dialog; other keys return false too, and HandleKey then drops the
// waiting digits.
bool SlideListView::TypeTime() {
  if (currentColumn != TimeColumn || currentNode == nullptr || SlideName(currentNode->record).empty()) return false;
  const int16_t key = InputEvent.key;
  if (key >= '0' && key <= '9') {
    if (typedTime.size() < 3) {
      typedTime += static_cast<char>(key);
      ShowEditedCell(TimeColumn, typedTime);
    } else {
      Beep(BeepRefusal);
    }
    return true;
  }
  if (typedTime.empty()) return false;
  if (key == KeyBackspace) {
    typedTime.pop_back();
    ShowEditedCell(TimeColumn, typedTime.empty() ? TimeText(currentNode->record.time) : typedTime);
    return true;
  }
  if (key != KeyEnter) return false;
  // There are one to three digits here, so the number is 0 to 999. 300 becomes 250 with a beep and
  // 0 becomes 1; no waiting and infinite time therefore cannot be typed.
  int seconds = std::stoi(typedTime);
  typedTime.clear();
  if (seconds > LongestTime) {
    seconds = LongestTime;
    Beep(BeepRefusal);
  }
  if (seconds < 1) seconds = 1;
  currentNode->record.time = static_cast<uint8_t>(seconds);
  ShowEditedCell(TimeColumn, TimeText(currentNode->record.time));
  return true;
}

// Has to run before the current row changes, because the stored time is drawn into the current
// row.
void SlideListView::DropTypedTime() {
  if (typedTime.empty()) return;
  typedTime.clear();
  if (currentNode != nullptr) ShowEditedCell(TimeColumn, TimeText(currentNode->record.time));
}

void SlideListView::HandleKey() {
  if (TypeTime()) {
    ClearEvent(InputEvent);
    return;
  }
  DropTypedTime();
  switch (InputEvent.key) {
    case KeyEnter:
      ActivateCell(currentColumn);
      break;
    case KeyPgUp:
      // At slide 2 in row 2, a full page would be cut to -1 inside MoveCurrent after its scrolling
      // branch was chosen, and the top index would drop to 0. A step of -1 from the start stays
      // within the table.
      MoveCurrent(currentIndex > 2 ? S16(-ShownRows()) : S16(-1));
      break;
    case KeyUp:
      MoveCurrent(-1);
      break;
    case KeyPgDn:
      // The same at the other end: with slides 6 to 25 of 25 shown, slide 24 moves down one row
      // without scrolling.
      MoveCurrent(count - currentIndex > 1 ? ShownRows() : S16(1));
      break;
    case KeyDown:
      MoveCurrent(1);
      break;
    case KeyLeft:
    case KeyRight:
      SwitchCurrentCell(false, false);
      currentColumn = S16(currentColumn + (InputEvent.key == KeyLeft ? -1 : 1));
      if (currentColumn < PictureColumn) currentColumn = EraseEffectColumn;
      if (currentColumn > EraseEffectColumn) currentColumn = PictureColumn;
      SwitchCurrentCell(true, false);
      break;
    case KeyIns:
    case KeyDel:
      MakeCommandEvent(InputEvent.key == KeyIns ? CommandInsertPicture : CommandDeleteSlide, this, 0);
      PutBackEvent();
      break;
    default:
      break;
  }
  ClearEvent(InputEvent);
}

void SlideListView::FollowScrollBar() {
  if (count < 2) {
    ClearEvent(InputEvent);
    return;
  }
  HideMouse();
  SwitchCurrentCell(false, true);
  // info2 holds a signed change. The sum is made in int and cut to 1 ... count before it is
  // narrowed.
  int current = currentIndex + static_cast<int16_t>(InputEvent.info2);
  if (current < 1) current = 1;
  if (current > count) current = count;
  currentIndex = S16(current);
  currentNode = NodeAt(currentIndex);
  const int16_t shown = ShownRows(), page = PageRows();
  // A slide above the table becomes its first row: from top index 8 to slide 5, the rows move down
  // 60 pixels and rows 1 to 3 are redrawn.
  if (currentIndex < topIndex) {
    int16_t d = S16(topIndex - currentIndex);
    topIndex = currentIndex;
    if (d < shown) {
      ScrollRows(S16(20 * d));
      RedrawRows(1, d);
    } else {
      RedrawRows(1, shown);
    }
  }
  // A slide below the table becomes its last row: with 20 rows and top index 1, slide 23 gives top
  // index 4, a move up by 60 pixels and new rows 18 to 20.
  if (currentIndex - (page - 1) > topIndex) {
    int16_t d = S16(currentIndex - (page - 1) - topIndex);
    topIndex = S16(currentIndex - (page - 1));
    if (d < shown) {
      ScrollRows(S16(-20 * d));
      RedrawRows(S16(page - d + 1), page);
    } else {
      RedrawRows(1, shown);
    }
  }
  SwitchCurrentCell(true, true);
  ShowMouse();
  ClearEvent(InputEvent);
}

// Keys bypass Window::HandleEvent, so its handling of Tab, Esc and F1 does not apply here.
void SlideListView::HandleEvent() {
  if (InputEvent.kind == EventKey) {
    HandleKey();
    return;
  }
  // Done ahead of the base class, since a click on the scroll bar can lead to another current
  // slide.
  if (InputEvent.kind == EventMouse && InputEvent.mouseAction != MouseNoAction) DropTypedTime();
  Window::HandleEvent();
  if (InputEvent.kind == EventMouse) {
    HandleMouse();
  } else if (InputEvent.kind == EventCommand && InputEvent.command >= 259 && InputEvent.command <= 270) {
    FollowScrollBar();
  }
}
