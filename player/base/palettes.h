// The palettes of the player: the colours of the picture last loaded, the
// working copy the fades change, and the default colours outside a picture.
#pragma once

#include <array>
#include <cstdint>

struct RgbColour {
  uint8_t red = 0, green = 0, blue = 0;  // 0..255 each
  bool operator==(const RgbColour&) const = default;
};

using Palette = std::array<RgbColour, 256>;

// First 16 entries: the colours of the picture most recently loaded.
extern Palette PicturePalette;
// What the fading effects change.
extern Palette WorkPalette;
// The 16 colours shown outside a picture.
extern const std::array<RgbColour, 16> DefaultPalette;
