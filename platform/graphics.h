// The 16-colour graphics library of the emulated PC with its built-in EGA/VGA
// driver: 640 x 350 and 640 x 480 in 16 colours, drawn through the planes.
#pragma once

#include <cstdint>

enum class GraphDriver { Ega, Vga };
constexpr int GraphOk = 0;
constexpr int GraphNotDetected = -2;

// Line styles, fill patterns and write/put operations as the library numbers them.
constexpr int SolidLine = 0, UserBitLine = 4;
constexpr int NormalWidth = 1;
constexpr int EmptyFill = 0, SolidFill = 1;
constexpr int CopyPut = 0, XorPut = 1, OrPut = 2, AndPut = 3, NotPut = 4;
constexpr int LeftText = 0, CenterText = 1, RightText = 2;
constexpr int BottomText = 0, TopText = 2;

// Sets the mode (EGA 640 x 350 or VGA 640 x 480, 16 colours, the viewport the
// whole screen, colour 15, solid lines, copy mode); the result is GraphOk or
// a negative library error, which GraphResult also returns.
int InitGraph(GraphDriver driver);
int GraphResult();
void CloseGraph();            // back to the text screen
bool InGraphicsMode();
int GetMaxX();
int GetMaxY();

// Drawing state. Coordinates of the drawing operations are relative to the
// viewport's top-left corner and are clipped to it when clip is on.
void SetViewport(int x1, int y1, int x2, int y2, bool clip);
void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);
void SetLineStyle(int style, uint16_t pattern, int thickness);
void SetWriteMode(int mode);  // CopyPut or XorPut, for lines and rectangles
void MoveTo(int x, int y);
int GetX();
int GetY();
void SetTextJustify(int horizontal, int vertical);

// Drawing.
void Bar(int x1, int y1, int x2, int y2);        // filled with the fill style, corners included
void Line(int x1, int y1, int x2, int y2);       // line style, colour, write mode
void Rectangle(int x1, int y1, int x2, int y2);  // outline with Line
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void ClearDevice();                              // whole screen colour 0, viewport reset

// Images: a header of two 16-bit words (width - 1, height - 1), then per row
// four plane sections of ceil(width / 8) bytes, bit 3 of the colour first.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
void PutImage(int x, int y, const void* buffer, int operation);
