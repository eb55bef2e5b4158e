#include "player/pictures/colour_reduction.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

const SixteenColours GreyPalette = {{
    {0, 0, 0},       {16, 16, 16},    {32, 32, 32},    {48, 48, 48},
    {64, 64, 64},    {80, 80, 80},    {96, 96, 96},    {112, 112, 112},
    {128, 128, 128}, {144, 144, 144}, {160, 160, 160}, {176, 176, 176},
    {192, 192, 192}, {212, 212, 212}, {235, 235, 235}, {255, 255, 255},
}};

namespace {

// Rebuilt by every load.
struct ReductionState {
  std::array<uint8_t, 4> reservedColours = {0, 15, 14, 13};
  ColourCounts histogram = {};           // changed by the choice
  Palette analysisPalette = {};          // the 8-bit picture's palette
  std::array<uint8_t, 16> chosenColours = {};
  std::array<uint8_t, 256> nearestColours = {};
  std::array<uint8_t, 256> byteColourMap = {};
  std::array<uint8_t, 16> colourSlotMap = {};
  SixteenColours screenColours = {};
};

ReductionState state;

constexpr int NoValue = -1;

// The value with the largest positive count, the lowest among equal counts.
int MostFrequentValue() {
  int best = NoValue;
  for (int value = 0; value < 256; ++value) {
    if (state.histogram[value] > 0 && (best == NoValue || state.histogram[value] > state.histogram[best])) {
      best = value;
    }
  }
  return best;
}

// |d red| + |d green| + |d blue|: at most 765, a 16-bit sum.
int PlainDistance(const RgbColour& a, const RgbColour& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The first value whose colour passes the test, or NoValue.
template <typename Test>
int FirstValueWhere(Test test) {
  for (int value = 0; value < 256; ++value) {
    if (test(state.analysisPalette[value])) return value;
  }
  return NoValue;
}

// The components of the palette apart, for loops over all values that the
// compiler turns into vector code (16 values at once).
struct Components {
  std::array<uint8_t, 256> red, green, blue;
};

Components ComponentsOf(const Palette& palette) {
  Components components;
  for (int value = 0; value < 256; ++value) {
    components.red[value] = palette[value].red;
    components.green[value] = palette[value].green;
    components.blue[value] = palette[value].blue;
  }
  return components;
}

// How far apart two components are.
uint8_t Apart(uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::max(a, b) - std::min(a, b)); }

// Merging: the most frequent colour swallows the counts of the colours within
// 8 of it in every component, then the next most frequent of the rest, and so
// on. Counts change only by becoming 0, so the values are taken in the order
// of their counts (the lower value first among equal counts), skipping those
// swallowed on the way; a chosen colour keeps its count.
void MergeNearColours(const Components& components) {
  std::array<uint8_t, 256> order;
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
    return state.histogram[a] > state.histogram[b] || (state.histogram[a] == state.histogram[b] && a < b);
  });
  int used = 0;
  while (used < 256 && state.histogram[order[used]] > 0) ++used;
  // A byte for each value still to be chosen or swallowed, closed without
  // branches.
  std::array<uint8_t, 256> open, chosen = {};
  for (int value = 0; value < 256; ++value) open[value] = state.histogram[value] > 0 ? 1 : 0;
  const auto& red = components.red;
  const auto& green = components.green;
  const auto& blue = components.blue;
  for (int i = 0; i < used; ++i) {
    const int value = order[i];
    if (open[value] == 0) continue;
    chosen[value] = 1;
    const uint8_t r = red[value], g = green[value], b = blue[value];
    // The chosen colour is near itself, so it closes as well.
    for (int other = 0; other < 256; ++other) {
      const bool swallowed = (Apart(red[other], r) <= 8) & (Apart(green[other], g) <= 8) & (Apart(blue[other], b) <= 8);
      open[other] = swallowed ? 0 : open[other];
    }
  }
  for (int value = 0; value < 256; ++value) {
    if (chosen[value] == 0) state.histogram[value] = 0;
  }
}

}  // namespace

void StartColourReduction() { state = ReductionState(); }

const std::array<uint8_t, 4>& ReservedColours() { return state.reservedColours; }
const std::array<uint8_t, 16>& ChosenColours() { return state.chosenColours; }
const std::array<uint8_t, 256>& NearestColours() { return state.nearestColours; }
const std::array<uint8_t, 256>& ByteColourMap() { return state.byteColourMap; }
const std::array<uint8_t, 16>& ColourSlotMap() { return state.colourSlotMap; }
const SixteenColours& AssignedScreenColours() { return state.screenColours; }

