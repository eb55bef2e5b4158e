#include "player/display/picture_store.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_process.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/text_screen.h"
#include "player/base/directories.h"
#include "player/base/palettes.h"
#include "player/display/drawing.h"
#include "player/display/temp_file.h"
#include "player/input/mouse.h"

StreamBufferRecord StreamBuffer;

namespace {

PictureStoreState store;

// Below this much free memory the stream buffer is not worth having.
constexpr uint16_t SmallestStreamBuffer = 4000;
// Kept free beside the picture store when less than its capacity is free.
constexpr int32_t StoreReserve = 8000;

void AllocateStreamBuffer(uint16_t size) {
  StreamBuffer.buffer = static_cast<uint8_t*>(AllocateMemory(size));
  StreamBuffer.size = StreamBuffer.buffer == nullptr ? 0 : size;
}

uint32_t BlockBytes(int block) {
  // block is 0-based here: all blocks are full but the last.
  return block + 1 < store.blockCount
             ? StoreBlockBytes
             : static_cast<uint32_t>(store.capacity - StoreBlockBytes * block);
}

void FreeBlocks() {
  for (int k = 0; k < store.blockCount; ++k) {
    FreeMemory(store.blocks[k], BlockBytes(k));
    store.blocks[k] = nullptr;
  }
  store.blockCount = 0;
}

// Derives the cursor from position and capacity. A position exactly at the
// capacity is a memory position with no room: a transfer from there goes on
// at file byte 0.
void UpdateCursor() {
  PictureStoreState& s = store;
  if (s.position > s.capacity) {
    s.currentBlock = FileBlock;
    s.nextBlockInMemory = false;
    return;
  }
  s.currentBlock = static_cast<uint8_t>(s.position / StoreBlockBytes + 1);
  s.offsetInBlock = static_cast<uint16_t>(s.position % StoreBlockBytes);
  s.nextBlockInMemory = s.currentBlock < s.blockCount;
  s.roomInBlock = s.nextBlockInMemory ? static_cast<uint16_t>(StoreBlockBytes - s.offsetInBlock)
                                      : static_cast<uint16_t>(s.capacity - s.position);
}

// Moves count bytes between data and the overflow file at fileOffset. The file
// is opened and closed around the transfer; nothing is done while an error is
// pending, and a failed step moves no further bytes.
void TransferFile(uint32_t fileOffset, uint8_t* data, uint32_t count, bool writing) {
  if (count == 0) return;
  WithTempFile(store.fileName, [&](DosHandle file) {
    uint16_t error = DosSeek(file, fileOffset);
    if (error != DosOk) return error;
    uint32_t done = 0;
    error = writing ? DosWrite(file, data, count, &done) : DosRead(file, data, count, &done);
    if (error == DosOk && done < count) error = writing ? DosWriteFailed : DosReadPastEnd;
    return error;
  });
}

// The common path of reads and writes: heap blocks up to the capacity, the
// file beyond it; the position advances by count whatever the file does.
void TransferStore(uint8_t* data, uint16_t count, bool writing) {
  PictureStoreState& s = store;
  uint32_t done = 0;
  while (done < count) {
    uint32_t rest = count - done;
    if (s.currentBlock == FileBlock || s.roomInBlock == 0) {
      TransferFile(static_cast<uint32_t>(s.position - s.capacity), data + done, rest, writing);
      s.position += static_cast<int32_t>(rest);
      break;
    }
    uint32_t piece = std::min<uint32_t>(rest, s.roomInBlock);
    uint8_t* place = s.blocks[s.currentBlock - 1] + s.offsetInBlock;
    if (writing) {
      std::memcpy(place, data + done, piece);
    } else {
      std::memcpy(data + done, place, piece);
    }
    done += piece;
    s.position += static_cast<int32_t>(piece);
    UpdateCursor();
  }
  if (writing) s.size = std::max(s.size, s.position);
  UpdateCursor();
}

}  // namespace

const PictureStoreState& PictureStore = store;

void OpenStreamBuffer(uint16_t size) {
  uint32_t largest = LargestFreeBlock();
  if (largest < size) size = largest > SmallestStreamBuffer ? SmallestStreamBuffer : 0;
  if (size > 0) AllocateStreamBuffer(size);
  // Also when the arena refuses the block it said it had.
  if (StreamBuffer.buffer == nullptr) {
    LeaveGraphics();
    TextSetAttribute(7);
    TextWriteLine();
    TextWriteLine("Nedostatek mista v pameti pro Stream, konec programu.");
    DosExit(1);
  }
}

void SetTransferBufferSize(uint16_t size) {
  FreeStreamBuffer();
  uint32_t largest = LargestFreeBlock();
  // largest is below size here, so it fits 16 bits.
  if (largest < size) size = static_cast<uint16_t>(largest / 4 * 3);
  AllocateStreamBuffer(size);
}

