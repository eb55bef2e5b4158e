#include "tools/mrqtool/prepare_quantizing.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/base/palettes.h"
#include "tools/mrqtool/prepare_scaling.h"

namespace {

struct AttrFreer {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFreer {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFreer {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
using AttrHandle = std::unique_ptr<liq_attr, AttrFreer>;
using ImageHandle = std::unique_ptr<liq_image, ImageFreer>;
using ResultHandle = std::unique_ptr<liq_result, ResultFreer>;

constexpr RgbColour Black{0, 0, 0};
constexpr RgbColour White{255, 255, 255};

// The EGA's 16 standard colours, index by index, as its default palette
// registers show them.
constexpr std::array<RgbColour, 16> EgaColours = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// The player puts the picture colour nearest light grey (191) on index 14
// and the one nearest grey (127) on index 13, and the EGA shows every index
// in its standard colour whatever the palette says. Entry 7 holding the
// standard light grey (170) would be moved onto 14, which shows yellow. So
// entries 13 and 14 hold stand-ins that win those two places against light
// grey and grey (within 63 of light grey's sum of differences and 500 of
// its weighted one; within 126 and 4700 of grey): tinted towards light
// magenta and yellow, so that a VGA or a desktop viewer shows them in a hue
// near the EGA's. Every index then stays where it is, all 16 colours usable.
constexpr RgbColour EgaStandIn13{167, 87, 167};
constexpr RgbColour EgaStandIn14{205, 205, 158};

// The 8-bit component the VGA shows for the 6-bit DAC level nearest v.
uint8_t DacLevel(uint8_t v) {
  int six = (v * 63 + 127) / 255;
  return static_cast<uint8_t>((six * 255 + 31) / 63);
}

// --- colour spaces ------------------------------------------------------------------

// Linear light, 0..1 a component.
struct Linear {
  float r = 0, g = 0, b = 0;
};

// Oklab: lightness and two opponent axes, in which equal distances look
// about equally different.
struct Lab {
  float l = 0, a = 0, b = 0;
};

const std::array<float, 256>& LinearLevels() {
  static const std::array<float, 256> levels = [] {
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v) {
      double s = v / 255.0;
      table[v] = static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return table;
  }();
  return levels;
}

Linear LinearOf(const RgbColour& c) {
  const std::array<float, 256>& levels = LinearLevels();
  return Linear{levels[c.red], levels[c.green], levels[c.blue]};
}

Lab LabOf(const Linear& c) {
  float l = std::cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
  float m = std::cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
  float s = std::cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
  return Lab{0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
             1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
             0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

float Distance(const Lab& x, const Lab& y) {
  float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}

// --- the palette --------------------------------------------------------------------

// A pixel counts as pure black or white when no component is more than one
// step from it: what a scaled area of pure black or white becomes.
bool IsPure(const uint8_t* p, const RgbColour& pure) {
  return std::abs(p[0] - pure.red) <= 1 && std::abs(p[1] - pure.green) <= 1 && std::abs(p[2] - pure.blue) <= 1;
}

// A photo has enough pure black or white for an entry of its own when that
// colour covers at least one pixel in 500.
bool HasArea(const RgbaPicture& picture, const RgbColour& pure) {
  size_t count = 0, pixels = picture.pixels.size() / 4;
  for (size_t i = 0; i < pixels; ++i) count += IsPure(&picture.pixels[i * 4], pure);
  return count * 500 >= pixels;
}

// The colours libimagequant finds for the picture, on the DAC's levels,
// with black and white among them where they are fixed.
bool VgaColours(const RgbaPicture& picture, const std::vector<RgbColour>& fixed, std::vector<RgbColour>* colours,
                std::string* reason) {
  AttrHandle attr(liq_attr_create());
  liq_set_max_colors(attr.get(), 16);
  liq_set_speed(attr.get(), 3);
  ImageHandle image(liq_image_create_rgba(attr.get(), picture.pixels.data(), picture.width, picture.height, 0));
  if (!image) {
    *reason = "the colour quantizer failed";
    return false;
  }
  for (const RgbColour& c : fixed) liq_image_add_fixed_color(image.get(), liq_color{c.red, c.green, c.blue, 255});
  liq_result* rawResult = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK) {
    *reason = "the colour quantizer failed";
    return false;
  }
  ResultHandle result(rawResult);
  const liq_palette* palette = liq_get_palette(result.get());
  *colours = fixed;
  for (unsigned i = 0; i < palette->count; ++i) {
    RgbColour c{DacLevel(palette->entries[i].r), DacLevel(palette->entries[i].g), DacLevel(palette->entries[i].b)};
    // The quantizer may give a fixed colour back a unit off (through its gamma).
    for (const RgbColour& f : fixed) {
      if (std::abs(c.red - f.red) + std::abs(c.green - f.green) + std::abs(c.blue - f.blue) <= 12) c = f;
    }
    if (std::find(colours->begin(), colours->end(), c) == colours->end()) colours->push_back(c);
  }
  return true;
}

// --- dithering ----------------------------------------------------------------------

// The share of the error passed on at full dithering. With a palette made
// for the picture, passing all of it makes more noise than it saves (on
// photos, with the error cut at black and full light: mean delta E 2000
// 4.51 and blurred 2.34 at 1, 4.10 and 2.17 at 0.85); the EGA's fixed colours, far apart, need all of it to mix the
// colours between them.
constexpr float VgaDiffusion = 0.85f;
constexpr float EgaDiffusion = 1.0f;

// How far beyond black and full light a pixel with its error may reach.
// Cut at the ends, the error a colour outside the palette's reach leaves
// is lost and the mix drifts (on the EGA a golden yellow, with no colour as
// low in blue, came out greyish); unbounded, it piles up into streaks. With
// 0.15 the photos' blurred delta E 2000 fell from 2.17 to 2.10 on the VGA
// and from 6.16 to 4.19 on the EGA.
constexpr float ErrorReach = 0.15f;

// Each pixel as an index into shown, the colours the screen shows: error
// diffusion (Floyd-Steinberg, serpentine) in linear light, so that an area's
// mix of colours has the area's own light, each pixel taking the colour
// nearest in Oklab to what it should show. strength is the share of each
// pixel's error passed on. A pure black or white pixel takes that colour
// when it is among them and passes no error on.
void Diffuse(const RgbaPicture& picture, const std::vector<RgbColour>& shown, float strength,
             std::vector<uint8_t>* indices) {
  const int width = picture.width, height = picture.height;
  const int count = static_cast<int>(shown.size());
  std::vector<Linear> linear(count);
  std::vector<Lab> lab(count);
  for (int k = 0; k < count; ++k) {
    linear[k] = LinearOf(shown[k]);
    lab[k] = LabOf(linear[k]);
  }
  auto indexOf = [&](const RgbColour& c) {
    auto it = std::find(shown.begin(), shown.end(), c);
    return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
  };
  const int black = indexOf(Black), white = indexOf(White);
  const std::array<float, 256>& levels = LinearLevels();
  // The errors for this row and the next, with a pixel of margin each side.
  std::vector<Linear> here(width + 2), next(width + 2);
  indices->resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const bool leftward = y % 2 == 1;
    const int step = leftward ? -1 : 1;
    std::fill(next.begin(), next.end(), Linear{});
    for (int i = 0; i < width; ++i) {
      const int x = leftward ? width - 1 - i : i;
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * width + x) * 4];
      uint8_t& index = (*indices)[static_cast<size_t>(y) * width + x];
      if (black >= 0 && IsPure(p, Black)) {
        index = static_cast<uint8_t>(black);
        continue;
      }
      if (white >= 0 && IsPure(p, White)) {
        index = static_cast<uint8_t>(white);
        continue;
      }
      const Linear& error = here[x + 1];
      const Linear want{std::clamp(levels[p[0]] + error.r, -ErrorReach, 1 + ErrorReach),
                        std::clamp(levels[p[1]] + error.g, -ErrorReach, 1 + ErrorReach),
                        std::clamp(levels[p[2]] + error.b, -ErrorReach, 1 + ErrorReach)};
      const Lab wantLab = LabOf(want);
      int best = 0;
      float bestDistance = Distance(wantLab, lab[0]);
      for (int k = 1; k < count; ++k) {
        float d = Distance(wantLab, lab[k]);
        if (d < bestDistance) {
          bestDistance = d;
          best = k;
        }
      }
      index = static_cast<uint8_t>(best);
      const Linear left{(want.r - linear[best].r) * strength, (want.g - linear[best].g) * strength,
                        (want.b - linear[best].b) * strength};
      auto spread = [&](Linear& to, float share) {
        to.r += left.r * share;
        to.g += left.g * share;
        to.b += left.b * share;
      };
      spread(here[x + 1 + step], 7.0f / 16);
      spread(next[x + 1 - step], 3.0f / 16);
      spread(next[x + 1], 5.0f / 16);
      spread(next[x + 1 + step], 1.0f / 16);
    }
    std::swap(here, next);
  }
}

}  // namespace

void StartPictureQuantizing() {
  if (std::getenv("OMP_NUM_THREADS") != nullptr) return;
  // libimagequant brings its OpenMP runtime along; mrqtool does not link
  // one of its own, so the setting is looked up in the loaded runtime.
  using SetThreads = void (*)(int);
  if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) setThreads(1);
}

