// RGB PNG files of screen frames, written with libpng.
#pragma once

#include <string>

#include "platform/host/screen_image.h"

// Writes frame to hostPath; false with a short reason when that fails.
bool WritePngFile(const std::string& hostPath, const RgbFrame& frame, std::string* reason);
