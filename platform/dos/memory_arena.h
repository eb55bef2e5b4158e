// The conventional memory of the emulated PC: an arena of MRQ_MEMORY bytes
// with a first-fit allocator in 16-byte paragraphs.
#pragma once

#include <cstdint>

// Start-up step: an arena of exactly the given size, all free.
// Under AddressSanitizer every byte outside a live block is poisoned.
void StartMemory(uint32_t bytes);

// Size in bytes of the largest free block (MaxAvail).
uint32_t LargestFreeBlock();
// Sum of all free blocks (MemAvail).
uint32_t FreeMemory();

// A block of at least bytes (rounded up to whole paragraphs), or nullptr when
// no free block is large enough. Zero bytes gives nullptr.
void* AllocateMemory(uint32_t bytes);
// Returns a block; the size must be the one it was allocated with. Freeing
// what is not an allocated block ends the program: it is a fault of the caller.
void FreeMemory(void* block, uint32_t bytes);

// Test seam, for runs that must survive a shortage at any allocation: from
// this call on, the n-th allocation asked for (1 = the next one) is refused
// as if no free block were large enough; 0 refuses none. Allocations are
// counted from this call on. StartMemory leaves the seam as it is, so that
// it can be set before a program starts its arena.
void RefuseAllocation(uint32_t n);
// Allocations asked for (AllocateMemory and ArenaBlock, zero bytes not
// counted) since the last RefuseAllocation or the program's start, refused
// ones included.
uint32_t AllocationsAsked();

// One block of the arena that remembers its size and returns itself at the
// end of its scope (or at Release). An empty block is what a refused
// allocation leaves; callers test it with Empty().
class ArenaBlock {
 public:
  ArenaBlock() = default;
  explicit ArenaBlock(uint32_t bytes);
  ~ArenaBlock() { Release(); }
  ArenaBlock(ArenaBlock&& other) noexcept;
  ArenaBlock& operator=(ArenaBlock&& other) noexcept;
  ArenaBlock(const ArenaBlock&) = delete;
  ArenaBlock& operator=(const ArenaBlock&) = delete;

  // Gives back the block the object held and takes a new one of bytes;
  // false (and an empty block) when the arena refuses.
  bool Allocate(uint32_t bytes);
  void Release();

  bool Empty() const { return data_ == nullptr; }
  uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};
