/*
 * Shows a picture by changing the palette rather than the pixels: the unit is drawn while the
 * colours are black, and the colours come afterwards. WorkPalette is the shared state; FadeIn
 * leaves its first 16 entries equal to PicturePalette, and FadeOut counts down from whatever it
 * holds.
 */
#include "player/effects/fade_effects.h"

#include "platform/graphics/graphics.h"
#include "player/base/palettes.h"
#include "player/display/drawing.h"
#include "player/effects/effects.h"

namespace {

constexpr int FadeSteps = 128;
constexpr int FadeStep = 2;   // 128 steps of 2 reach every component up to 255
constexpr int ScreenColours = 16;

void BlackenWorkPalette(int entries) {
  for (int i = 0; i < entries; ++i) WorkPalette[i] = RgbColour{};
}

// The sum is an int, so 254 + 2 gives 256 and is cut to the target instead of wrapping round to 0.
uint8_t StepUp(uint8_t component, uint8_t target) {
  int raised = component + FadeStep;
  return static_cast<uint8_t>(raised < target ? raised : target);
}

uint8_t StepDown(uint8_t component) {
  int lowered = component - FadeStep;
  return static_cast<uint8_t>(lowered > 0 ? lowered : 0);
}

}  // namespace

void DrawAtOnce(const Rect& region) {
  BlackenWorkPalette(ScreenColours);
  SetScreenPalette(WorkPalette);
  DrawUnit(region, region);
  SetScreenPalette(PicturePalette);
}

void FadeIn(const Rect& region) {
  BlackenWorkPalette(static_cast<int>(WorkPalette.size()));
  SetScreenPalette(WorkPalette);
  DrawUnit(region, region);  // unseen while every colour is black
  // Components rise independently: a target of 10 is reached after 5 steps and then holds, while
  // 255 needs all 128.
  for (int step = 0; step < FadeSteps; ++step) {
    for (int i = 0; i < ScreenColours; ++i) {
      RgbColour& c = WorkPalette[i];
      const RgbColour& target = PicturePalette[i];
      c = RgbColour{StepUp(c.red, target.red), StepUp(c.green, target.green), StepUp(c.blue, target.blue)};
    }
    SetScreenPalette(WorkPalette);
  }
}

void FadeOut() {
  for (int step = 0; step < FadeSteps; ++step) {
    for (int i = 0; i < ScreenColours; ++i) {
      RgbColour& c = WorkPalette[i];
      c = RgbColour{StepDown(c.red), StepDown(c.green), StepDown(c.blue)};
    }
    SetScreenPalette(WorkPalette);
  }
  // Clearing waits until the colours are black, so the wipe itself is not seen.
  ClearDevice();
}
