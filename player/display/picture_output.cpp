#include "player/display/picture_output.h"

#include "platform/video/vga_ports.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/input/keyboard.h"
#include "player/input/mouse.h"

namespace {

constexpr uint8_t SequencerMapMask = 2;
constexpr uint8_t GraphicsFunction = 3, GraphicsReadMap = 4, GraphicsMode = 5, GraphicsDontCare = 7,
                  GraphicsBitMask = 8;

constexpr uint8_t KeyEsc = 27, KeySpace = 32, KeyEnter = 13;

void SetGraphicsRegister(uint8_t index, uint8_t value) {
  VgaOutPort(PortGraphicsIndex, index);
  VgaOutPort(PortGraphicsData, value);
}

void SetSequencerRegister(uint8_t index, uint8_t value) {
  VgaOutPort(PortSequencerIndex, index);
  VgaOutPort(PortSequencerData, value);
}

// The keys that end or advance the show stay for the playback's wait; any
// other key pressed during a draw is thrown away.
void DiscardStrayKeys() {
  if (!KeyWaiting()) return;
  uint8_t c = PeekKeyChar();
  if (c != KeyEsc && c != KeySpace && c != KeyEnter) FlushKeys();
}

}  // namespace

uint8_t DrawPictureRect(int16_t sourceX, int16_t sourceY, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const PictureGeometry& geometry = StreamBuffer.geometry;
  // Row sizes in 16 bits, store offsets in 32.
  uint16_t planeBytes = geometry.width > 0 ? static_cast<uint16_t>((geometry.width + 7) / 8) : 0;
  uint16_t rowBytes = static_cast<uint16_t>(4 * planeBytes);
  uint16_t rowsPerChunk = rowBytes == 0 ? 0 : StreamBuffer.size / rowBytes;
  int32_t chunkBytes = int32_t{rowsPerChunk} * rowBytes;
  int32_t start = int32_t{sourceY} * rowBytes + sourceX / 8;

  RewindPictureStore();
  uint8_t result = static_cast<uint8_t>(TakeIoError());
  if (result != 0) return result;

  int16_t firstColumn = static_cast<int16_t>(x1 / 8);
  int16_t bytesPerRow = static_cast<int16_t>(x2 / 8 - firstColumn + 1);
  // Each row is read from the buffer at its place in the chunk: only rows
  // that lie within their plane sections keep those reads inside the buffer.
  if (rowsPerChunk == 0 || sourceX < 0 || sourceY < 0 || x1 < 0 || x2 < x1 || bytesPerRow > planeBytes) {
    EndPictureStoreAccess();
    return 0;
  }

  int32_t storeSize = PictureStoreSize();
  SeekPictureStore(start);
  HideMouse();

  int16_t rowsLeft = static_cast<int16_t>(y2 - y1 + 1);
  uint8_t rightMask = static_cast<uint8_t>(0xFF00 >> (x2 % 8 + 1));
  // Video memory offsets wrap at 64 KiB, as the segment does.
  uint16_t destination = static_cast<uint16_t>(y1 * 80 + firstColumn);
  SetGraphicsRegister(GraphicsFunction, 0);
  SetGraphicsRegister(GraphicsMode, 0);
  SetGraphicsRegister(GraphicsDontCare, 0xFF);
  SetGraphicsRegister(GraphicsBitMask, 0xFF);

  do {
    ShowMouse();  // visible while the store may read the disk
    int32_t remaining = storeSize - PictureStorePosition();
    if (chunkBytes > remaining) chunkBytes = remaining < 0 ? 0 : remaining;
    ReadPictureStore(StreamBuffer.buffer, static_cast<uint16_t>(chunkBytes));
    DiscardStrayKeys();
    HideMouse();
    if (PendingIoError() != 0) break;  // what the read did not bring is not drawn

    const uint8_t* row = StreamBuffer.buffer;
    for (uint16_t n = 0; n < rowsPerChunk && rowsLeft > 0; ++n) {
      const uint8_t* section = row;
      for (uint8_t plane = 0; plane < 4; ++plane) {
        SetGraphicsRegister(GraphicsReadMap, plane);
        SetSequencerRegister(SequencerMapMask, static_cast<uint8_t>(1 << plane));
        for (int16_t k = 0; k < bytesPerRow - 1; ++k) {
          VgaWriteMemory(static_cast<uint16_t>(destination + k), section[k]);
        }
        uint16_t last = static_cast<uint16_t>(destination + bytesPerRow - 1);
        uint8_t screen = VgaReadMemory(last);
        VgaWriteMemory(last, static_cast<uint8_t>((section[bytesPerRow - 1] & rightMask) | (screen & ~rightMask)));
        section += planeBytes;
      }
      row += rowBytes;
      destination = static_cast<uint16_t>(destination + 80);
      --rowsLeft;
    }
  } while (rowsLeft > 0);

  SetSequencerRegister(SequencerMapMask, 0x0F);
  SetGraphicsRegister(GraphicsFunction, 0);
  SetGraphicsRegister(GraphicsMode, 0);
  SetGraphicsRegister(GraphicsDontCare, 0xFF);
  SetGraphicsRegister(GraphicsBitMask, 0xFF);
  ShowMouse();
  EndPictureStoreAccess();
  return 0;
}
