#include "player/display/restore_store.h"

#include <algorithm>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "player/base/directories.h"
#include "player/display/drawing.h"
#include "player/display/temp_file.h"
#include "player/display/picture_store.h"
#include "player/input/mouse.h"

RestoreStoreRecord RestoreStore;

namespace {

constexpr size_t MaxNameLength = 67;
// Below this much free memory at opening the program cannot go on.
constexpr uint32_t SmallestOpeningMemory = 4000;
constexpr int32_t BudgetMargin = 3900;
// Memory pieces always leave this much of the heap and of the budget free.
constexpr int64_t HeapReserve = 10000;
// Largest image kept in one heap block.
constexpr int32_t LargestMemoryPiece = 65500;

// The library's get-image and put-image of a viewport-relative rectangle,
// with the mouse cursor hidden.
void GetArea(const Rect& r, uint8_t* buffer) {
  HideMouse();
  GetImage(r.x1, r.y1, r.x2, r.y2, buffer);
  ShowMouse();
}

void PutArea(const Rect& r, const uint8_t* buffer) {
  HideMouse();
  PutImage(r.x1, r.y1, buffer, CopyPut);
  ShowMouse();
}

// Appends count bytes to the file; nothing while an error is pending.
void AppendToFile(const RestoreStoreRecord& store, const uint8_t* data, uint32_t count) {
  if (count == 0) return;
  WithTempFile(store.fileName, [&](DosHandle file) {
    uint32_t end = 0;
    uint16_t error = DosFileSize(file, &end);
    if (error == DosOk) error = DosSeek(file, end);
    if (error != DosOk) return error;
    uint32_t done = 0;
    error = DosWrite(file, data, count, &done);
    if (error == DosOk && done < count) error = DosWriteFailed;
    return error;
  });
}

// Reads the last count bytes of the file into data and cuts them off the
// file; true only when all of them came.
bool TakeFromFileEnd(const RestoreStoreRecord& store, uint8_t* data, uint32_t count) {
  if (count == 0) return false;
  return WithTempFile(store.fileName, [&](DosHandle file) {
    uint32_t size = 0;
    uint32_t done = 0;
    uint16_t error = DosFileSize(file, &size);
    uint32_t from = size > count ? size - count : 0;
    if (error == DosOk) error = DosSeek(file, from);
    if (error == DosOk) error = DosRead(file, data, count, &done);
    if (error == DosOk && done < count) error = DosReadPastEnd;
    if (error == DosOk || error == DosReadPastEnd) {
      uint16_t cut = DosSeek(file, from);
      if (cut == DosOk) cut = DosTruncate(file);
      if (error == DosOk) error = cut;
    }
    return error;
  });
}

// r with only its first rows rows.
Rect TopRows(const Rect& r, int32_t rows) {
  Rect piece = r;
  piece.y2 = static_cast<int16_t>(r.y1 + rows - 1);
  return piece;
}

// Saves the top of r into node, as a memory piece when inMemory, else as a
// file piece. Returns whether rows remain below it. With rows 0 (a row wider
// than the staging buffer) nothing is saved: the node stays the empty last
// piece of its save, so that a restore pops that save alone and draws nothing
// of it.
bool SavePiece(SavedArea& node, const Rect& r, int32_t rows, bool inMemory, RestoreStoreRecord& store) {
  int32_t height = r.y2 - r.y1 + 1;
  bool remainder = rows > 0 && rows < height;
  node.area = remainder ? TopRows(r, rows) : r;
  node.kind = remainder ? 1 : 0;
  node.data = nullptr;
  node.size = rows > 0 ? AreaImageSize(node.area, nullptr) : 0;
  if (node.size == 0) return false;
  if (inMemory) {
    // The limit the caller checked leaves the heap reserve: this block is there.
    node.data = static_cast<uint8_t*>(AllocateMemory(static_cast<uint32_t>(node.size)));
    GetArea(node.area, node.data);
    store.budget -= node.size;
  } else {
    GetArea(node.area, store.staging);
    AppendToFile(store, store.staging, static_cast<uint32_t>(node.size));
    store.fileBytes += node.size;  // as if written, also when the file failed
  }
  return remainder;
}

}  // namespace

int32_t AreaImageSize(const Rect& r, int32_t* rowBytes) {
  // Spans in 32 bits, so that no rectangle gets a smaller size than its image.
  int32_t w = std::abs(int32_t{r.x2} - r.x1) + 1;
  int32_t h = std::abs(int32_t{r.y2} - r.y1) + 1;
  int32_t bytes = (w / 8 + 2) * 4;
  if (rowBytes != nullptr) *rowBytes = bytes;
  return bytes * h + 4;
}

