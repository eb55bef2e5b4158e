/*
 * Returns the modules to their start-up state through one fixed sequence of their own reset steps,
 * so that a run does not depend on what an earlier one left behind.
 */
#include "player/core/player_reset.h"

#include "player/base/directories.h"
#include "player/base/io_error.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/icons.h"
#include "player/display/picture_store.h"
#include "player/input/events.h"
#include "player/pictures/colour_reduction.h"
#include "player/pictures/picture_file_reader.h"
#include "player/ui/help_history.h"
#include "player/ui/layout.h"

void ResetPlayer() {
  SetUpDirectories();
  ResetIoError();
  ResetSlideList();
  ResetPreviousSlide();
  StartPictureStoreModule();
  StartColourReduction();
  StartPictureFileReader();
  StartDrawing();
  // Forgets the font blocks without freeing them, so it expects a newly started memory arena.
  StartBitmapText();
  StartIcons();  // after the drawing colours, which the icon colours copy
  SetInputDefaults();
  ResetToolkit();
  ResetHelpHistory();
}
