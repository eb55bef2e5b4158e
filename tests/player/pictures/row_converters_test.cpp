#include "player/pictures/row_converters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/pictures/colour_reduction.h"

namespace {

// Screen colours the tables below stand for: nibbles and grey levels by
// slot, byte values by slot of their picture colour.
int Slot(int colour) { return (colour * 7 + 3) % 16; }
int ByteColour(int value) { return Slot((value / 3) % 16); }

// Colour of pixel x of a PlanarRow, read plane by plane.
int PlanarPixel(const uint8_t* row, int planeBytes, int x) {
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) colour |= (row[plane * planeBytes + x / 8] >> (7 - x % 8) & 1) << plane;
  return colour;
}

struct Shape {
  uint16_t width, rows, stride;  // stride: bytes from one input row to the next
};

class RowConvertersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int v = 0; v < 256; ++v) {
      slotBits[v] = PlaneBitsOf(static_cast<uint8_t>(Slot(v % 16)));
      byteBits[v] = PlaneBitsOf(static_cast<uint8_t>(ByteColour(v)));
    }
  }

  // Runs a converter over rows of exactly the given size (so that a read past
  // them shows under the address sanitizer) and checks every pixel against
  // expected(row, x); bits past the width must stay clear.
  template <typename Expected>
  void Check(RowConverter convert, const Shape& shape, const std::vector<uint8_t>& input, const PlaneBitsTable& bits,
             Expected expected) {
    int planeBytes = (shape.width + 7) / 8;
    std::vector<uint8_t> output(static_cast<size_t>(shape.rows) * 4 * planeBytes, 0xA5);
    convert(input.data(), shape.rows, shape.stride, shape.width, PlacePlaneBits(bits), output.data());
    for (int r = 0; r < shape.rows; ++r) {
      const uint8_t* row = output.data() + r * 4 * planeBytes;
      for (int x = 0; x < shape.width; ++x) {
        ASSERT_EQ(PlanarPixel(row, planeBytes, x), expected(input.data() + r * shape.stride, x))
            << "width " << shape.width << " row " << r << " pixel " << x;
      }
    }
  }

  static std::vector<uint8_t> Input(const Shape& shape, int usedBytes) {
    std::vector<uint8_t> input(static_cast<size_t>((shape.rows - 1) * shape.stride + usedBytes));
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 37 + i / 7);
    return input;
  }

  PlaneBitsTable slotBits;
  PlaneBitsTable byteBits;
};

const Shape Shapes[] = {{16, 1, 0}, {10, 3, 0}, {13, 2, 0}, {1, 4, 0},  {17, 2, 0}, {33, 1, 0},  {8, 2, 0},
                        {9, 2, 0},  {15, 1, 0}, {31, 2, 0}, {32, 2, 0}, {64, 1, 0}, {95, 2, 0}, {640, 2, 0}};

// The vector converters' two paths: the vector code where the processor has
// it, and the plain code.
const bool VectorPaths[] = {true, false};

TEST_F(RowConvertersTest, MonoCopiesEachByteToAllPlanes) {
  for (Shape shape : Shapes) {
    int bytes = (shape.width + 7) / 8;
    shape.stride = static_cast<uint16_t>(bytes + 1);
    Check(ConvertMonoRows, shape, Input(shape, bytes), slotBits,
          [](const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8) & 1) ? 15 : 0; });
  }
}

TEST_F(RowConvertersTest, NibblesGoThroughTheirTable) {
  for (Shape shape : Shapes) {
    int bytes = (shape.width * 4 + 7) / 8;
    shape.stride = static_cast<uint16_t>(bytes + 3);
    Check(ConvertNibbleRows, shape, Input(shape, bytes), slotBits, [](const uint8_t* row, int x) {
      int nibble = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
      return Slot(nibble);
    });
  }
}

TEST_F(RowConvertersTest, BytesGoThroughTheirTable) {
  for (const bool vector : VectorPaths) {
    SCOPED_TRACE(vector ? "vector code" : "plain code");
    AllowVectorConverters(vector);
    for (Shape shape : Shapes) {
      shape.stride = static_cast<uint16_t>(shape.width + 5);
      Check(ConvertByteRows, shape, Input(shape, shape.width), byteBits,
            [](const uint8_t* row, int x) { return ByteColour(row[x]); });
    }
  }
  AllowVectorConverters(true);
}