void OpenRestoreStore(int32_t budget, const std::string& name, RestoreStoreRecord& store) {
  store.fileName = TempDirectory + name.substr(0, MaxNameLength);
  store.fileBytes = 0;
  uint32_t largest = LargestFreeBlock();
  if (largest <= SmallestOpeningMemory) {
    LeaveGraphics();
    TextWriteLine();
    TextSetAttribute(7);
    TextWriteLine("Nedostatek mista v pameti pro Obnovu, konec programu.");
    TextWriteLine();
    DosExit(1);
  }
  int64_t free = int64_t{largest} - SmallestOpeningMemory;
  store.budget = free < budget ? static_cast<int32_t>(largest - BudgetMargin) : budget;

  store.stagingSize = static_cast<uint16_t>(std::min<int64_t>(StreamBuffer.size, free));
  store.staging = static_cast<uint8_t*>(AllocateMemory(store.stagingSize));
  if (store.staging == nullptr) store.stagingSize = 0;

  CreateTempFile(store.fileName);
  store.count = 0;
  store.bottom = store.top = new SavedArea;
}

void SaveArea(Rect r, RestoreStoreRecord& store) {
  if (r.x2 - r.x1 < 8) r.x2 = static_cast<int16_t>(r.x2 + 8);  // 16-bit, as the rectangle's fields
  // Pieces are taken from the top down, so the corners are put in order first.
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);

  bool more = true;
  while (more) {
    SavedArea& node = *store.top;
    store.count = static_cast<int16_t>(store.count + 1);
    node.id = store.count;
    int32_t rowBytes = 0;
    int32_t size = AreaImageSize(r, &rowBytes);
    int32_t height = r.y2 - r.y1 + 1;
    bool toFile = store.fileBytes != 0;
    int32_t rows = height;
    if (!toFile) {
      int64_t limit = std::min<int64_t>(LargestFreeBlock(), store.budget) - HeapReserve;
      if (limit < 0) limit = 0;
      if (limit > size) {
        if (size >= LargestMemoryPiece) rows = LargestMemoryPiece / rowBytes;
      } else {
        if (limit > LargestMemoryPiece) {
          limit = LargestMemoryPiece;
        } else {
          store.fileBytes = 1;  // the mark: the rest goes to the file
        }
        rows = static_cast<int32_t>(limit / rowBytes);
        toFile = rows == 0;
      }
    }
    if (toFile) {
      if (store.fileBytes == 1) store.fileBytes = 0;
      // A piece must fit the staging buffer whole, header included.
      rows = store.stagingSize > size ? height : std::max(store.stagingSize - 4, 0) / rowBytes;
    }
    more = SavePiece(node, r, rows, !toFile, store);
    if (more) r.y1 = static_cast<int16_t>(node.area.y2 + 1);

    SavedArea* fresh = new SavedArea;
    fresh->prev = &node;
    node.next = fresh;
    store.top = fresh;
  }
}

void RestoreArea(bool putBack, RestoreStoreRecord& store) {
  if (store.top == nullptr || store.top->prev == nullptr) {
    TextWrite("\x07");
    return;
  }
  bool more = true;
  while (more) {
    SavedArea* node = store.top->prev;
    delete store.top;
    // Only real bytes are in the file; the mark alone leaves the pieces in memory.
    if (store.fileBytes > 1) {
      bool arrived = TakeFromFileEnd(store, store.staging, static_cast<uint32_t>(node->size));
      store.fileBytes -= node->size;
      if (putBack && arrived) PutArea(node->area, store.staging);
    } else if (node->data != nullptr) {
      if (putBack) PutArea(node->area, node->data);
      FreeMemory(node->data, static_cast<uint32_t>(node->size));
      store.budget += node->size;
    }
    node->data = nullptr;
    node->next = nullptr;
    node->id = 0;
    store.count = static_cast<int16_t>(store.count - 1);
    store.top = node;
    more = node->prev != nullptr && node->prev->kind == 1;
  }
}

void CloseRestoreStore(RestoreStoreRecord& store) {
  while (store.count > 0) RestoreArea(false, store);
  delete store.bottom;
  store.bottom = store.top = nullptr;
  if (store.staging != nullptr) FreeMemory(store.staging, store.stagingSize);
  store.staging = nullptr;
  store.stagingSize = 0;
  DeleteTempFile(store.fileName);
}
