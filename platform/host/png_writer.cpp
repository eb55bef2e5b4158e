/*
 * Hands an RGB frame to libpng's simplified write API in one call and turns a failure into a short
 * reason.
 */
#include "platform/host/png_writer.h"

#include <png.h>

bool WritePngFile(const std::string& hostPath, const RgbFrame& frame, std::string* reason) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;  // a recorded run writes up to 60 a second
  // Row stride 0 means tightly packed rows, so frame.pixels must hold width * height * 3 bytes.
  if (png_image_write_to_file(&image, hostPath.c_str(), 0, frame.pixels.data(), 0, nullptr) == 0) {
    *reason = image.message[0] != '\0' ? image.message : "cannot be written";
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
}
