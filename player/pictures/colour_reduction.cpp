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

// Merging: the most frequent colour swallows the counts of the colours within
// 8 of it in every component, then the next most frequent of the rest, and so
// on. Counts change only by becoming 0, so the values are taken in the order
// of their counts (the lower value first among equal counts), skipping those
// swallowed on the way. A chosen value is marked by negating its count.
void MergeNearColours() {
  std::array<uint8_t, 256> order;
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
    return state.histogram[a] > state.histogram[b] || (state.histogram[a] == state.histogram[b] && a < b);
  });
  int used = 0;
  while (used < 256 && state.histogram[order[used]] > 0) ++used;
  // The components apart and the test without branches, so that the
  // compiler can test many values at once.
  int red[256], green[256], blue[256];
  for (int value = 0; value < 256; ++value) {
    red[value] = state.analysisPalette[value].red;
    green[value] = state.analysisPalette[value].green;
    blue[value] = state.analysisPalette[value].blue;
  }
  for (int i = 0; i < used; ++i) {
    int chosen = order[i];
    if (state.histogram[chosen] <= 0) continue;
    state.histogram[chosen] = -state.histogram[chosen];
    for (int value = 0; value < 256; ++value) {
      bool near = (std::abs(red[value] - red[chosen]) <= 8) & (std::abs(green[value] - green[chosen]) <= 8) &
                  (std::abs(blue[value] - blue[chosen]) <= 8);
      state.histogram[value] = near && state.histogram[value] > 0 ? 0 : state.histogram[value];
    }
  }
  for (int32_t& count : state.histogram) {
    if (count < 0) count = -count;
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
  MergeNearColours();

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

  // The nearest chosen colour of every value; the earlier place wins a tie.
  for (int value = 0; value < 256; ++value) {
    int best = 1000;
    for (uint8_t chosen : state.chosenColours) {
      int distance = PlainDistance(state.analysisPalette[value], state.analysisPalette[chosen]);
      if (distance < best) {
        best = distance;
        state.nearestColours[value] = chosen;
      }
    }
  }

  // A palette index at two places maps to the later one.
  state.byteColourMap.fill(255);
  for (int i = 0; i < 16; ++i) {
    for (int value = 0; value < 256; ++value) {
      if (state.nearestColours[value] == state.chosenColours[i]) state.byteColourMap[value] = static_cast<uint8_t>(i);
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
