// Indexed-colour PNG files (8 bits a pixel, one palette), written with libpng
// row by row: pictures as the player stores them, for looking at and for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Takes the PNG bytes as they are made; returns 0, or the errno of a failed
// write, which ends the PNG.
using PngByteSink = int (*)(void* context, const uint8_t* bytes, size_t size);

// One PNG in the making: Begin, height calls of WriteRow, Finish. Each returns
// false with a short reason when the PNG cannot go on; the writer is then
// done and only its destruction is left. Memory stays at about one row.
class IndexedPngWriter {
 public:
  IndexedPngWriter() = default;
  IndexedPngWriter(const IndexedPngWriter&) = delete;
  IndexedPngWriter& operator=(const IndexedPngWriter&) = delete;
  ~IndexedPngWriter();

  // palette: red, green, blue bytes per entry, 1 to 256 entries.
  bool Begin(PngByteSink sink, void* context, uint32_t width, uint32_t height, const std::vector<uint8_t>& palette,
             std::string* reason);
  // width palette indices.
  bool WriteRow(const uint8_t* row, std::string* reason);
  bool Finish(std::string* reason);

 private:
  struct Output;
  void End();

  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  Output* output_ = nullptr;
};
