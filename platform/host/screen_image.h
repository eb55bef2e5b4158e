// The picture the adapter sends to the monitor: pixel values from the planes,
// through the palette registers and the DAC (or, on an EGA, the rgbRGB bits).
#pragma once

#include <cstdint>
#include <vector>

struct RgbFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3, red, green, blue
};

// The pixel values 0..15 of the top width x height pixels of the planes, 80
// bytes a line, one byte a pixel.
void ReadPixelValues(int width, int height, std::vector<uint8_t>* values);

// The colour shown for each pixel value, 8 bits a component: a 6-bit value v
// shows as round(v * 255 / 63).
struct ScreenColours {
  uint8_t rgb[16][3];
};
ScreenColours CurrentScreenColours();

// Pixel values to RGB, in the colours shown now or in the given ones.
void ColourPixelValues(const std::vector<uint8_t>& values, int width, int height, RgbFrame* frame);
void ColourPixelValues(const std::vector<uint8_t>& values, int width, int height, const ScreenColours& colours,
                       RgbFrame* frame);

// The whole screen of the current graphics mode; false in text mode.
bool CaptureScreen(RgbFrame* frame);

// Grows with every change of the planes, palette registers or DAC.
uint32_t ScreenChanges();
