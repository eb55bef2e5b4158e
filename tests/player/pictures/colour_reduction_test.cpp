#include "player/pictures/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "player/display/picture_store.h"

namespace {

class ColourReductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartColourReduction();
    counts.fill(0);
    // Neither near white nor near black, unless a test says so.
    palette.fill(RgbColour{100, 150, 200});
  }

  Palette palette;
  ColourCounts counts;

  static std::array<uint8_t, 16> Places(std::initializer_list<uint8_t> first, uint8_t rest) {
    std::array<uint8_t, 16> places;
    places.fill(rest);
    std::copy(first.begin(), first.end(), places.begin());
    return places;
  }
};

TEST_F(ColourReductionTest, StartUpReservesBlackWhiteAndTheGreys) {
  EXPECT_EQ(ReservedColours(), (std::array<uint8_t, 4>{0, 15, 14, 13}));
}

TEST_F(ColourReductionTest, NearColoursAreMergedIntoTheMostFrequent) {
  palette.fill(RgbColour{0, 0, 0});
  palette[10] = {100, 100, 100};
  palette[11] = {104, 96, 108};  // within 8 of entry 10 in every component
  palette[12] = {110, 100, 100};  // red 10 away: stays
  counts[10] = 500;
  counts[11] = 300;
  counts[12] = 200;
  ChooseSixteenColours(palette, counts);
  // Black (value 0, unused) first; then 10 and 12 by count, 11 was merged
  // although it is more frequent than 12; the last value repeats.
  EXPECT_EQ(ChosenColours(), Places({0, 10, 12}, 12));
  EXPECT_EQ(ByteColourMap()[11], 1) << "11 is shown as 10";
  EXPECT_EQ(ByteColourMap()[12], 15) << "an index at several places maps to the last";
  EXPECT_EQ(ByteColourMap()[10], 1);
  EXPECT_EQ(ByteColourMap()[200], 0) << "black entries map to black";
}

TEST_F(ColourReductionTest, MergingTakesValuesByCountAndTheLowerOfATie) {
  palette[30] = {100, 100, 100};
  palette[31] = {104, 100, 100};  // near 30, as frequent: the lower value 30 takes it
  palette[40] = {112, 100, 100};  // near 31 only: 31 is merged, so 40 stays
  palette[41] = {200, 50, 50};
  palette[42] = {205, 52, 48};    // near 41 and more frequent: it takes 41
  counts[30] = 50;
  counts[31] = 50;
  counts[40] = 45;
  counts[41] = 45;
  counts[42] = 60;
  ChooseSixteenColours(palette, counts);
  EXPECT_EQ(ChosenColours(), Places({42, 30, 40}, 40));
  EXPECT_EQ(ByteColourMap()[31], 1) << "31 is shown as 30";
  EXPECT_EQ(ByteColourMap()[41], 0) << "41 is shown as 42";
}

// Random palettes crowded with near colours (none near white or black), and
// counts with ties and unused values: the chosen colours are those of a plain
// walk that takes the most frequent value left (the lower of a tie) and drops
// the values near it, until none is left; and every value is mapped as a
// plain search over the chosen colours maps it.
TEST_F(ColourReductionTest, MergingMatchesAPlainWalkThroughTheCounts) {
  std::mt19937 random(5);
  const auto near = [](const RgbColour& a, const RgbColour& b) {
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 && std::abs(a.blue - b.blue) <= 8;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int spread = 20 + round % 60;
    for (int value = 0; value < 256; ++value) {
      palette[value] = {static_cast<uint8_t>(80 + random() % spread), static_cast<uint8_t>(80 + random() % spread),
                        static_cast<uint8_t>(80 + random() % spread)};
      counts[value] = random() % 3 == 0 ? 0 : static_cast<int32_t>(random() % 40);
    }
    ColourCounts left = counts;
    std::vector<uint8_t> walk;
    for (;;) {
      int best = -1;
      for (int value = 0; value < 256; ++value) {
        if (left[value] > 0 && (best < 0 || left[value] > left[best])) best = value;
      }
      if (best < 0) break;
      walk.push_back(static_cast<uint8_t>(best));
      for (int value = 0; value < 256; ++value) {
        if (near(palette[value], palette[best])) left[value] = 0;
      }
    }
    ASSERT_FALSE(walk.empty());
    std::array<uint8_t, 16> expected;
    for (size_t place = 0; place < 16; ++place) expected[place] = walk[std::min(place, walk.size() - 1)];
    StartColourReduction();
    ChooseSixteenColours(palette, counts);
    ASSERT_EQ(ChosenColours(), expected);
    // Every value goes to the nearest chosen colour (the earlier of a tie),
    // shown at the last place that holds it.
    for (int value = 0; value < 256; ++value) {
      int nearest = 0;
      for (int place = 1; place < 16; ++place) {
        const auto distance = [&](int at) {
          const RgbColour& a = palette[value];
          const RgbColour& b = palette[expected[at]];
          return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
        };
        if (distance(place) < distance(nearest)) nearest = place;
      }
      ASSERT_EQ(NearestColours()[value], expected[nearest]) << value;
      int shown = 15;
      while (expected[shown] != expected[nearest]) --shown;
      ASSERT_EQ(ByteColourMap()[value], shown) << value;
    }
  }
}

