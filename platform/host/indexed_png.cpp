/*
 * Turns palette indices into an 8-bit PNG, handing libpng's bytes to the caller's sink as they are
 * produced. Begin sets up the libpng structs and sends the header and palette, WriteRow adds one
 * row at a time, and Finish writes the trailer. A libpng error or a failed sink jumps back into
 * whichever of these is running, which copies the message out and calls End. A null png_ thus
 * marks a writer that has nothing in progress.
 */
#include "platform/host/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

// Where libpng's bytes go, and what ended the PNG.
struct IndexedPngWriter::Output {
  PngByteSink sink = nullptr;
  void* context = nullptr;
  std::string message;
};

namespace {

// libpng reports its errors by a long jump back to the call in progress.
void KeepMessage(png_structp png, png_const_charp message) {
  auto* output = static_cast<std::string*>(png_get_error_ptr(png));
  // The first message wins, so the sink's errno text survives the generic "write failed" that
  // follows it.
  if (output->empty()) *output = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

IndexedPngWriter::~IndexedPngWriter() { End(); }

void IndexedPngWriter::End() {
  if (png_ != nullptr) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
  }
  png_ = nullptr;
  info_ = nullptr;
  delete output_;
  output_ = nullptr;
}

bool IndexedPngWriter::Begin(PngByteSink sink, void* context, uint32_t width, uint32_t height,
                             const std::vector<uint8_t>& palette, std::string* reason) {
  End();
  // Integer division drops an incomplete last entry: 7 bytes give 2 colours.
  size_t entries = palette.size() / 3;
  if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX || entries == 0 ||
      entries > 256) {
    *reason = "not a valid indexed image";
    return false;
  }
  output_ = new Output{sink, context, {}};
  // libpng keeps this pointer between calls, so the message lives in the heap-allocated Output
  // until End.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output_->message, KeepMessage, IgnoreWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  png_ = png;
  info_ = info;
  if (info == nullptr) {
    End();
    *reason = "no memory for the PNG writer";
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    *reason = output_->message;
    // End deletes output_, so the message has to be copied out first.
    End();
    return false;
  }
  auto write = [](png_structp writer, png_bytep bytes, png_size_t size) {
    auto* out = static_cast<Output*>(png_get_io_ptr(writer));
    int error = out->sink(out->context, bytes, size);
    if (error != 0) {
      // The temporary strings are destroyed before png_error jumps, since a long jump runs no
      // destructors.
      out->message = std::string("cannot be written: ") + std::strerror(error);
      png_error(writer, "write failed");
    }
  };
  png_set_write_fn(png, output_, write, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (size_t i = 0; i < entries; ++i) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  png_set_PLTE(png, info, colours, static_cast<int>(entries));
  png_write_info(png, info);
  return true;
}

bool IndexedPngWriter::WriteRow(const uint8_t* row, std::string* reason) {
  auto png = static_cast<png_structp>(png_);
  if (png == nullptr) {
    *reason = "the PNG has ended";
    return false;
  }
  // Armed afresh in each method, because the jump target set by Begin died when Begin returned.
  if (setjmp(png_jmpbuf(png)) != 0) {
    *reason = output_->message;
    End();
    return false;
  }
  png_write_row(png, row);
  return true;
}

bool IndexedPngWriter::Finish(std::string* reason) {
  auto png = static_cast<png_structp>(png_);
  if (png == nullptr) {
    *reason = "the PNG has ended";
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    *reason = output_->message;
    End();
    return false;
  }
  png_write_end(png, static_cast<png_infop>(info_));
  End();
  return true;
}
