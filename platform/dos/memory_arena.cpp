#include "platform/dos/memory_arena.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

#include "platform/dos/machine_config.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRQ_ARENA_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MRQ_ARENA_POISON 1
#endif

#ifdef MRQ_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr uint32_t ParagraphBytes = 16;

struct Arena {
  unsigned char* base = nullptr;
  uint32_t paragraphs = 0;
  uint32_t bytes = 0;  // the size asked for; the last paragraph may be partly there
  // Free runs: first paragraph -> number of paragraphs, in address order.
  // Kept outside the arena so that a program writing past its block cannot
  // destroy the allocator's own records.
  std::map<uint32_t, uint32_t> freeRuns;
};

Arena* arena = nullptr;

// The allocation seam: allocations asked for since it was last set, and the
// one of them to refuse (0: none).
struct AllocationSeam {
  uint32_t asked = 0;
  uint32_t refused = 0;
};

AllocationSeam seam;

// Unallocated memory is poisoned under AddressSanitizer, so any use of arena
// memory outside a live block is reported at the faulty access.
void Poison(void* start, uint32_t bytes) {
#ifdef MRQ_ARENA_POISON
  ASAN_POISON_MEMORY_REGION(start, bytes);
#else
  (void)start;
  (void)bytes;
#endif
}

void Unpoison(void* start, uint32_t bytes) {
#ifdef MRQ_ARENA_POISON
  ASAN_UNPOISON_MEMORY_REGION(start, bytes);
#else
  (void)start;
  (void)bytes;
#endif
}

[[noreturn]] void ArenaFault(const char* what) {
  std::fprintf(stderr, "%s: memory arena: %s\n", ProgramName(), what);
  std::abort();
}

// Usable bytes of a free run: whole paragraphs, except that a run at the end
// of an arena of an odd size ends with the arena.
uint32_t RunBytes(uint32_t start, uint32_t count) {
  uint32_t end = (start + count) * ParagraphBytes;
  if (end > arena->bytes) end = arena->bytes;
  return end - start * ParagraphBytes;
}

}  // namespace

void StartMemory(uint32_t bytes) {
  if (arena == nullptr) {
    arena = new Arena;
  } else if (arena->base != nullptr) {
    Unpoison(arena->base, arena->paragraphs * ParagraphBytes);
    std::free(arena->base);
  }
  arena->paragraphs = bytes / ParagraphBytes + (bytes % ParagraphBytes != 0 ? 1 : 0);
  arena->bytes = bytes;
  arena->freeRuns.clear();
  arena->base = nullptr;
  if (arena->paragraphs == 0) return;
  arena->base = static_cast<unsigned char*>(
      std::aligned_alloc(ParagraphBytes, size_t{arena->paragraphs} * ParagraphBytes));
  if (arena->base == nullptr) ArenaFault("the host has no memory for the arena");
  arena->freeRuns[0] = arena->paragraphs;
  Poison(arena->base, arena->paragraphs * ParagraphBytes);
}

uint32_t LargestFreeBlock() {
  uint32_t largest = 0;
  if (arena == nullptr) return 0;
  for (const auto& [start, count] : arena->freeRuns) {
    uint32_t runBytes = RunBytes(start, count);
    if (runBytes > largest) largest = runBytes;
  }
  return largest;
}

uint32_t FreeMemory() {
  uint32_t total = 0;
  if (arena == nullptr) return 0;
  for (const auto& [start, count] : arena->freeRuns) total += RunBytes(start, count);
  return total;
}

void* AllocateMemory(uint32_t bytes) {
  if (arena == nullptr || bytes == 0) return nullptr;
  ++seam.asked;
  if (seam.asked == seam.refused) return nullptr;
  uint32_t needed = bytes / ParagraphBytes + (bytes % ParagraphBytes != 0 ? 1 : 0);
  for (auto run = arena->freeRuns.begin(); run != arena->freeRuns.end(); ++run) {
    if (run->second < needed || RunBytes(run->first, run->second) < bytes) continue;
    uint32_t start = run->first;
    uint32_t rest = run->second - needed;
    arena->freeRuns.erase(run);
    if (rest > 0) arena->freeRuns[start + needed] = rest;
    unsigned char* block = arena->base + size_t{start} * ParagraphBytes;
    Unpoison(block, bytes);
    return block;
  }
  return nullptr;
}

void FreeMemory(void* block, uint32_t bytes) {
  if (block == nullptr || bytes == 0) return;
  auto* address = static_cast<unsigned char*>(block);
  if (arena == nullptr || arena->base == nullptr || address < arena->base) {
    ArenaFault("freeing a block that is not in the arena");
  }
  size_t offset = static_cast<size_t>(address - arena->base);
  uint32_t count = bytes / ParagraphBytes + (bytes % ParagraphBytes != 0 ? 1 : 0);
  if (offset % ParagraphBytes != 0 || offset / ParagraphBytes + count > arena->paragraphs) {
    ArenaFault("freeing a block that is not in the arena");
  }
  auto start = static_cast<uint32_t>(offset / ParagraphBytes);
  // The block must not overlap a free run: that would be a double free or a
  // wrong size.
  auto next = arena->freeRuns.lower_bound(start);
  if (next != arena->freeRuns.end() && next->first < start + count) {
    ArenaFault("freeing a block that is already free");
  }
  if (next != arena->freeRuns.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second > start) ArenaFault("freeing a block that is already free");
  }
  Poison(block, count * ParagraphBytes);
  // Join the neighbouring free runs.
  if (next != arena->freeRuns.end() && next->first == start + count) {
    count += next->second;
    next = arena->freeRuns.erase(next);
  }
  if (next != arena->freeRuns.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == start) {
      previous->second += count;
      return;
    }
  }
  arena->freeRuns[start] = count;
}

void RefuseAllocation(uint32_t n) { seam = AllocationSeam{0, n}; }

uint32_t AllocationsAsked() { return seam.asked; }

ArenaBlock::ArenaBlock(uint32_t bytes) { Allocate(bytes); }

ArenaBlock::ArenaBlock(ArenaBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

ArenaBlock& ArenaBlock::operator=(ArenaBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

bool ArenaBlock::Allocate(uint32_t bytes) {
  Release();
  data_ = static_cast<uint8_t*>(AllocateMemory(bytes));
  size_ = data_ == nullptr ? 0 : bytes;
  return data_ != nullptr;
}

void ArenaBlock::Release() {
  if (data_ != nullptr) FreeMemory(data_, size_);
  data_ = nullptr;
  size_ = 0;
}