TEST_F(ColourReductionTest, ReservedPlacesForWhiteAndBlack) {
  struct Case {
    const char* what;
    std::array<uint8_t, 16> places;
  };
  // Used values 1..20 with counts 100 + value, well apart from each other.
  auto useTwenty = [this] {
    for (int v = 1; v <= 20; ++v) {
      palette[v] = {static_cast<uint8_t>(60 + 9 * v), static_cast<uint8_t>(200 - 7 * v), 100};
      counts[v] = 100 + v;
    }
  };
  {
    useTwenty();
    palette[255] = {250, 240, 230};  // near white, never used
    ChooseSixteenColours(palette, counts);
    EXPECT_EQ(ChosenColours(), (std::array<uint8_t, 16>{255, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
  }
  {
    SetUp();
    useTwenty();
    palette[0] = {10, 20, 30};  // black
    ChooseSixteenColours(palette, counts);
    EXPECT_EQ(ChosenColours(), (std::array<uint8_t, 16>{0, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
  }
  {
    SetUp();
    useTwenty();
    palette[7] = {0, 0, 0};      // a used black and a used white
    palette[3] = {255, 255, 255};
    ChooseSixteenColours(palette, counts);
    EXPECT_EQ(ChosenColours(), (std::array<uint8_t, 16>{3, 7, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 6}));
  }
}

TEST_F(ColourReductionTest, FewColoursRepeatTheLastOne) {
  const uint8_t values[] = {40, 7, 99, 180, 3};
  const RgbColour colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}};
  const int32_t valueCounts[] = {50, 40, 40, 30, 10};
  for (int i = 0; i < 5; ++i) {
    palette[values[i]] = colours[i];
    counts[values[i]] = valueCounts[i];
  }
  ChooseSixteenColours(palette, counts);
  // By count, equal counts in value order.
  EXPECT_EQ(ChosenColours(), Places({40, 7, 99, 180, 3}, 3));
  EXPECT_EQ(ByteColourMap()[40], 0);
  EXPECT_EQ(ByteColourMap()[7], 1);
  EXPECT_EQ(ByteColourMap()[99], 2);
  EXPECT_EQ(ByteColourMap()[180], 3);
  EXPECT_EQ(ByteColourMap()[3], 15);
  // Unused entries (100, 150, 200) are nearest to (0, 200, 200): sum 150,
  // against 250 for (0, 0, 200).
  EXPECT_EQ(NearestColours()[0], 3);
  EXPECT_EQ(ChosenPictureColours()[2], (RgbColour{0, 0, 200}));
}

TEST_F(ColourReductionTest, NearestTieGoesToTheEarlierPlace) {
  palette[1] = {100, 100, 100};
  palette[2] = {120, 100, 100};
  palette[3] = {110, 100, 100};  // 10 from both
  counts[1] = 10;
  counts[2] = 20;
  ChooseSixteenColours(palette, counts);
  EXPECT_EQ(ChosenColours()[0], 2);
  EXPECT_EQ(ChosenColours()[1], 1);
  EXPECT_EQ(NearestColours()[3], 2);
}

TEST_F(ColourReductionTest, DefaultPaletteKeepsItsPlaces) {
  SixteenColours colours;
  std::copy(DefaultPalette.begin(), DefaultPalette.end(), colours.begin());
  AssignScreenColours(colours);
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(ColourSlotMap()[i], i);
  EXPECT_EQ(AssignedScreenColours(), colours);
}

TEST_F(ColourReductionTest, GreyLevelsAroundTheReservedColours) {
  AssignScreenColours(GreyPalette);
  const std::array<uint8_t, 16> expected = {0, 1, 2, 3, 4, 5, 6, 7, 13, 8, 9, 10, 14, 11, 12, 15};
  EXPECT_EQ(ColourSlotMap(), expected);
  for (int level = 0; level < 16; ++level) EXPECT_EQ(AssignedScreenColours()[expected[level]], GreyPalette[level]);
}

TEST_F(ColourReductionTest, ReservedChoiceIsNotAPlainMinimum) {
  SixteenColours colours;
  colours.fill(RgbColour{255, 255, 255});
  colours[4] = {0, 0, 19};  // weighted 209, plain 19
  colours[6] = {15, 0, 0};  // weighted 450: within 500 of 209, plain 15 is smaller
  AssignScreenColours(colours);
  EXPECT_EQ(ColourSlotMap()[6], 0);
  EXPECT_EQ(AssignedScreenColours()[0], (RgbColour{15, 0, 0}));
  // Among equal candidates the later one wins: the last whites become white
  // and light grey; grey goes to (0, 0, 19), the rest fill 1 to 12 in order.
  EXPECT_EQ(ColourSlotMap()[15], 15);
  EXPECT_EQ(ColourSlotMap()[14], 14);
  EXPECT_EQ(ColourSlotMap()[4], 13);
  EXPECT_EQ(ColourSlotMap()[0], 1);
  EXPECT_EQ(ColourSlotMap()[13], 12);
}

TEST_F(ColourReductionTest, GreyLevelWeights) {
  struct Case {
    uint8_t red, green, blue, level;
  };
  const Case cases[] = {
      {255, 255, 255, 15}, {255, 0, 0, 4}, {0, 0, 255, 1}, {0, 255, 0, 9}, {0, 0, 0, 0}, {16, 16, 16, 1}, {15, 15, 15, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GreyLevel(c.red, c.green, c.blue), c.level) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
}

}  // namespace
