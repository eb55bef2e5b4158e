/*
 * Defines two 256-colour palettes, which start all black, and the fixed table of 16 default
 * colours.
 */
#include "player/base/palettes.h"

Palette PicturePalette;
Palette WorkPalette;

const std::array<RgbColour, 16> DefaultPalette = {{
    {0, 0, 0},       {127, 0, 0},   {0, 127, 0},     {127, 127, 0},
    {0, 0, 127},     {127, 0, 127}, {0, 127, 127},   {255, 0, 0},
    {0, 255, 0},     {255, 255, 0}, {0, 0, 255},     {255, 0, 255},
    {0, 255, 255},   {127, 127, 127}, {191, 191, 191}, {255, 255, 255},
}};
