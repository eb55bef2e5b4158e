// A picture seen small before it is chosen: the screen as the player would
// show the picture, a quarter of its size each way, drawn in the colours
// that the toolkit's dialogs leave free.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "player/base/palettes.h"
#include "player/display/rect.h"
#include "tools/mrqtool/prepare_image.h"

// The screen's pixels sampled at every fourth row and column: colour
// indices 0..15 and the picture's 16 colours.
struct PicturePreview {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::array<RgbColour, 16> palette{};
};

// The preview's size: a quarter of the screen's each way (160 x 120, on the
// EGA 160 x 87).
int PreviewWidth();
int PreviewHeight();

// The picture in the picture store (after a load that succeeded), centred
// as the player centres it, with the colours of PicturePalette; an empty
// preview when the store cannot be read.
PicturePreview PreviewOfStoredPicture();
// A prepared picture, centred the same way.
PicturePreview PreviewOfPicture(const SixteenColourPicture& picture);

// Draws the preview with its top left corner at (x, y) in screen
// coordinates. On the VGA its colours are reduced into screen colours 1 to
// 12, whose DAC entries it sets, and the toolkit's black, greys and white
// (0, 13, 14, 15); on the EGA, which shows every picture in the standard
// colours, the indices are drawn as they are.
void DrawPreview(const PicturePreview& preview, int16_t x, int16_t y);

// Screen colours 1 to 12 back to the default colours.
void EndPreviewColours();
