// Fitting a picture to the player's screen: scaled with a Lanczos filter
// (libswscale) to fit or fill 640 x 480, or 640 x 350 with the EGA's tall
// pixels taken into account, or cut to the screen without scaling.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

enum class FitMode {
  Fit,   // the whole picture, as large as the screen allows
  Fill,  // the whole screen, the picture's overflow cut off around its centre
  None,  // pixel for pixel, a picture larger than the screen cut around its centre
};

struct ScreenShape {
  int width = 640, height = 480;  // pixels
  // The screen's height counted in pixels as wide as they are tall: the
  // EGA's 350 rows fill the same 4:3 screen as the VGA's 480.
  int aspectRows = 480;
};

constexpr ScreenShape VgaScreen{640, 480, 480};
constexpr ScreenShape EgaScreen{640, 350, 480};

// The picture as it goes on the screen: at most screen.width x screen.height.
// False with a short reason when the scaler fails.
bool FitPicture(const RgbaPicture& picture, FitMode mode, const ScreenShape& screen, RgbaPicture* fitted,
                std::string* reason);