TEST_F(RowConvertersTest, TrueColourPixelsBecomeGreyLevels) {
  for (const bool vector : VectorPaths) {
    SCOPED_TRACE(vector ? "vector code" : "plain code");
    AllowVectorConverters(vector);
    for (Shape shape : Shapes) {
      shape.stride = static_cast<uint16_t>(shape.width * 3 + 1);
      Check(ConvertBgrRows, shape, Input(shape, shape.width * 3), slotBits, [](const uint8_t* row, int x) {
        const uint8_t* p = row + 3 * x;  // blue, green, red
        return Slot((30 * p[2] + 59 * p[1] + 11 * p[0]) / 1600);
      });
      Check(ConvertRgbRows, shape, Input(shape, shape.width * 3), slotBits, [](const uint8_t* row, int x) {
        const uint8_t* p = row + 3 * x;  // red, green, blue
        return Slot((30 * p[0] + 59 * p[1] + 11 * p[2]) / 1600);
      });
    }
  }
  AllowVectorConverters(true);
}

// Every colour there is, a row of all blues for each red and green, in
// both byte orders and on both paths: each must get the level GreyLevel
// gives it.
TEST_F(RowConvertersTest, EveryTrueColourGetsItsGreyLevel) {
  const PlacedPlaneBits placed = PlacePlaneBits(slotBits);
  std::vector<uint8_t> input(256 * 256 * 3);
  std::vector<uint8_t> output(256 * 4 * 32);
  for (const bool vector : VectorPaths) {
    AllowVectorConverters(vector);
    for (const bool redFirst : {false, true}) {
      SCOPED_TRACE(std::string(redFirst ? "red first" : "blue first") + (vector ? ", vector code" : ", plain code"));
      for (int red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
          for (int blue = 0; blue < 256; ++blue) {
            uint8_t* pixel = &input[(green * 256 + blue) * 3];
            pixel[0] = static_cast<uint8_t>(redFirst ? red : blue);
            pixel[1] = static_cast<uint8_t>(green);
            pixel[2] = static_cast<uint8_t>(redFirst ? blue : red);
          }
        }
        (redFirst ? ConvertRgbRows : ConvertBgrRows)(input.data(), 256, 256 * 3, 256, placed, output.data());
        for (int green = 0; green < 256; ++green) {
          for (int blue = 0; blue < 256; ++blue) {
            const int level =
                GreyLevel(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
            ASSERT_EQ(PlanarPixel(output.data() + green * 4 * 32, 32, blue), Slot(level))
                << "red " << red << " green " << green << " blue " << blue;
          }
        }
      }
    }
  }
  AllowVectorConverters(true);
}

// Rows of colour 15 whose width ends inside a byte, and whose copies with
// zeros behind them would give the colour of zero past the width.
TEST_F(RowConvertersTest, BitsPastTheWidthStayClear) {
  const uint8_t white[3 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
  const std::vector<uint8_t> fifteens(43, 15);
  for (int v = 0; v < 256; ++v) slotBits[v] = PlaneBitsOf(15);
  for (const bool vector : VectorPaths) {
    SCOPED_TRACE(vector ? "vector code" : "plain code");
    AllowVectorConverters(vector);
    uint8_t output[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ConvertBgrRows(white, 1, 9, 3, PlacePlaneBits(slotBits), output);
    for (uint8_t byte : output) EXPECT_EQ(byte, 0xE0);
    // 43 pixels: five whole bytes a plane, then three pixels.
    std::vector<uint8_t> planes(4 * 6, 0xA5);
    ConvertByteRows(fifteens.data(), 1, 43, 43, PlacePlaneBits(slotBits), planes.data());
    for (int plane = 0; plane < 4; ++plane) {
      for (int k = 0; k < 6; ++k) EXPECT_EQ(planes[plane * 6 + k], k < 5 ? 0xFF : 0xE0) << plane << " " << k;
    }
  }
  AllowVectorConverters(true);
}

}  // namespace
