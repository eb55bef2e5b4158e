// Photos in the picture chooser: the files that mrqtool prepare reads beyond
// the player's own formats, made into 16-colour BMP pictures as prepare makes
// them (fitted to the screen, colours for the adapter in use).
#pragma once

#include <string>

#include "tools/mrqtool/prepare_image.h"

// Start-up step of the decoding and the quantizing.
void StartPhotoPreparing();

// True for the extensions of the photos prepare reads that the player does
// not: JPEG, PNG, WebP, QOI and the netpbm, SGI and Sun raster formats.
bool IsPhotoName(const std::string& kamenickyName);
// The photo's format named by its extension ("JPEG", "PNG", "WEBP", ...).
std::string PhotoFormatName(const std::string& kamenickyName);

// The photo at the host path as prepare makes it for the screen in use (the
// EGA's when the screen has 350 rows): fitted to the screen with its
// proportions, in 16 colours with full dithering. originalWidth and
// originalHeight are the decoded photo's. False when it cannot be read.
bool PreparePhoto(const std::string& hostPath, SixteenColourPicture* prepared, int* originalWidth,
                  int* originalHeight);

// Writes the prepared photo as a BMP file into the host folder under a new
// 8.3 name made from the photo's name (an existing file is never replaced).
// The name, or an empty string with the reason (UTF-8) when it cannot be written.
std::string SavePreparedPhoto(const SixteenColourPicture& prepared, const std::string& photoHostPath,
                              const std::string& hostFolder, std::string* reason);
