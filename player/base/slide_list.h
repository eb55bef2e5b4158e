// The presentation file (a plain sequence of 89-byte slide records) and the
// slide list in memory: doubly linked nodes that always end in a blank node.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
// One slide, byte for byte as stored in the file (little-endian numbers,
// length-prefixed Kamenicky strings).
struct SlideRecord {
  uint8_t nameLength;      // 0..12
  char name[12];           // picture file name with extension
  uint8_t marked;          // 0: skipped by the player
  uint16_t drawEffect;     // 1..12
  uint8_t time;            // seconds; 0 no wait, 255 "infinite"
  uint16_t eraseEffect;    // 1..12, 13 leaves the picture
  uint8_t directoryLength; // 0..69
  char directory[69];      // ends with a backslash, or is empty
};
#pragma pack(pop)
static_assert(sizeof(SlideRecord) == 89, "a slide record is 89 bytes in the file and in memory");

constexpr uint16_t SlideRecordSize = sizeof(SlideRecord);
// The most records a presentation can have: the list counts its nodes, the
// blank last one included, in a signed 16-bit number.
constexpr int32_t MaxSlideRecords = 32766;

struct SlideNode {
  SlideNode* previous;
  SlideRecord record;
  SlideNode* next;
};

// The list's ends; the slide list view keeps its place in the list (current
// and top index, current node) and takes the count from SlideCount.
extern SlideNode* FirstSlide;
extern SlideNode* TailSlide;

// Nodes in the list including the blank last node (16-bit, as the view
// counts them); 0 before the list was first cleared.
int16_t SlideCount();

// Result of a load that ran out of memory for its nodes (the heap overflow
// error number).
constexpr uint16_t LoadOutOfMemory = 203;

// Reads a presentation file into the slide list: 0 on success; 102 for an
// empty name, a file that cannot be opened or whose size is not a multiple
// of 89; otherwise the error number of a failed read (the list is then clear).
uint16_t LoadPresentation(const std::string& name);
// The characters of the name that LoadPresentation keeps.
constexpr size_t PresentationNameCapacity = 70;

// Frees all nodes, the blank one too (the end of the program); count 0.
void FreeSlideList();

// Frees all nodes and leaves the list with one blank node (count 1).
void ClearSlideList();

// A new node with a blank record linked before node (which is in the list),
// or nullptr when memory has run out; the count includes it.
SlideNode* InsertSlideBefore(SlideNode* node);
// Unlinks and frees node, unless it is the blank last node; returns the node
// after it, or nullptr when nothing was removed.
SlideNode* RemoveSlide(SlideNode* node);

// Start-up step, with a new arena: no list at all (the nodes of an earlier
// arena are forgotten, not freed).
void ResetSlideList();

// A blank node (taken from the program's memory) linked after the given
// node; nullptr when memory has run out.
SlideNode* NewSlideNode(SlideNode* after);

// The record's strings as stored (Kamenicky), cut to their capacity.
std::string SlideName(const SlideRecord& record);
std::string SlideDirectory(const SlideRecord& record);
void SetSlideName(SlideRecord& record, const std::string& name);
void SetSlideDirectory(SlideRecord& record, const std::string& directory);
