/*
 * Turns photo files into 16-colour pictures sized for the screen in use. A name counts as a photo
 * by its extension alone; the content is first looked at when it is decoded. PreparePhoto decodes,
 * fits and quantizes in memory and writes no file, so its result can be shown first and handed to
 * SavePreparedPhoto later, if at all. StartPhotoPreparing belongs before the first PreparePhoto.
 */
#include "editor/photo_preparing.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/dos/codepage.h"
#include "player/base/graphics_state.h"
#include "tools/mrqtool/prepare_bmp_writer.h"
#include "tools/mrqtool/prepare_decoding.h"
#include "tools/mrqtool/prepare_dos_names.h"
#include "tools/mrqtool/prepare_quantizing.h"
#include "tools/mrqtool/prepare_scaling.h"

namespace {

// Extensions (capitals) and the formats they name.
constexpr struct {
  const char* extension;
  const char* format;
} PhotoExtensions[] = {{"JPG", "JPEG"}, {"JPEG", "JPEG"}, {"JPE", "JPEG"}, {"PNG", "PNG"},  {"APNG", "PNG"},
                       {"WEBP", "WEBP"}, {"QOI", "QOI"},  {"PBM", "PBM"},  {"PGM", "PGM"}, {"PPM", "PPM"},
                       {"PNM", "PNM"},   {"PAM", "PAM"},  {"SGI", "SGI"},  {"RAS", "SUN"}};

// Looks up what follows the last dot, in capitals: "trip.old.jpe" gives "JPEG". No dot or an
// unlisted extension gives an empty string, which IsPhotoName reads as "not a photo".
std::string ExtensionFormat(const std::string& kamenickyName) {
  size_t dot = kamenickyName.rfind('.');
  if (dot == std::string::npos) return "";
  std::string extension = kamenickyName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(c)));
  for (const auto& photo : PhotoExtensions) {
    if (extension == photo.extension) return photo.format;
  }
  return "";
}

// Prepare's defaults: the whole picture fitted, full error diffusion.
constexpr float Dither = 1.0f;

}  // namespace

void StartPhotoPreparing() {
  StartPictureDecoding();
  StartPictureQuantizing();
}

bool IsPhotoName(const std::string& kamenickyName) { return !ExtensionFormat(kamenickyName).empty(); }

std::string PhotoFormatName(const std::string& kamenickyName) { return ExtensionFormat(kamenickyName); }

bool PreparePhoto(const std::string& hostPath, SixteenColourPicture* prepared, int* originalWidth,
                  int* originalHeight) {
  // largestY is the number of the last row: 349 on a screen of 350 rows, 479 on one of 480.
  const bool ega = Graphics.largestY < 479;
  std::string reason;
  RgbaPicture decoded, fitted;
  // A large photo can exhaust memory in any of the three steps; that ends as an ordinary false.
  // The original size is set right after decoding, so it may be filled in even when false is
  // returned.
  try {
    if (!DecodePicture(hostPath, &decoded, &reason)) return false;
    *originalWidth = decoded.width;
    *originalHeight = decoded.height;
    if (!FitPicture(decoded, FitMode::Fit, ega ? EgaScreen : VgaScreen, &fitted, &reason)) return false;
    // Frees the full-size pixels before the quantizing asks for memory of its own.
    decoded = RgbaPicture{};
    return QuantizePicture(fitted, ega ? TargetAdapter::Ega : TargetAdapter::Vga, Dither, prepared, &reason);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string SavePreparedPhoto(const SixteenColourPicture& prepared, const std::string& photoHostPath,
                              const std::string& hostFolder, std::string* reason) {
  const std::string bytes = FourBitBmpFile(prepared);
  std::string name;
  int fd = CreateUniqueDosFile(hostFolder, photoHostPath, 1, ".BMP", &name, reason);
  if (fd < 0) return "";
  FILE* file = fdopen(fd, "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept at once, because the closing and the unlink below can change errno.
  int error = errno;
  // Without a stream the descriptor is still ours to close; otherwise fclose closes it. Buffered
  // bytes may reach the disk only in fclose, so its failure counts as a failed write, but it does
  // not replace an earlier error.
  if (file == nullptr) close(fd);
  else if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    // A partly written picture must not stay behind under the new name.
    unlink((hostFolder + "/" + name).c_str());
    *reason = std::strerror(error);
    return "";
  }
  return name;
}
