// Copies an area of the stored picture to the screen planes, in chunks of
// whole rows through the stream buffer, the right edge cut to the pixel.
#pragma once

#include <cstdint>

// Copies the stored picture's area with its top-left corner at (sourceX,
// sourceY) into the screen rectangle (x1, y1)-(x2, y2), absolute screen
// coordinates. The left edge is taken in whole bytes (x1 div 8 on the
// screen, sourceX div 8 in the picture). A key waiting other than Esc, Space
// or Enter is discarded. Returns 0, or the pending I/O error, which is taken
// and nothing is drawn. An area that cannot come from the stored rows (a
// stream buffer shorter than a row, a negative source or x1, x2 < x1, more
// bytes a row than the picture has) draws nothing either and gives 0.
uint8_t DrawPictureRect(int16_t sourceX, int16_t sourceY, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