bool QuantizePicture(const RgbaPicture& picture, TargetAdapter adapter, float dither,
                     SixteenColourPicture* quantized, std::string* reason) {
  std::vector<RgbColour> shown;  // what the screen shows for palette entry k
  std::array<RgbColour, 16> palette{};
  if (adapter == TargetAdapter::Ega) {
    shown.assign(EgaColours.begin(), EgaColours.end());
    std::copy(EgaColours.begin(), EgaColours.end(), palette.begin());
    palette[13] = EgaStandIn13;
    palette[14] = EgaStandIn14;
  } else {
    // Black is entry 0 when the screen shows some of it around the picture,
    // and black and white each have an entry when the photo has areas of
    // them, so that these stay pure.
    std::vector<RgbColour> fixed;
    const bool fillsScreen = picture.width >= VgaScreen.width && picture.height >= VgaScreen.height;
    if (!fillsScreen || HasArea(picture, Black)) fixed.push_back(Black);
    if (HasArea(picture, White)) fixed.push_back(White);
    if (!VgaColours(picture, fixed, &shown, reason)) return false;
    // The ditherer takes at least two colours.
    for (RgbColour extra : {Black, White}) {
      if (shown.size() < 2 && std::find(shown.begin(), shown.end(), extra) == shown.end()) shown.push_back(extra);
    }
    for (size_t k = 0; k < 16; ++k) palette[k] = shown[std::min(k, shown.size() - 1)];
  }
  quantized->width = picture.width;
  quantized->height = picture.height;
  Diffuse(picture, shown, dither * (adapter == TargetAdapter::Ega ? EgaDiffusion : VgaDiffusion),
          &quantized->pixels);
  quantized->palette = palette;
  return true;
}