void FreeStreamBuffer() {
  if (StreamBuffer.buffer != nullptr) FreeMemory(StreamBuffer.buffer, StreamBuffer.size);
  StreamBuffer.buffer = nullptr;
  StreamBuffer.size = 0;
}

void StartPictureStoreModule() {
  store = PictureStoreState();
  std::copy(DefaultPalette.begin(), DefaultPalette.end(), PicturePalette.begin());
}

void OpenPictureStore(const std::string& fileName, int32_t capacity) {
  if (store.open) FreeBlocks();
  int32_t largest = static_cast<int32_t>(std::min<uint32_t>(LargestFreeBlock(), INT32_MAX));
  if (largest < capacity) capacity = largest - StoreReserve;
  // Without room for a block the store runs on the file alone; and it has
  // at most ten blocks.
  capacity = std::clamp<int32_t>(capacity, 0, StoreBlockBytes * MaxStoreBlocks);
  store.capacity = capacity;
  store.blockCount =
      static_cast<uint8_t>(capacity / StoreBlockBytes + (capacity % StoreBlockBytes > 0 ? 1 : 0));
  for (int k = 0; k < store.blockCount; ++k) {
    store.blocks[k] = static_cast<uint8_t*>(AllocateMemory(BlockBytes(k)));
    if (store.blocks[k] == nullptr) {
      // A block memory refused: the store keeps the full blocks before it,
      // and the file holds the rest.
      store.blockCount = static_cast<uint8_t>(k);
      store.capacity = StoreBlockBytes * k;
      break;
    }
  }
  store.fileName = fileName;
  store.open = true;
  store.position = 0;
  store.size = 0;
  UpdateCursor();
}

void RewritePictureStore() {
  CreateTempFile(store.fileName);
  store.position = 0;
  store.size = 0;
  UpdateCursor();
}

void RewindPictureStore() { SeekPictureStore(0); }

void EndPictureStoreAccess() {}

void DisposePictureStore() {
  DeleteTempFile(store.fileName);
  FreeBlocks();
  store.size = 0;
  store.position = 0;
  store.open = false;
  UpdateCursor();
}

int32_t PictureStoreSize() { return store.size; }

void SeekPictureStore(int32_t position) {
  store.position = std::max<int32_t>(position, 0);
  UpdateCursor();
}

int32_t PictureStorePosition() { return store.position; }

void ReadPictureStore(void* destination, uint16_t count) {
  TransferStore(static_cast<uint8_t*>(destination), count, false);
}

void WritePictureStore(const void* source, uint16_t count) {
  // The transfer only reads from source when writing.
  TransferStore(static_cast<uint8_t*>(const_cast<void*>(source)), count, true);
}

int16_t FillBlankPicture(uint8_t colour) {
  CursorShape kept = MouseState.cursorShape;
  SetCursorShape(BusyCursor);

  const PictureGeometry& geometry = StreamBuffer.geometry;
  // Row sizes in 16 bits, the total in 32 bits.
  uint16_t planeBytes = static_cast<uint16_t>((std::max<int16_t>(geometry.width, 0) + 7) / 8);
  uint16_t rowBytes = static_cast<uint16_t>(4 * planeBytes);
  int32_t total = static_cast<int32_t>(std::max<int16_t>(geometry.height, 0)) * rowBytes;
  uint16_t rowsPerChunk = rowBytes == 0 ? 0 : static_cast<uint16_t>(StreamBuffer.size / rowBytes);
  int32_t chunk = static_cast<int32_t>(rowBytes) * rowsPerChunk;

  uint8_t* buffer = StreamBuffer.buffer;
  for (int plane = 0; plane < 4 && rowsPerChunk > 0; ++plane) {
    std::memset(buffer + plane * planeBytes, (colour >> plane & 1) ? 255 : 0, planeBytes);
  }
  RewritePictureStore();
  for (int row = 1; row < rowsPerChunk; ++row) std::memcpy(buffer + row * rowBytes, buffer, rowBytes);

  int16_t result = -1;
  // A geometry without a whole row in the buffer cannot be built; it is
  // refused like a picture the drive has no room for.
  if (chunk > 0 && DosDiskFree(TempDrive) > total) {
    for (int32_t n = 0; n < total / chunk; ++n) WritePictureStore(buffer, static_cast<uint16_t>(chunk));
    WritePictureStore(buffer, static_cast<uint16_t>(total % chunk));
    result = static_cast<int16_t>(TakeIoError());
  }
  EndPictureStoreAccess();
  StreamBuffer.geometry.originX = 0;
  StreamBuffer.geometry.originY = 0;
  SetCursorShape(kept);
  return result;
}
