// Reducing a picture to 16 colours with libimagequant: a palette of its own
// on the 6-bit grid of the VGA's DAC, or the EGA's standard colours, with
// error-diffusion dithering; the palette in the order the player places it.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

enum class TargetAdapter { Vga, Ega };

// dither: 0 (none) to 1 (full error diffusion). The result's palette shows
// unchanged through the player: on the VGA every component is a DAC level
// round(v * 255 / 63); on the EGA every index used is shown in the standard
// colour of that index, which the palette entry holds. Either way the
// player's placing of colours on screen indices keeps each index where it
// is. False with a short reason when the quantizer fails.
bool QuantizePicture(const RgbaPicture& picture, TargetAdapter adapter, float dither,
                     SixteenColourPicture* quantized, std::string* reason);
