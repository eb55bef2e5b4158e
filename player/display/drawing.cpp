#include "player/display/drawing.h"

#include <algorithm>

#include "platform/dos/dos_file.h"
#include "platform/graphics/graphics.h"
#include "platform/video/vga_ports.h"
#include "platform/video/video_bios.h"
#include "player/base/directories.h"
#include "player/display/bitmap_text.h"
#include "player/display/icons.h"
#include "player/display/picture_store.h"

uint8_t FrameColour = 0, FaceColour = 0, ShadowColour = 0, LightColour = 0;

namespace {

// The EGA default palette registers: colour i reaches DAC register
// PaletteRegisterValues[i].
constexpr uint8_t PaletteRegisterValues[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr int DacBlockRegisters = 64;
constexpr uint8_t RetraceBit = 0x08;

uint8_t ReducedColour(uint16_t value) {
  uint16_t count = static_cast<uint16_t>(Graphics.colourCount);
  return static_cast<uint8_t>(value < count ? value : value % count);
}

}  // namespace

void StartDrawing() {
  Graphics.colourCount = 16;
  Graphics.bytesPerPlaneLine = 80;
  FrameColour = 0;
  FaceColour = 14;
  ShadowColour = 13;
  LightColour = 15;
}

AdapterKind DetectAdapter() {
  VideoRegisters regs;
  regs.ax = 0x1200;  // EGA information
  regs.bx = 0x0010;
  VideoBios(regs);
  AdapterKind kind = AdapterKind::None;
  if ((regs.bx & 0xFF) != 0x10) {
    kind = AdapterKind::Ega;
    regs = VideoRegisters{};
    regs.ax = 0x1A00;  // display combination code, answered only by a VGA BIOS
    VideoBios(regs);
    if ((regs.ax & 0xFF) == 0x1A) kind = AdapterKind::Vga;
  }
  Graphics.adapter = kind;
  return kind;
}

int EnterGraphics(AdapterKind adapter) {
  int result = InitGraph(adapter == AdapterKind::Ega ? GraphDriver::Ega : GraphDriver::Vga);
  Graphics.largestX = static_cast<int16_t>(GetMaxX());
  Graphics.largestY = static_cast<int16_t>(GetMaxY());
  // The mode starts with the whole screen as the viewport.
  Graphics.viewportX1 = Graphics.viewportY1 = 0;
  Graphics.viewportX2 = Graphics.largestX;
  Graphics.viewportY2 = Graphics.largestY;
  return result;
}

void LeaveGraphics() {
  if (Graphics.adapter != AdapterKind::None) {
    CloseGraph();
    Graphics.adapter = AdapterKind::None;
    ReleaseBitmapText();
  }
  TakeIoError();
  DosChangeDirectory(StartDirectory);
  ReleaseIconBuffer();
}

void SetDrawColour(int16_t colour) {
  // A signed comparison: a negative colour is kept as it stands (its low byte).
  Graphics.colour = static_cast<uint8_t>(colour < Graphics.colourCount ? colour : colour % Graphics.colourCount);
  SetColor(Graphics.colour);
}

void SetFillPattern(uint16_t pattern, uint16_t colour) {
  Graphics.colour = ReducedColour(colour);
  SetFillStyle(pattern, Graphics.colour);
}

void SetLinePattern(bool patterned, uint16_t pattern) {
  SetLineStyle(UserBitLine, pattern, NormalWidth);
  Graphics.patternedLine = patterned;
}

void SetDrawMode(uint16_t mode) { SetWriteMode(mode); }

void MovePen(int16_t x, int16_t y) {
  MoveTo(x, y);
  Graphics.penX = x;
  Graphics.penY = y;
}

void SetTextAlign(int16_t horizontal, int16_t vertical) {
  SetTextJustify(horizontal, vertical);
  Graphics.horizontalJustify = horizontal;
  Graphics.verticalJustify = vertical;
}

void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  // A window may reach past the screen's edge, where the library refuses the
  // viewport: it is cut at the edge. The mirrors take what the library then
  // has, so that drawing never adds an origin the library does not use.
  SetViewPort(x1, y1, std::min(x2, Graphics.largestX), std::min(y2, Graphics.largestY), clip);
  ViewportSettings viewport = GetViewSettings();
  Graphics.viewportX1 = static_cast<int16_t>(viewport.x1);
  Graphics.viewportY1 = static_cast<int16_t>(viewport.y1);
  Graphics.viewportX2 = static_cast<int16_t>(viewport.x2);
  Graphics.viewportY2 = static_cast<int16_t>(viewport.y2);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Graphics.patternedLine && (y1 == y2 || x1 == x2)) {
    FillBar(x1, y1, x2, y2);
  } else {
    Line(x1, y1, x2, y2);
  }
}

void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SetFillStyle(SolidFill, Graphics.colour);
  Bar(x1, y1, x2, y2);
}

void SetScreenPalette(const Palette& palette) {
  uint8_t block[DacBlockRegisters * 3] = {};
  for (int i = 0; i < 16; ++i) {
    uint8_t* entry = block + PaletteRegisterValues[i] * 3;
    entry[0] = palette[i].red / 4;  // the DAC takes 6-bit components
    entry[1] = palette[i].green / 4;
    entry[2] = palette[i].blue / 4;
  }
  WaitRetraceEnd();
  VideoRegisters regs;
  regs.ax = 0x1012;  // load a block of DAC registers
  regs.bx = 0;
  regs.cx = DacBlockRegisters;
  regs.esdx = block;
  VideoBios(regs);
}

void WaitRetraceEnd() {
  while ((VgaInPort(PortInputStatus) & RetraceBit) == 0) {
  }
  while ((VgaInPort(PortInputStatus) & RetraceBit) != 0) {
  }
}

int32_t ImageBufferSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Width and height in 16 bits, the size in 32.
  int16_t w = static_cast<int16_t>(x2 - x1 + 1);
  int16_t h = static_cast<int16_t>(y2 - y1 + 1);
  return (int32_t{w / 8} + 1) * 4 * h + 8;
}
