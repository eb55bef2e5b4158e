// The 16-colour graphics library of the emulated PC with its built-in EGA/VGA
// driver: 640 x 350 and 640 x 480 in 16 colours, drawn through the planes.
#pragma once

#include <cstdint>

enum class GraphDriver { Ega, Vga };
constexpr int GraphOk = 0;
constexpr int GraphNotDetected = -2;
constexpr int GraphError = -11;  // an invalid argument: the call changed nothing

// Line styles, fill patterns and write/put operations as the library numbers them.
constexpr int SolidLine = 0, UserBitLine = 4;
constexpr int NormalWidth = 1;
constexpr int EmptyFill = 0, SolidFill = 1;
constexpr int CopyPut = 0, XorPut = 1, OrPut = 2, AndPut = 3, NotPut = 4;
constexpr int LeftText = 0, CenterText = 1, RightText = 2;
constexpr int BottomText = 0, TopText = 2;

// Sets the mode (EGA 640 x 350 or VGA 640 x 480, 16 colours, the viewport the
// whole screen, colour 15, solid fill in colour 15, solid lines, copy mode,
// text left and top) through the video BIOS, which clears the planes and
// resets the registers and palette, and opens the display. The result is
// GraphOk, or GraphNotDetected when the emulated adapter cannot show the
// mode (VGA needs MRQ_ADAPTER=vga, EGA vga or ega); GraphResult returns it too.
int InitGraph(GraphDriver driver);
// The result of the last call that reports one; reading it resets it to GraphOk.
int GraphResult();
// Back to the text screen: writes the script's exit snapshot, closes the display.
void CloseGraph();
bool InGraphicsMode();
int GetMaxX();
int GetMaxY();

// Drawing state. Coordinates of the drawing operations are relative to the
// viewport's top-left corner and are clipped to it when clip is on (and to
// the screen always). A viewport outside the screen or with its corners the
// wrong way round is refused with GraphError.
struct ViewportSettings {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = true;
};
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);  // also moves to (0, 0)
ViewportSettings GetViewSettings();
void SetColor(int colour);    // colours 0..15: the low four bits count
int GetColor();
void SetFillStyle(int pattern, int colour);  // EmptyFill (colour 0) or SolidFill
// SolidLine, or UserBitLine with a 16-bit pattern whose bit 15 is the first
// pixel of each line; lines are one pixel wide whatever the thickness.
void SetLineStyle(int style, uint16_t pattern, int thickness);
void SetWriteMode(int mode);  // CopyPut or XorPut, for lines and rectangles
void MoveTo(int x, int y);
int GetX();
int GetY();
void SetTextJustify(int horizontal, int vertical);
void GetTextJustify(int* horizontal, int* vertical);

// Drawing.
void Bar(int x1, int y1, int x2, int y2);        // filled with the fill style, corners included
void Line(int x1, int y1, int x2, int y2);       // line style, colour, write mode
void Rectangle(int x1, int y1, int x2, int y2);  // outline: each pixel drawn once
void PutPixel(int x, int y, int colour);         // copy mode
int GetPixel(int x, int y);                      // 0 outside the screen
void ClearDevice();                              // whole screen colour 0, position (0, 0)

// Images: a header of two 16-bit words (width - 1, height - 1), then per row
// four plane sections of ceil(width / 8) bytes, bit 3 of the colour first,
// the leftmost pixel in the most significant bit. Pixels outside the screen
// read as 0; PutImage clips like the drawing operations.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
void PutImage(int x, int y, const void* buffer, int operation);  // CopyPut .. NotPut
