// Small blocks for objects made and freed by the hundred thousand (list nodes, instances):
// taken from and given back to free lists of this thread by size, so that reading a large
// project costs no general allocation per object.
#pragma once

#include <cstddef>
#include <new>

namespace zarn {

// The largest block the free lists keep; larger ones are plain allocations.
inline constexpr std::size_t kLargestSmallBlock = 512;

// A block of at least `bytes`, aligned as operator new aligns; throws std::bad_alloc when
// memory runs out.
void* AllocateSmallBlock(std::size_t bytes);
// Gives back a block AllocateSmallBlock made with the same `bytes`; null does nothing. The
// block is kept for the next block of its size, on whichever thread gives it back.
void FreeSmallBlock(void* block, std::size_t bytes) noexcept;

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
