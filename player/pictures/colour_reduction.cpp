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

std::array<uint8_t, 4> ReservedColours = {0, 15, 14, 13};

void StartColourReduction() { ReservedColours = {0, 15, 14, 13}; }
std::array<int32_t, 256> ColourHistogram = {};
Palette AnalysisPalette = {};
std::array<uint8_t, 16> ChosenColours = {};
std::array<uint8_t, 256> NearestColours = {};
std::array<uint8_t, 256> ByteColourMap = {};
std::array<uint8_t, 16> ColourSlotMap = {};
SixteenColours ScreenColours = {};

namespace {

constexpr int NoValue = -1;

// The value with the largest positive count, the lowest among equal counts.
int MostFrequentValue() {
  int best = NoValue;
  for (int value = 0; value < 256; ++value) {
    if (ColourHistogram[value] > 0 && (best == NoValue || ColourHistogram[value] > ColourHistogram[best])) {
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
    if (test(AnalysisPalette[value])) return value;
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
    return ColourHistogram[a] > ColourHistogram[b] || (ColourHistogram[a] == ColourHistogram[b] && a < b);
  });
  int used = 0;
  while (used < 256 && ColourHistogram[order[used]] > 0) ++used;
  // The components apart and the test without branches, so that the
  // compiler can test many values at once.
  int red[256], green[256], blue[256];
  for (int value = 0; value < 256; ++value) {
    red[value] = AnalysisPalette[value].red;
    green[value] = AnalysisPalette[value].green;
    blue[value] = AnalysisPalette[value].blue;
  }
  for (int i = 0; i < used; ++i) {
    int chosen = order[i];
    if (ColourHistogram[chosen] <= 0) continue;
    ColourHistogram[chosen] = -ColourHistogram[chosen];
    for (int value = 0; value < 256; ++value) {
      bool near = (std::abs(red[value] - red[chosen]) <= 8) & (std::abs(green[value] - green[chosen]) <= 8) &
                  (std::abs(blue[value] - blue[chosen]) <= 8);
      ColourHistogram[value] = near && ColourHistogram[value] > 0 ? 0 : ColourHistogram[value];
    }
  }
  for (int32_t& count : ColourHistogram) {
    if (count < 0) count = -count;
  }
}

}  // namespace

void ChooseSixteenColours() {
  MergeNearColours();

  // White and black take the first places when the palette has them, used or not.
  int place = 0;
  int white = FirstValueWhere([](const RgbColour& c) { return c.red > 224 && c.green > 224 && c.blue > 224; });
  if (white != NoValue) {
    ChosenColours[place++] = static_cast<uint8_t>(white);
    ColourHistogram[white] = 0;
  }
  int black = FirstValueWhere([](const RgbColour& c) { return c.red < 48 && c.green < 48 && c.blue < 48; });
  if (black != NoValue) {
    ChosenColours[place++] = static_cast<uint8_t>(black);
    ColourHistogram[black] = 0;
  }

  // The rest by count; once the counts run out the last value taken repeats.
  int last = 0;
  for (; place < 16; ++place) {
    int value = MostFrequentValue();
    if (value != NoValue) {
      ColourHistogram[value] = 0;
      last = value;
    }
    ChosenColours[place] = static_cast<uint8_t>(last);
  }

  // The nearest chosen colour of every value; the earlier place wins a tie.
  for (int value = 0; value < 256; ++value) {
    int best = 1000;
    for (uint8_t chosen : ChosenColours) {
      int distance = PlainDistance(AnalysisPalette[value], AnalysisPalette[chosen]);
      if (distance < best) {
        best = distance;
        NearestColours[value] = chosen;
      }
    }
  }

  // A palette index at two places maps to the later one.
  ByteColourMap.fill(255);
  for (int i = 0; i < 16; ++i) {
    for (int value = 0; value < 256; ++value) {
      if (NearestColours[value] == ChosenColours[i]) ByteColourMap[value] = static_cast<uint8_t>(i);
    }
  }
}

SixteenColours ChosenPictureColours() {
  SixteenColours colours;
  for (int i = 0; i < 16; ++i) colours[i] = AnalysisPalette[ChosenColours[i]];
  return colours;
}

void AssignScreenColours(const SixteenColours& pictureColours) {
  bool placed[16] = {};
  bool taken[16] = {};
  for (uint8_t reserved : ReservedColours) {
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
    ColourSlotMap[choice] = reserved;
    ScreenColours[reserved] = pictureColours[choice];
  }
  int screen = 0;
  for (int j = 0; j < 16; ++j) {
    if (placed[j]) continue;
    while (taken[screen]) ++screen;
    taken[screen] = true;
    ColourSlotMap[j] = static_cast<uint8_t>(screen);
    ScreenColours[screen] = pictureColours[j];
  }
}
