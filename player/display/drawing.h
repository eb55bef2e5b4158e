// The player's drawing layer over the graphics library: wrappers that keep a
// mirror of the drawing state, the palette, the adapter test and the way out.
#pragma once

#include <cstdint>

#include "player/base/graphics_state.h"
#include "player/base/palettes.h"

// Colour roles of the user interface.
extern uint8_t FrameColour, FaceColour, ShadowColour, LightColour;

// Start-up step: 16 colours, 80 bytes per plane line, the colour roles.
void StartDrawing();

// Asks the video BIOS for EGA information and the display combination code;
// the answer is kept in the mirrors and returned.
AdapterKind DetectAdapter();
// Sets the 16-colour mode of the adapter (EGA 640 x 350, VGA 640 x 480) and
// reads the largest x and y into the mirrors; GraphOk or the library's error.
int EnterGraphics(AdapterKind adapter);
// Back to the text screen (when in graphics), drops a pending I/O error and
// returns to the start directory. Never fails; safe to call more than once.
void LeaveGraphics();

// Wrappers: each calls the library and updates the mirrors.
void SetDrawColour(int16_t colour);                 // colour mod the colour count
void SetFillPattern(uint16_t pattern, uint16_t colour);
void SetLinePattern(bool patterned, uint16_t pattern);
void SetDrawMode(uint16_t mode);                    // 0 copy, 1 XOR
void MovePen(int16_t x, int16_t y);
void SetTextAlign(int16_t horizontal, int16_t vertical);
void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);

// An unpatterned horizontal or vertical line is drawn as a bar, any other
// line with the library's line. Coordinates relative to the viewport.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Solid bar in the mirrored colour, corners included.
void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Sets DAC registers 0 to 63 from the first 16 entries (components divided by
// 4) through the palette register values of the 16 colours; the other
// registers become black. After the end of a vertical retrace.
void SetScreenPalette(const Palette& palette);
// Waits for the vertical retrace bit of the input status register to be set
// and then clear again.
void WaitRetraceEnd();

// Bytes a get-image buffer of the rectangle is given: ((w / 8) + 1) * 4 * h + 8.
int32_t ImageBufferSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
