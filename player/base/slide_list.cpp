/*
 * Holds a presentation as a doubly linked list of slide records in arena memory and fills it from
 * a file. LoadPresentation clears the list to its blank last node, then links each record in front
 * of that node, so file order is kept. FirstSlide, TailSlide and slideCount describe the same list
 * and have to change together.
 */
#include "player/base/slide_list.h"

#include <cstring>
#include <new>

#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"

SlideNode* FirstSlide = nullptr;
SlideNode* TailSlide = nullptr;

namespace {

int16_t slideCount = 0;  // nodes including the blank last node

// Result of every failure to get at the file.
constexpr uint16_t BadPresentationFile = 102;

// Zero would lie outside the effects' range, which starts at 1, so both are set after the
// clearing.
void SetBlank(SlideRecord& record) {
  std::memset(&record, 0, sizeof record);
  record.drawEffect = 1;
  record.eraseEffect = 1;
}

// The size given here has to match the one AllocateSlideNode asked for.
void DisposeSlideNode(SlideNode* node) { FreeMemory(node, sizeof(SlideNode)); }

SlideNode* AllocateSlideNode() {
  void* block = AllocateMemory(sizeof(SlideNode));
  return block == nullptr ? nullptr : new (block) SlideNode{};
}

// The size check of the raw file: it must open and hold whole records.
bool HoldsWholeRecords(const std::string& name) {
  DosHandle handle;
  if (DosOpen(name, DosOpenMode::Read, &handle) != DosOk) return false;
  uint32_t size = 0;
  uint16_t error = DosFileSize(handle, &size);
  DosClose(handle);
  // A size of 178 passes as two records, 200 leaves 22 over and is refused; an empty file passes
  // and loads as no slides.
  return error == DosOk && size % SlideRecordSize == 0;
}

}  // namespace

// Changes neither TailSlide nor slideCount, which are left to the caller. Whatever followed the
// given node is no longer reached from it.
SlideNode* NewSlideNode(SlideNode* after) {
  SlideNode* node = AllocateSlideNode();
  if (node == nullptr) return nullptr;
  SetBlank(node->record);
  node->previous = after;
  node->next = nullptr;
  if (after != nullptr) after->next = node;
  return node;
}

void FreeSlideList() {
  SlideNode* node = TailSlide;
  while (node != nullptr) {
    // Read before the node is freed, as its links are gone afterwards.
    SlideNode* previous = node->previous;
    DisposeSlideNode(node);
    node = previous;
  }
  FirstSlide = TailSlide = nullptr;
  slideCount = 0;
}

void ClearSlideList() {
  FreeSlideList();
  FirstSlide = NewSlideNode(nullptr);
  TailSlide = FirstSlide;
  slideCount = 1;
}

SlideNode* InsertSlideBefore(SlideNode* node) {
  SlideNode* fresh = NewSlideNode(nullptr);
  if (fresh == nullptr) return nullptr;
  fresh->previous = node->previous;
  fresh->next = node;
  if (node->previous != nullptr) node->previous->next = fresh;
  node->previous = fresh;
  // Only the head can change here: the new node always has a successor, so TailSlide stays.
  if (FirstSlide == node) FirstSlide = fresh;
  ++slideCount;
  return fresh;
}

SlideNode* RemoveSlide(SlideNode* node) {
  // Keeping the blank node means every node that passes has a successor, so next is not null
  // below.
  if (node == nullptr || node == TailSlide) return nullptr;
  SlideNode* next = node->next;
  next->previous = node->previous;
  if (node->previous != nullptr) node->previous->next = next;
  if (FirstSlide == node) FirstSlide = next;
  DisposeSlideNode(node);
  --slideCount;
  return next;
}

void ResetSlideList() {
  FirstSlide = nullptr;
  TailSlide = nullptr;
  slideCount = 0;
}

int16_t SlideCount() { return slideCount; }

uint16_t LoadPresentation(const std::string& fullName) {
  std::string name = fullName.substr(0, PresentationNameCapacity);
  // The old list goes before the file is looked at, so a file that cannot be opened still leaves
  // an empty presentation.
  ClearSlideList();
  if (TailSlide == nullptr) return LoadOutOfMemory;  // not even the blank node

  DosHandle handle = NoDosHandle;
  // The size check closes its own handle, so the file is opened again for reading.
  bool opened = !name.empty() && HoldsWholeRecords(name) && DosOpen(name, DosOpenMode::Read, &handle) == DosOk;
  if (!opened) return BadPresentationFile;

  uint16_t result = DosOk;
  for (;;) {
    SlideRecord record;
    uint32_t got = 0;
    result = DosRead(handle, &record, SlideRecordSize, &got);
    // Nothing read at a record boundary is the normal end; a partial record, say 11 bytes, becomes
    // an error instead.
    if (result == DosOk && got == 0) break;  // end of the file
    if (result == DosOk && got != SlideRecordSize) result = DosReadPastEnd;
    SlideNode* node = result == DosOk ? AllocateSlideNode() : nullptr;
    if (result == DosOk && node == nullptr) result = LoadOutOfMemory;
    if (result != DosOk) {
      // A failed read, or no memory left for the node: nothing of the file stays.
      DosClose(handle);
      ClearSlideList();
      return result;
    }
    node->record = record;
    // A count of 1 means only the blank node is there, so this record becomes the head. Three
    // records end with a count of 4.
    if (slideCount == 1) FirstSlide = node;
    node->previous = TailSlide->previous;
    node->next = TailSlide;
    if (TailSlide->previous != nullptr) TailSlide->previous->next = node;
    TailSlide->previous = node;
    slideCount = static_cast<int16_t>(slideCount + 1);  // 16-bit, as the view keeps it
  }
  DosClose(handle);
  return DosOk;
}

std::string SlideName(const SlideRecord& record) {
  // The length byte comes from the file, so it is capped: 200 gives the 12 characters of the
  // field.
  size_t length = record.nameLength < sizeof record.name ? record.nameLength : sizeof record.name;
  return std::string(record.name, length);
}

std::string SlideDirectory(const SlideRecord& record) {
  size_t length =
      record.directoryLength < sizeof record.directory ? record.directoryLength : sizeof record.directory;
  return std::string(record.directory, length);
}

void SetSlideName(SlideRecord& record, const std::string& name) {
  size_t length = name.size() < sizeof record.name ? name.size() : sizeof record.name;
  // Clears what a longer earlier name would leave behind the new one, since the whole field is
  // part of the record.
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name.data(), length);
  record.nameLength = static_cast<uint8_t>(length);
}

void SetSlideDirectory(SlideRecord& record, const std::string& directory) {
  size_t length = directory.size() < sizeof record.directory ? directory.size() : sizeof record.directory;
  std::memset(record.directory, 0, sizeof record.directory);
  std::memcpy(record.directory, directory.data(), length);
  record.directoryLength = static_cast<uint8_t>(length);
}
