// Reducing a picture to 16 colours: a palette of its own from libimagequant
// on the 6-bit grid of the VGA's DAC, or the EGA's 16 standard colours, with
// error diffusion in linear light.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

enum class TargetAdapter { Vga, Ega };

// Start-up step of each thread that quantizes (OpenMP keeps the setting per
// thread): the quantizer's OpenMP threads are limited to one unless
// OMP_NUM_THREADS says otherwise. For a 640 x 480 picture the threads only
// wait on each other, and on a busy machine their spinning makes the work
// several times slower than one thread.
void StartPictureQuantizing();

// dither: 0 (none) to 1 (full error diffusion). The result's colours show
// unchanged through the player: on the VGA every component is a DAC level
// round(v * 255 / 63) (the player may put the colours on other screen
// indices, which shows the same); on the EGA the player's placing keeps
// every index where it is, and the EGA shows it in the standard colour of
// that index, which the palette entry holds, except entries 13 and 14:
// they hold stand-ins tinted towards light magenta and yellow that the
// player places on 13 and 14. On the VGA black is a colour of its own, entry
// 0, when the picture does not fill the 640 x 480 screen, so that the
// screen around it is black; black and white are colours of their own when
// the picture has areas of them, and those areas stay pure. False with a
// short reason when the quantizer fails.
bool QuantizePicture(const RgbaPicture& picture, TargetAdapter adapter, float dither,
                     SixteenColourPicture* quantized, std::string* reason);
