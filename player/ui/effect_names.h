// Names of the draw and erase effects as the slide table and the effect
// menus show them, and the text of a slide's display time.
#pragma once

#include <cstdint>
#include <string>

constexpr int DrawKind = 1, EraseKind = 2;

// The name of an effect in the slide table (Kamenicky); empty for 1 and for
// numbers without an effect.
std::string EffectName(uint16_t number, int kind);

// The effect's item in its menu, "~" marking the hot letter; empty when the
// menu has no such item.
std::string EffectMenuItem(uint16_t number, int kind);

// The display time as the slide table shows it: empty for 0, "     nek." for
// 255, otherwise minutes and seconds padded with the digit-width blank.
std::string TimeText(uint8_t time);
