// The mouse cursor drawn over the pixel values of a frame as the mouse driver
// defines it: AND with the screen mask, then XOR with the cursor mask.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/mouse_driver.h"

// Applies the visible cursor to a copy of the screen's pixel values; the
// planes are never touched. Bit 15 of a mask row is the leftmost pixel.
void DrawCursorOverlay(const MouseCursorView& cursor, int width, int height, std::vector<uint8_t>* values);

// Whether two cursors look the same on the screen: both hidden, or shown at
// one place with one shape. A frame needs presenting again only when not.
bool SameCursor(const MouseCursorView& a, const MouseCursorView& b);
