#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"
#include "platform/video/graphics_controller.h"
#include "platform/video/sequencer.h"
#include "platform/video/vga_ports.h"
#include "platform/video/video_bios.h"

namespace {

constexpr int BytesPerLine = 80;
// Data rotate register values: the function applied between data and latches.
constexpr uint8_t FunctionReplace = 0x00, FunctionAnd = 0x08, FunctionOr = 0x10, FunctionXor = 0x18;

struct GraphState {
  bool active = false;
  int maxX = 639, maxY = 479;
  ViewportSettings viewport{0, 0, 639, 479, true};
  int colour = 15;
  int fillPattern = SolidFill, fillColour = 15;
  uint16_t linePattern = 0xFFFF;
  int writeMode = CopyPut;
  int x = 0, y = 0;
  int horizontal = LeftText, vertical = TopText;
};

// An inclusive rectangle in screen coordinates.
struct Box {
  int x1, y1, x2, y2;
  bool Empty() const { return x1 > x2 || y1 > y2; }
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

GraphState graph;
int result = GraphOk;
bool exitStepRegistered = false;

// The library's ints are 16 bits wide; larger values are taken at the ends
// of that range, which also bounds the work of a line.
int Clamp16(int value) { return std::clamp(value, -32768, 32767); }

Box Intersect(const Box& a, const Box& b) {
  return Box{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

Box Screen() { return graph.active ? Box{0, 0, graph.maxX, graph.maxY} : Box{0, 0, -1, -1}; }

// Where drawing may reach: the viewport when clipping is on, the screen always.
Box DrawingArea() {
  const ViewportSettings& v = graph.viewport;
  return v.clip ? Intersect(Screen(), Box{v.x1, v.y1, v.x2, v.y2}) : Screen();
}

// A viewport-relative rectangle in screen coordinates, corners in order.
Box ScreenBox(int x1, int y1, int x2, int y2) {
  x1 = Clamp16(x1) + graph.viewport.x1;
  x2 = Clamp16(x2) + graph.viewport.x1;
  y1 = Clamp16(y1) + graph.viewport.y1;
  y2 = Clamp16(y2) + graph.viewport.y1;
  return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

uint16_t Offset(int x, int y) { return static_cast<uint16_t>(y * BytesPerLine + x / 8); }

void SetGraphicsRegister(uint8_t index, uint8_t value) {
  VgaOutPort(PortGraphicsIndex, index);
  VgaOutPort(PortGraphicsData, value);
}

void SetMapMask(uint8_t mask) {
  VgaOutPort(PortSequencerIndex, SequencerMapMaskIndex);
  VgaOutPort(PortSequencerData, mask);
}

// The adapter state the library leaves behind after every operation.
void RestoreRegisters() {
  SetGraphicsRegister(GcDataRotate, FunctionReplace);
  SetGraphicsRegister(GcMode, 0x00);
  SetGraphicsRegister(GcReadMapSelect, 0);
  SetGraphicsRegister(GcBitMask, 0xFF);
  SetMapMask(0x0F);
}

// Colour writes go through write mode 2: the CPU byte is the colour, the bit
// mask selects the pixels of the byte, the function combines with the screen.
void BeginColourWrites(uint8_t function) {
  SetMapMask(0x0F);
  SetGraphicsRegister(GcDataRotate, function);
  SetGraphicsRegister(GcMode, 0x02);
}

void WriteThroughMask(uint16_t offset, uint8_t mask, int value) {
  SetGraphicsRegister(GcBitMask, mask);
  VgaReadMemory(offset);  // loads the latches that keep the unmasked pixels
  VgaWriteMemory(offset, static_cast<uint8_t>(value));
}

// The bits of byte column c that lie in x1..x2.
uint8_t ColumnMask(int column, int x1, int x2) {
  uint8_t mask = 0xFF;
  if (column == x1 / 8) mask &= static_cast<uint8_t>(0xFF >> (x1 % 8));
  if (column == x2 / 8) mask &= static_cast<uint8_t>(0xFF << (7 - x2 % 8));
  return mask;
}

void FillBox(const Box& box, int colour) {
  if (box.Empty()) return;
  BeginColourWrites(FunctionReplace);
  // The whole bytes of a row in one run, the partial ones at its ends
  // through their masks, in the order of the row.
  const int first = box.x1 / 8, last = box.x2 / 8;
  const uint8_t firstMask = ColumnMask(first, box.x1, box.x2), lastMask = ColumnMask(last, box.x1, box.x2);
  const int runFirst = firstMask == 0xFF ? first : first + 1;
  const int runLast = lastMask == 0xFF ? last : last - 1;
  if (runFirst == 0 && runLast == BytesPerLine - 1) {
    // Whole lines of the screen follow each other in memory: one run.
    SetGraphicsRegister(GcBitMask, 0xFF);
    VgaFillMemory(Offset(0, box.y1), static_cast<uint8_t>(colour),
                  static_cast<uint16_t>((box.y2 - box.y1 + 1) * BytesPerLine));
    RestoreRegisters();
    return;
  }
  for (int y = box.y1; y <= box.y2; ++y) {
    if (runFirst != first) WriteThroughMask(Offset(first * 8, y), firstMask, colour);
    if (runLast >= runFirst) {
      SetGraphicsRegister(GcBitMask, 0xFF);
      VgaFillMemory(Offset(runFirst * 8, y), static_cast<uint8_t>(colour),
                    static_cast<uint16_t>(runLast - runFirst + 1));
    }
    if (runLast != last && last != first) WriteThroughMask(Offset(last * 8, y), lastMask, colour);
  }
  RestoreRegisters();
}

// A line in screen coordinates by Bresenham's steps from (x1, y1); the line
// pattern starts anew with its bit 15 at the first pixel.
void PlotLine(int x1, int y1, int x2, int y2) {
  const Box area = DrawingArea();
  if (area.Empty()) return;
  BeginColourWrites(graph.writeMode == XorPut ? FunctionXor : FunctionReplace);
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (unsigned i = 0;; ++i) {
    if (((graph.linePattern >> (15 - i % 16)) & 1) && area.Holds(x1, y1)) {
      WriteThroughMask(Offset(x1, y1), static_cast<uint8_t>(0x80 >> (x1 % 8)), graph.colour);
    }
    if (x1 == x2 && y1 == y2) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
  RestoreRegisters();
}

// Byte column c of plane p on screen row y; 0 outside the screen.
uint8_t ReadPlaneByte(int plane, int column, int y) {
  if (y < 0 || y > graph.maxY || column < 0 || column >= BytesPerLine) return 0;
  SetGraphicsRegister(GcReadMapSelect, static_cast<uint8_t>(plane));
  return VgaReadMemory(static_cast<uint16_t>(y * BytesPerLine + column));
}

// Eight bits of a bit row starting at bit position `at` (0 = the most
// significant bit of bytes[0]); bits outside the row are 0.
uint8_t BitsAt(const uint8_t* bytes, int count, int at) {
  auto byte = [&](int i) { return i >= 0 && i < count ? bytes[i] : 0; };
  const int index = at >> 3, shift = at & 7;  // arithmetic shift: left of the row is negative
  if (shift == 0) return static_cast<uint8_t>(byte(index));
  return static_cast<uint8_t>((byte(index) << shift) | (byte(index + 1) >> (8 - shift)));
}

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void LeaveGraphicsAtExit() { CloseGraph(); }

}  // namespace

int InitGraph(GraphDriver driver) {
  const EmulatedAdapter adapter = Machine().adapter;
  const bool available = driver == GraphDriver::Vga
                         ? adapter == EmulatedAdapter::Vga
                         : adapter == EmulatedAdapter::Vga || adapter == EmulatedAdapter::Ega;
  if (!available) {
    result = GraphNotDetected;
    return result;
  }
  VideoRegisters regs;
  regs.ax = driver == GraphDriver::Vga ? VideoModeVga16 : VideoModeEga16;
  VideoBios(regs);
  graph = GraphState{};
  graph.active = true;
  graph.maxY = driver == GraphDriver::Vga ? 479 : 349;
  graph.viewport = ViewportSettings{0, 0, graph.maxX, graph.maxY, true};
  if (!exitStepRegistered) {
    AtDosExit(LeaveGraphicsAtExit);  // an exit from graphics mode still writes the exit snapshot
    exitStepRegistered = true;
  }
  result = GraphOk;
  return result;
}

int GraphResult() {
  const int last = result;
  result = GraphOk;
  return last;
}

void CloseGraph() {
  if (!graph.active) return;
  VideoRegisters regs;
  regs.ax = VideoModeText;
  VideoBios(regs);
  graph.active = false;
}

bool InGraphicsMode() { return graph.active; }

int GetMaxX() { return graph.maxX; }

int GetMaxY() { return graph.maxY; }

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (x1 < 0 || y1 < 0 || x2 > graph.maxX || y2 > graph.maxY || x1 > x2 || y1 > y2) {
    result = GraphError;
    return;
  }
  graph.viewport = ViewportSettings{x1, y1, x2, y2, clip};
  graph.x = graph.y = 0;
}

ViewportSettings GetViewSettings() { return graph.viewport; }

void SetColor(int colour) { graph.colour = colour & 0x0F; }

int GetColor() { return graph.colour; }

void SetFillStyle(int pattern, int colour) {
  if (pattern != EmptyFill && pattern != SolidFill) {
    result = GraphError;
    return;
  }
  graph.fillPattern = pattern;
  graph.fillColour = colour & 0x0F;
}

void SetLineStyle(int style, uint16_t pattern, int thickness) {
  (void)thickness;  // lines are always one pixel wide
  if (style == SolidLine) {
    graph.linePattern = 0xFFFF;
  } else if (style == UserBitLine) {
    graph.linePattern = pattern;
  } else {
    result = GraphError;
  }
}

void SetWriteMode(int mode) {
  if (mode == CopyPut || mode == XorPut) graph.writeMode = mode;
}

void MoveTo(int x, int y) {
  graph.x = x;
  graph.y = y;
}

int GetX() { return graph.x; }

int GetY() { return graph.y; }

void SetTextJustify(int horizontal, int vertical) {
  graph.horizontal = horizontal;
  graph.vertical = vertical;
}

void GetTextJustify(int* horizontal, int* vertical) {
  *horizontal = graph.horizontal;
  *vertical = graph.vertical;
}

// Bar fills in copy mode whatever the write mode: the write mode belongs to
// lines and rectangles, as in the classic library, and callers that erase
// with bars rely on a bar covering what was there.
void Bar(int x1, int y1, int x2, int y2) {
  FillBox(Intersect(ScreenBox(x1, y1, x2, y2), DrawingArea()),
          graph.fillPattern == EmptyFill ? 0 : graph.fillColour);
}

void Line(int x1, int y1, int x2, int y2) {
  const int dx = graph.viewport.x1, dy = graph.viewport.y1;
  PlotLine(Clamp16(x1) + dx, Clamp16(y1) + dy, Clamp16(x2) + dx, Clamp16(y2) + dy);
}

// The four sides share no pixel, so that an outline drawn twice in XOR mode
// leaves no corner behind.
void Rectangle(int x1, int y1, int x2, int y2) {
  const Box box = ScreenBox(x1, y1, x2, y2);
  if (box.x1 == box.x2 || box.y1 == box.y2) {
    PlotLine(box.x1, box.y1, box.x2, box.y2);
    return;
  }
  PlotLine(box.x1, box.y1, box.x2, box.y1);
  PlotLine(box.x2, box.y1 + 1, box.x2, box.y2);
  PlotLine(box.x2 - 1, box.y2, box.x1, box.y2);
  if (box.y2 - box.y1 >= 2) PlotLine(box.x1, box.y2 - 1, box.x1, box.y1 + 1);
}

void PutPixel(int x, int y, int colour) {
  x = Clamp16(x) + graph.viewport.x1;
  y = Clamp16(y) + graph.viewport.y1;
  if (!DrawingArea().Holds(x, y)) return;
  BeginColourWrites(FunctionReplace);
  WriteThroughMask(Offset(x, y), static_cast<uint8_t>(0x80 >> (x % 8)), colour & 0x0F);
  RestoreRegisters();
}

int GetPixel(int x, int y) {
  x = Clamp16(x) + graph.viewport.x1;
  y = Clamp16(y) + graph.viewport.y1;
  if (!Screen().Holds(x, y)) return 0;
  SetGraphicsRegister(GcMode, 0x00);
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    colour |= ((ReadPlaneByte(plane, x / 8, y) >> (7 - x % 8)) & 1) << plane;
  }
  RestoreRegisters();
  return colour;
}

void ClearDevice() {
  FillBox(Screen(), 0);
  graph.x = graph.y = 0;
}

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  const Box box = ScreenBox(x1, y1, x2, y2);
  const uint32_t width = static_cast<uint32_t>(box.x2 - box.x1 + 1);
  const uint32_t height = static_cast<uint32_t>(box.y2 - box.y1 + 1);
  return 4 + 4 * ((width + 7) / 8) * height;
}

void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  const Box box = ScreenBox(x1, y1, x2, y2);
  const int width = box.x2 - box.x1 + 1, height = box.y2 - box.y1 + 1;
  const int sectionBytes = (width + 7) / 8;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  PutWord(out, static_cast<uint16_t>(width - 1));  // 16-bit header words, as the format has them
  PutWord(out + 2, static_cast<uint16_t>(height - 1));
  out += 4;
  const int firstColumn = box.x1 >> 3, lastColumn = box.x2 >> 3;
  std::vector<uint8_t> screenRow(static_cast<size_t>(lastColumn - firstColumn + 1));
  SetGraphicsRegister(GcMode, 0x00);
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int section = 0; section < 4; ++section) {
      const int plane = 3 - section;
      for (int column = firstColumn; column <= lastColumn; ++column) {
        screenRow[static_cast<size_t>(column - firstColumn)] = ReadPlaneByte(plane, column, y);
      }
      const int start = box.x1 - firstColumn * 8;
      for (int k = 0; k < sectionBytes; ++k) {
        uint8_t bits = BitsAt(screenRow.data(), static_cast<int>(screenRow.size()), start + 8 * k);
        if (k == sectionBytes - 1 && width % 8 != 0) bits &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        *out++ = bits;
      }
    }
  }
  RestoreRegisters();
}

