// The stack of saved screen areas under windows: images kept in the heap up
// to a budget and in the temporary file "restore.tmp" beyond it.
#pragma once

#include <cstdint>
#include <string>

#include "player/display/rect.h"

// One saved piece; the nodes form a list from the oldest to the empty top.
struct SavedArea {
  int16_t id = 0;    // the store's count at the save; 0 for the empty top node
  int16_t kind = 0;  // 0: last (or only) piece of a save; 1: more pieces follow
  Rect area;         // viewport-relative, corners in order
  uint8_t* data = nullptr;  // the image in memory; none for pieces in the file
  int32_t size = 0;         // bytes of the image (AreaImageSize); 0: nothing could be kept
  SavedArea* prev = nullptr;
  SavedArea* next = nullptr;
};

struct RestoreStoreRecord {
  std::string fileName;    // temporary directory + name
  // Bytes of images in the file; 0 when the newest pieces are in memory. The
  // value 1 is a mark, set when memory runs short, that sends the next piece
  // to the file.
  int32_t fileBytes = 0;
  int16_t count = 0;       // saved pieces
  SavedArea* bottom = nullptr;  // the first node ever made
  SavedArea* top = nullptr;     // the empty node above the newest piece
  int32_t budget = 0;      // heap bytes still allowed for images
  // The store's own buffer for pieces on their way to and from the file, so
  // that a piece in the file always fits when it comes back, whatever the
  // stream buffer's size is then.
  uint8_t* staging = nullptr;
  uint16_t stagingSize = 0;
};

extern RestoreStoreRecord RestoreStore;

// ((w / 8) + 2) * 4 * h + 4 bytes for the area, at least the size of its
// library image; rowBytes gets ((w / 8) + 2) * 4.
int32_t AreaImageSize(const Rect& r, int32_t* rowBytes);

// Opens the store on the file name (cut to 67 characters) in the temporary
// directory, created empty. With 4000 bytes of memory or less free, leaves
// graphics mode, writes its message and ends the program with exit code 1.
void OpenRestoreStore(int32_t budget, const std::string& name, RestoreStoreRecord& store);
// Pushes the screen contents of r, in pieces of whole rows when it is large
// or memory is short. A rectangle less than 9 pixels wide is widened by 8.
void SaveArea(Rect r, RestoreStoreRecord& store);
// Pops the newest save with all its pieces; putBack draws them back. With
// nothing saved it writes the bell character and changes nothing.
void RestoreArea(bool putBack, RestoreStoreRecord& store);
// Drops every save without drawing and deletes the file.
void CloseRestoreStore(RestoreStoreRecord& store);
