#include "tools/mrqtool/prepare_quantizing.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/base/palettes.h"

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

// The EGA's 16 standard colours, index by index, as its default palette
// registers show them.
constexpr RgbColour EgaColours[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// The player puts the picture colour nearest light grey (191) on index 14
// and the one nearest grey (127) on index 13. With the standard light grey
// (170) among the colours, that would move it onto 14, which the EGA shows
// yellow. So entries 13 and 14 hold those two targets exactly and no pixel
// uses them: every other standard colour keeps its own index. Yellow and
// light magenta are given up for light grey and dark grey, which photos
// need more.
constexpr int EgaUnusedIndices[2] = {13, 14};

bool IsEgaColourUsed(int index) {
  return std::find(std::begin(EgaUnusedIndices), std::end(EgaUnusedIndices), index) == std::end(EgaUnusedIndices);
}

// The 8-bit component the VGA shows for the 6-bit DAC level nearest v.
uint8_t DacLevel(uint8_t v) {
  int six = (v * 63 + 127) / 255;
  return static_cast<uint8_t>((six * 255 + 31) / 63);
}

liq_color Liq(const RgbColour& c) { return liq_color{c.red, c.green, c.blue, 255}; }

int Distance(const liq_color& a, const RgbColour& b) {
  int dr = a.r - b.red, dg = a.g - b.green, db = a.b - b.blue;
  return dr * dr + dg * dg + db * db;
}

// The colours libimagequant finds for the picture, moved onto the DAC grid
// afterwards: that loses less than letting the quantizer posterize to 6 bits
// itself (mean delta E 20.0 against 20.7 on a test photo).
bool VgaColours(const RgbaPicture& picture, std::vector<RgbColour>* colours, std::string* reason) {
  AttrHandle attr(liq_attr_create());
  liq_set_max_colors(attr.get(), 16);
  liq_set_speed(attr.get(), 3);
  ImageHandle image(liq_image_create_rgba(attr.get(), picture.pixels.data(), picture.width, picture.height, 0));
  liq_result* rawResult = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK) {
    *reason = "the colour quantizer failed";
    return false;
  }
  ResultHandle result(rawResult);
  const liq_palette* palette = liq_get_palette(result.get());
  colours->clear();
  for (unsigned i = 0; i < palette->count; ++i) {
    RgbColour c{DacLevel(palette->entries[i].r), DacLevel(palette->entries[i].g), DacLevel(palette->entries[i].b)};
    if (std::find(colours->begin(), colours->end(), c) == colours->end()) colours->push_back(c);
  }
  return true;
}

// Each pixel as an index into colours, dithered towards exactly these colours.
bool Remap(const RgbaPicture& picture, const std::vector<RgbColour>& colours, float dither,
           std::vector<uint8_t>* indices, std::string* reason) {
  AttrHandle attr(liq_attr_create());
  liq_set_max_colors(attr.get(), static_cast<int>(colours.size()));
  ImageHandle image(liq_image_create_rgba(attr.get(), picture.pixels.data(), picture.width, picture.height, 0));
  if (!image) {
    *reason = "the colour quantizer failed";
    return false;
  }
  for (const RgbColour& c : colours) liq_image_add_fixed_color(image.get(), Liq(c));
  liq_result* rawResult = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK) {
    *reason = "the colour quantizer failed";
    return false;
  }
  ResultHandle result(rawResult);
  liq_set_dithering_level(result.get(), dither);
  indices->resize(picture.pixels.size() / 4);
  if (liq_write_remapped_image(result.get(), image.get(), indices->data(), indices->size()) != LIQ_OK) {
    *reason = "the colour quantizer failed";
    return false;
  }
  // The quantizer keeps fixed colours but may store them in another order
  // (and through its gamma, a unit off): each of its entries is the nearest
  // of ours.
  const liq_palette* palette = liq_get_palette(result.get());
  uint8_t ours[256] = {};
  for (unsigned i = 0; i < palette->count; ++i) {
    size_t best = 0;
    for (size_t k = 1; k < colours.size(); ++k) {
      if (Distance(palette->entries[i], colours[k]) < Distance(palette->entries[i], colours[best])) best = k;
    }
    ours[i] = static_cast<uint8_t>(best);
  }
  for (uint8_t& index : *indices) index = ours[index];
  return true;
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
  std::vector<RgbColour> colours;
  std::vector<uint8_t> paletteIndex;  // colours[k] is palette entry paletteIndex[k]
  std::array<RgbColour, 16> palette{};
  if (adapter == TargetAdapter::Ega) {
    for (int i = 0; i < 16; ++i) {
      palette[i] = IsEgaColourUsed(i) ? EgaColours[i] : DefaultPalette[i];
      if (IsEgaColourUsed(i)) {
        colours.push_back(EgaColours[i]);
        paletteIndex.push_back(static_cast<uint8_t>(i));
      }
    }
  } else {
    if (!VgaColours(picture, &colours, reason)) return false;
    // The quantizer takes at least two colours.
    for (RgbColour extra : {RgbColour{0, 0, 0}, RgbColour{255, 255, 255}}) {
      if (colours.size() < 2 && std::find(colours.begin(), colours.end(), extra) == colours.end()) {
        colours.push_back(extra);
      }
    }
    for (size_t k = 0; k < 16; ++k) {
      palette[k] = colours[std::min(k, colours.size() - 1)];
      if (k < colours.size()) paletteIndex.push_back(static_cast<uint8_t>(k));
    }
  }
  std::vector<uint8_t> pixels;
  if (!Remap(picture, colours, dither, &pixels, reason)) return false;
  for (uint8_t& p : pixels) p = paletteIndex[p];
  quantized->width = picture.width;
  quantized->height = picture.height;
  quantized->pixels = std::move(pixels);
  quantized->palette = palette;
  return true;
}