void ChooseSixteenColours(const Palette& palette, const ColourCounts& counts) {
  state.analysisPalette = palette;
  state.histogram = counts;
  const Components components = ComponentsOf(palette);
  MergeNearColours(components);

  // White and black take the first places when the palette has them, used or not.
  int place = 0;
  int white = FirstValueWhere([](const RgbColour& c) { return c.red > 224 && c.green > 224 && c.blue > 224; });
  if (white != NoValue) {
    state.chosenColours[place++] = static_cast<uint8_t>(white);
    state.histogram[white] = 0;
  }
  int black = FirstValueWhere([](const RgbColour& c) { return c.red < 48 && c.green < 48 && c.blue < 48; });
  if (black != NoValue) {
    state.chosenColours[place++] = static_cast<uint8_t>(black);
    state.histogram[black] = 0;
  }

  // The rest by count; once the counts run out the last value taken repeats.
  int last = 0;
  for (; place < 16; ++place) {
    int value = MostFrequentValue();
    if (value != NoValue) {
      state.histogram[value] = 0;
      last = value;
    }
    state.chosenColours[place] = static_cast<uint8_t>(last);
  }

  // The nearest chosen colour of every value (by PlainDistance); the earlier
  // place wins a tie. A place at a time over all values, without branches.
  std::array<uint16_t, 256> best, nearest;
  best.fill(UINT16_MAX);
  for (const uint8_t chosen : state.chosenColours) {
    const uint8_t r = components.red[chosen], g = components.green[chosen], b = components.blue[chosen];
    for (int value = 0; value < 256; ++value) {
      const auto distance = static_cast<uint16_t>(Apart(components.red[value], r) +
                                                  Apart(components.green[value], g) + Apart(components.blue[value], b));
      // All ones where the place is nearer than the nearest so far.
      const auto nearer = static_cast<uint16_t>(-static_cast<int>(distance < best[value]));
      nearest[value] = static_cast<uint16_t>((chosen & nearer) | (nearest[value] & ~nearer));
      best[value] = static_cast<uint16_t>((distance & nearer) | (best[value] & ~nearer));
    }
  }
  for (int value = 0; value < 256; ++value) state.nearestColours[value] = static_cast<uint8_t>(nearest[value]);

  // A palette index at two places maps to the later one.
  state.byteColourMap.fill(255);
  for (int i = 0; i < 16; ++i) {
    const uint8_t chosen = state.chosenColours[i];
    for (int value = 0; value < 256; ++value) {
      uint8_t& mapped = state.byteColourMap[value];
      mapped = state.nearestColours[value] == chosen ? static_cast<uint8_t>(i) : mapped;
    }
  }
}

SixteenColours ChosenPictureColours() {
  SixteenColours colours;
  for (int i = 0; i < 16; ++i) colours[i] = state.analysisPalette[state.chosenColours[i]];
  return colours;
}

void AssignScreenColours(const SixteenColours& pictureColours) {
  bool placed[16] = {};
  bool taken[16] = {};
  for (uint8_t reserved : state.reservedColours) {
    const RgbColour& target = DefaultPalette[reserved];
    int bestWeighted = 30000;
    int bestPlain = 30000;
    int choice = NoValue;
    // Not a plain minimum: a later candidate wins when it is no farther in
    // plain distance and at most 500 farther in weighted distance.
    for (int j = 0; j < 16; ++j) {
      if (placed[j]) continue;
      const RgbColour& c = pictureColours[j];
      int weighted = 30 * std::abs(c.red - target.red) + 59 * std::abs(c.green - target.green) +
                     11 * std::abs(c.blue - target.blue);
      int plain = PlainDistance(c, target);
      if (weighted <= bestWeighted + 500 && plain <= bestPlain) {
        choice = j;
        bestWeighted = weighted;
        bestPlain = plain;
      }
    }
    // Every weighted distance is at most 25500, so the first candidate is
    // always taken and a choice exists.
    placed[choice] = true;
    taken[reserved] = true;
    state.colourSlotMap[choice] = reserved;
    state.screenColours[reserved] = pictureColours[choice];
  }
  int screen = 0;
  for (int j = 0; j < 16; ++j) {
    if (placed[j]) continue;
    while (taken[screen]) ++screen;
    taken[screen] = true;
    state.colourSlotMap[j] = static_cast<uint8_t>(screen);
    state.screenColours[screen] = pictureColours[j];
  }
}
