// The DAC of the VGA adapter: 256 colour registers of three 6-bit values,
// written through ports 3C8/3C9 and read through 3C7/3C9.
#pragma once

#include <cstdint>

struct DacColour {
  uint8_t red = 0, green = 0, blue = 0;  // 0..63
};

// Registers 0..63 to the 64 colours of the EGA palette values (rgbRGB), the
// others black, as the BIOS sets them for a 16-colour mode.
void ResetDac();

void WriteDacWriteIndex(uint8_t value);  // port 3C8
void WriteDacReadIndex(uint8_t value);   // port 3C7
void WriteDacData(uint8_t value);        // port 3C9: red, green, blue, then the next register
uint8_t ReadDacData();                   // port 3C9
uint8_t ReadDacWriteIndex();             // port 3C8

// One register as a whole (the BIOS block load) and as the display reads it.
void SetDacColour(uint8_t index, DacColour colour);
DacColour GetDacColour(uint8_t index);

// The colour of an EGA palette register value (bits rgbRGB: the low three
// at two thirds, the high three at one third), in 6-bit components.
DacColour EgaPaletteColour(uint8_t paletteValue);

// Grows with every register change.
uint32_t DacChanges();
