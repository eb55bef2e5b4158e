// Indexed-colour PNG files (8 bits a pixel, one palette), written with libpng:
// pictures as the player stores them, for looking at and for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width * height palette indices, rows top to bottom
  std::vector<uint8_t> palette;  // red, green, blue bytes per entry, 1 to 256 entries
};

// Writes image to hostPath; false with a short reason when that fails.
bool WriteIndexedPng(const std::string& hostPath, const IndexedImage& image, std::string* reason);
