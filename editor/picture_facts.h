// What the player makes of a picture file, found by loading it as a slide
// does: its format, size and colours, or why it does not show.
#pragma once

#include <cstdint>
#include <string>

struct PictureFacts {
  std::string format;  // "PCX", "GIF", "TIFF", "BMP"; empty when not recognised
  bool headerRead = false;
  uint16_t width = 0, height = 0, depth = 0;
  int16_t result = 0;  // of LoadPicture: 0 when the player shows it
};

// Loads the picture at the DOS path into the picture store (the screen
// palette is left alone).
PictureFacts ReadPictureFacts(const std::string& dosPath);

// The facts in lines broken at character 13, for the picture chooser:
// format, size, depth, then whether the player shows the picture or why not.
std::string FactsInLines(const PictureFacts& facts);

// The facts on one line, for the editor's bottom line: "PCX, 640 x 480
// bodů, 16 barev", or why the picture does not show.
std::string FactsInOneLine(const PictureFacts& facts);
