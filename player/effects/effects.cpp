#include "player/effects/effects.h"

#include "platform/dos/dos_clock.h"
#include "player/display/drawing.h"
#include "player/display/picture_output.h"
#include "player/display/picture_store.h"
#include "player/effects/cell_effects.h"
#include "player/effects/fade_effects.h"
#include "player/effects/line_effects.h"
#include "player/input/mouse.h"

void (*EffectPieceObserver)(const Rect& piece) = nullptr;

namespace {

// Transfer buffer sizes: one 640-pixel row of four planes is 320 bytes, so the
// row effects read a row at a time and the cell effects 24 rows.
constexpr uint16_t RowTransferBytes = 500;
constexpr uint16_t CellTransferBytes = 7700;
constexpr uint16_t NormalTransferBytes = 32000;

enum class Family { None, Palette, Rows, Strips, Cells };

Family FamilyOf(uint16_t effect) {
  switch (effect) {
    case 1:
    case 2: return Family::Palette;
    case 3:
    case 4:
    case 5:
    case 6:
    case 12: return Family::Rows;
    case 7: return Family::Strips;
    case 8:
    case 9:
    case 10:
    case 11: return Family::Cells;
    default: return Family::None;
  }
}

void NotePiece(const Rect& piece) {
  if (EffectPieceObserver != nullptr) EffectPieceObserver(piece);
}

// The geometric patterns, shared by draws and erases, with the transfer
// buffer sized for the pieces around them.
void RunPattern(Family family, uint16_t effect, const Rect& region, EffectUnit unit) {
  switch (family) {
    case Family::Rows:
      SetTransferBufferSize(RowTransferBytes);
      RunRowPattern(effect, region, unit);
      SetTransferBufferSize(NormalTransferBytes);
      break;
    case Family::Strips:
      RunStripPattern(region, unit);
      break;
    case Family::Cells:
      SetTransferBufferSize(CellTransferBytes);
      RunCellPattern(effect, region, unit);
      SetTransferBufferSize(NormalTransferBytes);
      break;
    default:
      break;
  }
}

}  // namespace

void DrawUnit(const Rect& piece, const Rect& region) {
  NotePiece(piece);
  // A failed read of the store draws nothing; the effect goes on with its next piece.
  DrawPictureRect(static_cast<int16_t>(piece.x1 - region.x1), static_cast<int16_t>(piece.y1 - region.y1), piece.x1,
                  piece.y1, piece.x2, piece.y2);
}

void EraseBar(const Rect& piece, const Rect&) {
  NotePiece(piece);
  SetDrawColour(FrameColour);
  FillBar(piece.x1, piece.y1, piece.x2, piece.y2);
  PauseMs(1);
}

void RunDrawEffect(uint16_t effect, const Rect& region) {
  Family family = FamilyOf(effect);
  if (family == Family::None) return;
  HideMouse();
  if (effect == 1) {
    DrawAtOnce(region);
  } else if (effect == 2) {
    FadeIn(region);
  } else {
    RunPattern(family, effect, region, DrawUnit);
  }
  ShowMouse();
}

void RunEraseEffect(uint16_t effect, const Rect& region) {
  Family family = FamilyOf(effect);
  if (family == Family::None) return;  // 13 leaves the picture, like any other number
  HideMouse();
  if (effect == 1) {
    // The whole region in one step, with no pause.
    NotePiece(region);
    SetDrawColour(FrameColour);
    FillBar(region.x1, region.y1, region.x2, region.y2);
  } else if (effect == 2) {
    NotePiece(ScreenRect);  // the fade ends by clearing the whole screen
    FadeOut();
  } else {
    RunPattern(family, effect, region, EraseBar);
  }
  ShowMouse();
}
