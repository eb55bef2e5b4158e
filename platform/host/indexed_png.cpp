/*
 * Writes a palette image as an 8-bit PNG through libpng, one byte per pixel. Bad input and file
 * errors return directly, while errors raised inside libpng pass through KeepMessage, which fills
 * the caller's reason and jumps back into WriteIndexedPng for the cleanup.
 */
#include "platform/host/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

// libpng reports its errors by a long jump back to the write.
void KeepMessage(png_structp png, png_const_charp message) {
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  *reason = message;
  // libpng does not allow an error handler to return to it.
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WriteIndexedPng(const std::string& hostPath, const IndexedImage& image, std::string* reason) {
  // Three bytes make one entry, so 768 bytes give 256 entries, the most that 8-bit pixels can
  // index.
  size_t entries = image.palette.size() / 3;
  if (image.width <= 0 || image.height <= 0 || entries == 0 || entries > 256 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    *reason = "not a valid indexed image";
    return false;
  }
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (file == nullptr) {
    *reason = "cannot be created";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, KeepMessage, IgnoreWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    // Also accepts a null png, so one path serves both failed creations.
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    *reason = "no memory for the PNG writer";
    return false;
  }
  // Set before the writing calls below, since each may jump here; reason then already holds
  // libpng's message.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (size_t i = 0; i < entries; ++i) {
    colours[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours, static_cast<int>(entries));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(file) != 0) {
    *reason = "cannot be written";
    return false;
  }
  return true;
}
