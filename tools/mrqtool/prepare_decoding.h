// Reading a picture file of a still-picture format through FFmpeg (PNG, JPEG,
// WebP, GIF, BMP, TIFF, PCX, PNM and a few more) into opaque 8-bit RGBA, upright.
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

// The reason DecodePicture gives for a file of none of those formats (text,
// an empty file), as against a picture that is damaged or too large.
inline constexpr char NotAPictureFormat[] = "not a picture format that can be read";

// Start-up step: FFmpeg's log goes to the decoding, which reports the
// damage it tells of as the reason of a failure, once, in one line.
void StartPictureDecoding();

// The first image of the file at hostPath. Transparent parts are laid over
// black (the screen around a slide is black); an EXIF orientation is
// applied. Only that file is opened. False with a short reason when the file
// cannot be read, holds no picture of those formats, is larger than 100
// million pixels, or decodes with errors.
bool DecodePicture(const std::string& hostPath, RgbaPicture* picture, std::string* reason);
