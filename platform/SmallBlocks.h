// Small blocks for objects made and freed by the hundred thousand (list nodes, instances):
// taken from and given back to free lists of this thread by size, so that reading a large
// project costs no general allocation per object.
#pragma once

#include <cstddef>
#include <new>

namespace zarn {

// The largest block the free lists keep; larger ones are plain allocations.
inline constexpr std::size_t kLargestSmallBlock = 512;

// What the inline paths below share with SmallBlocks.cpp; nothing else uses it.
namespace small_blocks {

// Under AddressSanitizer every block is a plain allocation, so that a use after free is still
// found.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPlainAllocation = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPlainAllocation = true;
#else
inline constexpr bool kPlainAllocation = false;
#endif
#else
inline constexpr bool kPlainAllocation = false;
#endif

inline constexpr std::size_t kGranule = alignof(std::max_align_t);
inline constexpr std::size_t kClasses = kLargestSmallBlock / kGranule;
// The cache line, as far as fetching ahead goes.
inline constexpr std::size_t kLine = 64;

// How many blocks down its free list a block taken fetches: a link's load one block ahead
// still stalls when a freed tree's blocks are far apart.
inline constexpr unsigned kFetchAhead = 8;

struct FreeEntry {
  FreeEntry* next;
  FreeEntry* ahead;  // the block given back kFetchAhead before this one; may be taken since
};
static_assert(sizeof(FreeEntry) <= kGranule, "the smallest block holds a free entry");

// What one thread holds of one size class: blocks given back, and the rest of its slab.
struct ClassPool {
  FreeEntry* free = nullptr;
  unsigned char* next = nullptr;
  unsigned char* end = nullptr;
  FreeEntry* given[kFetchAhead] = {};  // the last blocks given back, round a ring
  unsigned givenAt = 0;
};

extern thread_local constinit ClassPool t_pools[kClasses];

// Plain allocations, and blocks of a size class whose free list and slab are both used up.
void* AllocateElsewhere(std::size_t bytes);
void FreeElsewhere(void* block) noexcept;

// The size class of 1 to kLargestSmallBlock bytes.
constexpr std::size_t ClassOf(std::size_t bytes) { return (bytes - 1) / kGranule; }
constexpr bool Pooled(std::size_t bytes) {
  return !kPlainAllocation && bytes - 1 < kLargestSmallBlock;  // 0 wraps round: not pooled
}

}  // namespace small_blocks

// A block of at least `bytes`, aligned as operator new aligns; throws std::bad_alloc when
// memory runs out. Inline, as its callers (list nodes, instances, values) make one each time
// and mostly know the size as they are compiled.
[[gnu::always_inline]] inline void* AllocateSmallBlock(std::size_t bytes) {
  using namespace small_blocks;
  if (!Pooled(bytes)) [[unlikely]]
    return AllocateElsewhere(bytes);
  const std::size_t sizeClass = ClassOf(bytes);
  const std::size_t blockBytes = (sizeClass + 1) * kGranule;
  ClassPool& pool = t_pools[sizeClass];
  if (FreeEntry* entry = pool.free) {
    pool.free = entry->next;
    // Blocks given back by a freed tree lie scattered: fetching one far enough down the list
    // now keeps its link's load from stalling a later allocation, which comes soon when a tree
    // is read, and fetching all of its lines keeps the stores that fill it (an instance's
    // members, a value's elements) from stalling on the lines past the first. A block taken
    // and given back since is fetched for nothing; slabs are never unmapped, so that is safe.
    const auto* ahead = reinterpret_cast<const char*>(entry->ahead);
    if (ahead != nullptr) {
      for (std::size_t at = 0; at < blockBytes; at += kLine) __builtin_prefetch(ahead + at, 1);
      __builtin_prefetch(ahead + blockBytes - 1, 1);  // the last line, where lines and block differ
    }
    return entry;
  }
  if (static_cast<std::size_t>(pool.end - pool.next) < blockBytes) [[unlikely]]
    return AllocateElsewhere(bytes);
  void* block = pool.next;
  pool.next += blockBytes;
  return block;
}

// Gives back a block AllocateSmallBlock made with the same `bytes`; null does nothing. The
// block is kept for the next block of its size, on whichever thread gives it back.
[[gnu::always_inline]] inline void FreeSmallBlock(void* block, std::size_t bytes) noexcept {
  using namespace small_blocks;
  if (block == nullptr) return;
  if (!Pooled(bytes)) [[unlikely]] {
    FreeElsewhere(block);
    return;
  }
  ClassPool& pool = t_pools[ClassOf(bytes)];
  auto* entry = static_cast<FreeEntry*>(block);
  entry->next = pool.free;
  FreeEntry*& given = pool.given[pool.givenAt];
  entry->ahead = given;
  given = entry;
  pool.givenAt = (pool.givenAt + 1) % kFetchAhead;
  pool.free = entry;
}

// An allocator over small blocks for the containers such objects hold.
template <typename T>
struct SmallBlockAllocator {
  using value_type = T;
  SmallBlockAllocator() = default;
  template <typename U>
  SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateSmallBlock(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { FreeSmallBlock(block, n * sizeof(T)); }
  friend bool operator==(const SmallBlockAllocator&, const SmallBlockAllocator&) { return true; }
};

}  // namespace zarn
