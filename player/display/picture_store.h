// The decoded picture of the current slide and the memory pictures travel
// through: the stream buffer, and a byte store of heap blocks and an overflow file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_file.h"
#include "player/base/io_error.h"  // the stores report through the pending file error

// Size of the stored picture. Origin x and y are always 0 and nothing reads them.
struct PictureGeometry {
  int16_t width = 0;
  int16_t height = 0;
  int16_t originX = 0;
  int16_t originY = 0;
  uint8_t highestColour = 0;  // 15 for the pictures of this system
  uint8_t planes = 0;         // 4 for the pictures of this system
};

// The transfer buffer every bulk transfer uses, lent to one user at a time.
// Never keep its pointer across a call of SetTransferBufferSize.
struct StreamBufferRecord {
  uint8_t* buffer = nullptr;  // a block of the memory arena
  uint16_t size = 0;
  PictureGeometry geometry;   // of the picture in the picture store
};

extern StreamBufferRecord StreamBuffer;

// Allocates the buffer once at start-up. With less than size free it takes
// 4000 bytes; with 4000 or less free the program ends with its message, exit 1.
void OpenStreamBuffer(uint16_t size);
// Allocates the buffer anew with size bytes, or three quarters of the largest
// free block when less is free.
void SetTransferBufferSize(uint16_t size);
void FreeStreamBuffer();

// The stored picture: rows of PlanarRow data top to bottom, kept in heap
// blocks of 64000 bytes up to the capacity and in the overflow file beyond it
// (store byte capacity + k is file byte k).
constexpr int32_t StoreBlockBytes = 64000;
constexpr int MaxStoreBlocks = 10;
constexpr uint8_t FileBlock = 200;  // current block value: the position lies in the file

struct PictureStoreState {
  int32_t capacity = 0;
  uint8_t blockCount = 0;
  uint8_t* blocks[MaxStoreBlocks] = {};  // blocks[k - 1] is block k
  int32_t position = 0;
  int32_t size = 0;          // highest position written since the last rewrite
  bool open = false;
  // The cursor, derived from position and capacity after every move.
  uint8_t currentBlock = 1;  // 1..10, FileBlock in the file
  uint16_t offsetInBlock = 0;
  uint16_t roomInBlock = 0;  // bytes up to the end of the current block
  bool nextBlockInMemory = false;
  std::string fileName;      // DOS path of the overflow file
};

// The store's state, changed only by this module.
extern const PictureStoreState& PictureStore;

// Module start-up: the store is closed, the first 16 entries of PicturePalette
// are the default colours and the reserved screen colours are 0, 15, 14, 13.
void StartPictureStoreModule();

// Allocates the blocks (freeing those of an open store first) and binds the
// overflow file to the name; nothing is created yet. A capacity above the
// largest free block becomes that block less 8000 bytes.
void OpenPictureStore(const std::string& fileName, int32_t capacity);
// Creates the overflow file anew, empty, and closes it; position and size 0.
void RewritePictureStore();
void RewindPictureStore();
// Marks the end of a read or write sequence; it does nothing.
void EndPictureStoreAccess();
// Deletes the overflow file, frees the blocks, closes the store.
void DisposePictureStore();
int32_t PictureStoreSize();
void SeekPictureStore(int32_t position);
int32_t PictureStorePosition();
// Copies count bytes between the store at the position and the caller's
// buffer; the position advances by count even when the file part fails.
void ReadPictureStore(void* destination, uint16_t count);
void WritePictureStore(const void* source, uint16_t count);

// Fills the store with a picture of one colour in the size of StreamBuffer's
// geometry: 0, the pending file error, or -1 when the temporary drive has
// too little room (the store stays empty).
int16_t FillBlankPicture(uint8_t colour);