void PutImage(int x, int y, const void* buffer, int operation) {
  static constexpr uint8_t Functions[] = {FunctionReplace, FunctionXor, FunctionOr, FunctionAnd, FunctionReplace};
  if (operation < CopyPut || operation > NotPut) return;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  const int width = GetWord(in) + 1, height = GetWord(in + 2) + 1;
  const int sectionBytes = (width + 7) / 8;
  const uint8_t invert = operation == NotPut ? 0xFF : 0x00;
  const int left = Clamp16(x) + graph.viewport.x1, top = Clamp16(y) + graph.viewport.y1;
  const Box box = Intersect(Box{left, top, left + width - 1, top + height - 1}, DrawingArea());
  if (box.Empty()) return;
  SetGraphicsRegister(GcDataRotate, Functions[operation]);
  SetGraphicsRegister(GcMode, 0x00);
  SetGraphicsRegister(GcEnableSetReset, 0x00);
  for (int y1 = box.y1; y1 <= box.y2; ++y1) {
    const uint8_t* row = in + 4 + static_cast<size_t>(y1 - top) * 4 * sectionBytes;
    for (int section = 0; section < 4; ++section) {
      SetMapMask(static_cast<uint8_t>(1 << (3 - section)));
      const uint8_t* bits = row + section * sectionBytes;
      for (int column = box.x1 / 8; column <= box.x2 / 8; ++column) {
        const uint8_t data = BitsAt(bits, sectionBytes, column * 8 - left) ^ invert;
        WriteThroughMask(Offset(column * 8, y1), ColumnMask(column, box.x1, box.x2), data);
      }
    }
  }
  RestoreRegisters();
}
