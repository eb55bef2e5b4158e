/*
 * Turns the four video planes into RGB in two steps: plane bits are gathered into one 4-bit value
 * per pixel, then each value is looked up in a 16-entry colour table. A capture takes both the
 * planes and the colours as they are at the call, while pixel values kept from earlier can be
 * coloured with a table saved alongside them.
 */
#include "platform/host/screen_image.h"

#include "platform/dos/machine_config.h"
#include "platform/video/attribute_controller.h"
#include "platform/video/dac.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_memory.h"

namespace {

constexpr int BytesPerLine = 80;

// Adding 31, half the divisor rounded down, rounds to nearest: 21 gives (5355 + 31) / 63 = 85, and
// 63 gives 255.
uint8_t Level(uint8_t sixBits) { return static_cast<uint8_t>((sixBits * 255 + 31) / 63); }

}  // namespace

void ReadPixelValues(int width, int height, std::vector<uint8_t>* values) {
  values->assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* pixel = values->data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x += 8) {
      const uint16_t offset = static_cast<uint16_t>(y * BytesPerLine + x / 8);
      uint8_t planes[VideoPlaneCount];
      for (int p = 0; p < VideoPlaneCount; ++p) planes[p] = VideoPlane(p)[offset];
      // Bit 7 is the leftmost pixel. The second condition cuts the last byte short when width is
      // no multiple of 8: width 12 takes only bits 7 to 4 of the second byte.
      for (int bit = 7; bit >= 0 && x + 7 - bit < width; --bit) {
        *pixel++ = static_cast<uint8_t>(((planes[0] >> bit) & 1) | (((planes[1] >> bit) & 1) << 1) |
                                        (((planes[2] >> bit) & 1) << 2) | (((planes[3] >> bit) & 1) << 3));
      }
    }
  }
}

ScreenColours CurrentScreenColours() {
  ScreenColours colours;
  const bool ega = Machine().adapter == EmulatedAdapter::Ega;
  for (uint8_t value = 0; value < 16; ++value) {
    const DacColour colour =
        ega ? EgaPaletteColour(AttributePaletteValue(value)) : GetDacColour(AttributeDacIndex(value));
    colours.rgb[value][0] = Level(colour.red);
    colours.rgb[value][1] = Level(colour.green);
    colours.rgb[value][2] = Level(colour.blue);
  }
  return colours;
}

void ColourPixelValues(const std::vector<uint8_t>& values, int width, int height, RgbFrame* frame) {
  ColourPixelValues(values, width, height, CurrentScreenColours(), frame);
}

void ColourPixelValues(const std::vector<uint8_t>& values, int width, int height, const ScreenColours& colours,
                       RgbFrame* frame) {
  frame->width = width;
  frame->height = height;
  // The loop below runs over values, not over this size, so values must hold exactly width *
  // height entries.
  frame->pixels.resize(static_cast<size_t>(width) * height * 3);
  uint8_t* out = frame->pixels.data();
  for (size_t i = 0; i < values.size(); ++i) {
    const uint8_t* rgb = colours.rgb[values[i] & 0x0F];
    *out++ = rgb[0];
    *out++ = rgb[1];
    *out++ = rgb[2];
  }
}

bool CaptureScreen(RgbFrame* frame) {
  int width, height;
  if (!GraphicsScreenSize(&width, &height)) return false;
  std::vector<uint8_t> values;
  ReadPixelValues(width, height, &values);
  ColourPixelValues(values, width, height, frame);
  return true;
}

// The unsigned sum can wrap, so compare two readings for inequality, not for order.
uint32_t ScreenChanges() { return VideoMemoryChanges() + AttributeChanges() + DacChanges(); }
