// Reading a picture file of any format FFmpeg knows (PNG, JPEG, WebP, GIF,
// BMP, TIFF, PCX and more) into opaque 8-bit RGBA, upright.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

// Start-up step: keeps FFmpeg's own log quiet, so that a failure is reported
// once, by the caller, in one line.
void StartPictureDecoding();

// The first image of the file at hostPath. Transparent parts are laid over
// black (the screen around a slide is black); an EXIF orientation is
// applied. False with a short reason when the file cannot be read.
bool DecodePicture(const std::string& hostPath, RgbaPicture* picture, std::string* reason);
