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
