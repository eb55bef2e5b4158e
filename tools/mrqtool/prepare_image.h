// The picture as prepare carries it between its steps: 8-bit red, green,
// blue and alpha a pixel, rows top to bottom with no gap.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "player/base/palettes.h"

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
};

// The picture as prepare writes it: a colour index 0..15 a pixel and the 16
// colours, 8 bits a component.
struct SixteenColourPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height indices
  std::array<RgbColour, 16> palette{};
};
