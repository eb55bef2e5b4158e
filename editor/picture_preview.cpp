/*
 * Makes quarter-size previews of pictures and draws them beside the dialog's controls. Both
 * sources, the picture store and a prepared photo, are placed as on the full screen and then
 * sampled at every fourth point each way, so margins appear in colour 0. DrawPreview assigns the
 * 16 picture colours to screen colours; except on the EGA it also sets the screen palette, which
 * stays changed until EndPreviewColours. An empty pixel list means that there is no preview.
 */
#include "editor/picture_preview.h"

#include <algorithm>

#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/base/io_error.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/input/mouse.h"

namespace {

// The screen colours the preview may set, and those of the toolkit it uses
// as they are.
constexpr int FirstFreeColour = 1, LastFreeColour = 12;
std::array<int, 4> ToolkitColours() { return {FrameColour, ShadowColour, FaceColour, LightColour}; }
// A colour this close to one of the toolkit's (squared distance) is shown in it.
constexpr int NearToolkitColour = 3 * 16 * 16;

// Stays squared, as it is only compared. Colours 16 apart in each channel give 3 * 256 = 768,
// which still counts as near.
int Distance(const RgbColour& a, const RgbColour& b) {
  int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

bool Ega() { return Graphics.largestY < 479; }

// Where the player's slide step puts a picture of this size: centred, x
// rounded down to a byte of the planes, 0 when the picture is as large as the screen.
void PictureOrigin(int width, int height, int* x0, int* y0) {
  // On a screen 640 wide a picture of 600 gives (639 - 600) / 2 = 19, rounded down to 16. A
  // full-width picture gives 0.
  int x = (Graphics.largestX - width) / 2;
  *x0 = x > 0 ? x / 8 * 8 : 0;
  int y = Graphics.largestY - height;
  *y0 = y > 0 ? y / 2 : 0;
}

// An empty preview of the screen's quarter size, colour 0 all over.
PicturePreview BlankPreview(const std::array<RgbColour, 16>& palette) {
  PicturePreview preview;
  preview.width = PreviewWidth();
  preview.height = PreviewHeight();
  preview.pixels.assign(static_cast<size_t>(preview.width) * preview.height, 0);
  preview.palette = palette;
  return preview;
}

// The sampled screen point of a preview pixel.
int Sample(int previewCoordinate) { return previewCoordinate * 4 + 1; }

}  // namespace

// A quarter of the screen: 160 x 120 for 640 x 480, 160 x 87 for 640 x 350.
int PreviewWidth() { return (Graphics.largestX + 1) / 4; }
int PreviewHeight() { return (Graphics.largestY + 1) / 4; }

PicturePreview PreviewOfStoredPicture() {
  std::array<RgbColour, 16> palette;
  std::copy_n(PicturePalette.begin(), 16, palette.begin());
  PicturePreview preview = BlankPreview(palette);
  const PictureGeometry& geometry = StreamBuffer.geometry;
  const int width = geometry.width, height = geometry.height;
  if (width <= 0 || height <= 0) return PicturePreview{};
  // A stored row is four bit planes one after another, each padded to whole bytes: 640 pixels take
  // 80 bytes per plane and 320 per row, 641 pixels take 81 and 324.
  const size_t planeBytes = static_cast<size_t>(width + 7) / 8;
  const size_t rowBytes = 4 * planeBytes;
  // The store is read with a 16-bit byte count, so a longer row could not be fetched in one call.
  if (rowBytes > 0xFFFF) return PicturePreview{};
  int x0, y0;
  PictureOrigin(width, height, &x0, &y0);
  std::vector<uint8_t> row(rowBytes);
  for (int py = 0; py < preview.height; ++py) {
    // Preview rows that fall above or below the picture keep colour 0.
    int r = Sample(py) - y0;
    if (r < 0 || r >= height) continue;
    SeekPictureStore(static_cast<int32_t>(r * rowBytes));
    ReadPictureStore(row.data(), static_cast<uint16_t>(rowBytes));
    // A failed read gives no preview rather than half of one. Access to the store is ended on this
    // way out as well.
    if (TakeIoError() != 0) {
      EndPictureStoreAccess();
      return PicturePreview{};
    }
    for (int px = 0; px < preview.width; ++px) {
      int c = Sample(px) - x0;
      if (c < 0 || c >= width) continue;
      uint8_t index = 0;
      for (size_t plane = 0; plane < 4; ++plane) {
        // Each plane supplies one bit of the colour, plane 0 the lowest. Point 10 is in byte 1
        // under mask 0x20; set in planes 0 and 2, it gives colour 5.
        if (row[plane * planeBytes + static_cast<size_t>(c) / 8] & (0x80 >> (c % 8))) index |= 1 << plane;
      }
      preview.pixels[static_cast<size_t>(py) * preview.width + px] = index;
    }
  }
  EndPictureStoreAccess();
  return preview;
}

// The same placing and sampling for a picture held in memory with one array element per pixel, so
// no planes have to be put together.
PicturePreview PreviewOfPicture(const SixteenColourPicture& picture) {
  PicturePreview preview = BlankPreview(picture.palette);
  int x0, y0;
  PictureOrigin(picture.width, picture.height, &x0, &y0);
  for (int py = 0; py < preview.height; ++py) {
    int r = Sample(py) - y0;
    if (r < 0 || r >= picture.height) continue;
    for (int px = 0; px < preview.width; ++px) {
      int c = Sample(px) - x0;
      if (c < 0 || c >= picture.width) continue;
      preview.pixels[static_cast<size_t>(py) * preview.width + px] =
          picture.pixels[static_cast<size_t>(r) * picture.width + c];
    }
  }
  return preview;
}

void DrawPreview(const PicturePreview& preview, int16_t x, int16_t y) {
  if (preview.pixels.empty()) return;
  // Screen colour of every picture index.
  std::array<int, 16> screen{};
  // On the EGA this mapping stays: picture colours are drawn with the screen colours of the same
  // number.
  for (int i = 0; i < 16; ++i) screen[i] = i;
  if (!Ega()) {
    std::array<int, 16> used{};
    for (uint8_t index : preview.pixels) ++used[index & 15];
    // Colours near the toolkit's take those; the others are merged, the
    // closest two at a time (weighted by their pixels), until the free
    // colours hold them.
    struct Cluster {
      RgbColour colour;
      int pixels;
      std::vector<int> indices;
    };
    std::vector<Cluster> clusters;
    for (int i = 0; i < 16; ++i) {
      // Colours without a pixel in the preview take up no free screen colour.
      if (used[i] == 0) continue;
      const RgbColour& colour = preview.palette[i];
      int nearest = -1;
      for (int toolkit : ToolkitColours()) {
        if (Distance(colour, DefaultPalette[toolkit]) <= NearToolkitColour) nearest = toolkit;
      }
      if (nearest >= 0) screen[i] = nearest;
      else clusters.push_back({colour, used[i], {i}});
    }
    // There are 12 free colours and at most 16 clusters, so at most four merges are needed.
    while (clusters.size() > LastFreeColour - FirstFreeColour + 1) {
      size_t a = 0, b = 1;
      for (size_t i = 0; i < clusters.size(); ++i) {
        for (size_t j = i + 1; j < clusters.size(); ++j) {
          if (Distance(clusters[i].colour, clusters[j].colour) < Distance(clusters[a].colour, clusters[b].colour)) {
            a = i;
            b = j;
          }
        }
      }
      // a is below b, so erasing b at the end leaves cluster a in place; from must not be used
      // after that.
      Cluster& into = clusters[a];
      const Cluster& from = clusters[b];
      const long total = long{into.pixels} + from.pixels;
      // Average weighted by pixels, rounded to nearest: 100 with 3 pixels and 200 with 1 give (300
      // + 200 + 2) / 4 = 125. It reads into.pixels, so that count is raised only after the mixing.
      auto mix = [&](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>((long{p} * into.pixels + long{q} * from.pixels + total / 2) / total);
      };
      into.colour = {mix(into.colour.red, from.colour.red), mix(into.colour.green, from.colour.green),
                     mix(into.colour.blue, from.colour.blue)};
      into.pixels = static_cast<int>(total);
      into.indices.insert(into.indices.end(), from.indices.begin(), from.indices.end());
      clusters.erase(clusters.begin() + static_cast<long>(b));
    }
    Palette colours{};
    // Starts from the standard colours, so the toolkit's and the free ones not needed keep theirs.
    std::copy(DefaultPalette.begin(), DefaultPalette.end(), colours.begin());
    for (size_t k = 0; k < clusters.size(); ++k) {
      const int free = FirstFreeColour + static_cast<int>(k);
      colours[free] = clusters[k].colour;
      // Every picture colour merged into the cluster is shown in its one screen colour.
      for (int index : clusters[k].indices) screen[index] = free;
    }
    SetScreenPalette(colours);
  }
  // Runs of one colour along each row, as lines.
  HideMouse();
  for (int py = 0; py < preview.height; ++py) {
    const uint8_t* row = preview.pixels.data() + static_cast<size_t>(py) * preview.width;
    int start = 0;
    for (int px = 1; px <= preview.width; ++px) {
      if (px < preview.width && screen[row[px] & 15] == screen[row[start] & 15]) continue;
      SetDrawColour(static_cast<int16_t>(screen[row[start] & 15]));
      DrawLine(static_cast<int16_t>(x + start), static_cast<int16_t>(y + py), static_cast<int16_t>(x + px - 1),
               static_cast<int16_t>(y + py));
      start = px;
    }
  }
  ShowMouse();
}

void EndPreviewColours() {
  // DrawPreview leaves the EGA's palette alone, so there is nothing to put back.
  if (Ega()) return;
  Palette colours{};
  std::copy(DefaultPalette.begin(), DefaultPalette.end(), colours.begin());
  SetScreenPalette(colours);
}
