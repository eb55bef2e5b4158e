/*
 * Cuts and scales an RGBA picture to the size it takes on the player's screen. FitPicture asks
 * Placement which part shows and how many screen pixels it gets, then copies that part row by row
 * when the two sizes agree and hands it to libswscale when they differ. Both ways read the part in
 * place, through a pointer to its first pixel and the whole picture's row stride.
 */
#include "tools/mrqtool/prepare_scaling.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

struct ScalerFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// A part of the picture, in its own pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

// The part of a width x height picture that the mode shows, and the size
// (width, rows) that part gets on the screen.
void Placement(int width, int height, FitMode mode, const ScreenShape& screen, Area* shown, int* toWidth,
               int* toRows) {
  *shown = Area{0, 0, width, height};
  // Turns a height in square pixels into screen rows: 350 / 480 for the EGA, so 480 becomes 350,
  // and 1 for the VGA.
  const double squareToRows = static_cast<double>(screen.height) / screen.aspectRows;
  const double fitScale =
      std::min(static_cast<double>(screen.width) / width, static_cast<double>(screen.aspectRows) / height);
  const double fillScale =
      std::max(static_cast<double>(screen.width) / width, static_cast<double>(screen.aspectRows) / height);
  switch (mode) {
    case FitMode::Fit:
      *toWidth = std::clamp(static_cast<int>(std::lround(width * fitScale)), 1, screen.width);
      *toRows = std::clamp(static_cast<int>(std::lround(height * fitScale * squareToRows)), 1, screen.height);
      return;
    case FitMode::Fill:
      // Only the middle part that covers the screen is scaled.
      shown->width = std::clamp(static_cast<int>(std::lround(screen.width / fillScale)), 1, width);
      // Source pixels count as square, so the cut is measured against aspectRows: 1000 x 500 on
      // the EGA has fillScale 0.96 and shows 667 x 500.
      shown->height = std::clamp(static_cast<int>(std::lround(screen.aspectRows / fillScale)), 1, height);
      *toWidth = screen.width;
      *toRows = screen.height;
      break;
    case FitMode::None:
      shown->width = std::min(width, screen.width);
      shown->height = std::min(height, screen.height);
      *toWidth = shown->width;
      *toRows = shown->height;
      break;
  }
  // Fit has returned with 0, 0. An odd pixel left over falls to the right or bottom: (1000 - 667)
  // / 2 gives 166.
  shown->x = (width - shown->width) / 2;
  shown->y = (height - shown->height) / 2;
}

}  // namespace

bool FitPicture(const RgbaPicture& picture, FitMode mode, const ScreenShape& screen, RgbaPicture* fitted,
                std::string* reason) {
  Area shown;
  int toWidth = 0, toRows = 0;
  Placement(picture.width, picture.height, mode, screen, &shown, &toWidth, &toRows);
  const size_t sourceStride = static_cast<size_t>(picture.width) * 4;
  const uint8_t* first = picture.pixels.data() + static_cast<size_t>(shown.y) * sourceStride + shown.x * 4;
  fitted->width = toWidth;
  fitted->height = toRows;
  fitted->pixels.assign(static_cast<size_t>(toWidth) * static_cast<size_t>(toRows) * 4, 0);
  // Equal sizes keep the pixels exact; FitMode::None always ends here.
  if (toWidth == shown.width && toRows == shown.height) {
    for (int y = 0; y < toRows; ++y) {
      std::copy_n(first + y * sourceStride, static_cast<size_t>(toWidth) * 4,
                  fitted->pixels.data() + static_cast<size_t>(y) * toWidth * 4);
    }
    return true;
  }
  std::unique_ptr<SwsContext, ScalerFreer> scaler(
      sws_getContext(shown.width, shown.height, AV_PIX_FMT_RGBA, toWidth, toRows, AV_PIX_FMT_RGBA,
                     SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
  if (!scaler) {
    *reason = "the scaler cannot take " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
              " to " + std::to_string(toWidth) + " x " + std::to_string(toRows);
    return false;
  }
  const uint8_t* sourcePlanes[4] = {first, nullptr, nullptr, nullptr};
  // The whole picture's stride, so that each step down skips the columns cut off at the sides.
  int sourceStrides[4] = {static_cast<int>(sourceStride), 0, 0, 0};
  uint8_t* planes[4] = {fitted->pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {toWidth * 4, 0, 0, 0};
  sws_scale(scaler.get(), sourcePlanes, sourceStrides, 0, shown.height, planes, strides);
  return true;
}
