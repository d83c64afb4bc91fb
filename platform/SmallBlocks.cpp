// Free lists by size class over slabs that live as long as the process. Under
// AddressSanitizer every block is a plain allocation, so that a use after free is still found.
#include "platform/SmallBlocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace zarn {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainAllocation = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainAllocation = true;
#else
constexpr bool kPlainAllocation = false;
#endif
#else
constexpr bool kPlainAllocation = false;
#endif

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kLargest = kLargestSmallBlock;
constexpr std::size_t kClasses = kLargest / kGranule;
constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;
// The cache line, as far as fetching ahead goes.
constexpr std::size_t kLine = 64;

struct FreeEntry {
  FreeEntry* next;
};

// What one thread holds of one size class: blocks given back, and the rest of its slab.
struct ClassPool {
  FreeEntry* free = nullptr;
  unsigned char* next = nullptr;
  unsigned char* end = nullptr;
};

thread_local ClassPool t_pools[kClasses];

// Slabs are carved from chunks of this size, on its edge, which the kernel is asked to back
// with one large page: a freed tree's blocks lie scattered over many slabs, and reading a
// tree into them would otherwise miss the address translation cache on most blocks.
constexpr std::size_t kChunkBytes = std::size_t{2} * 1024 * 1024;
static_assert(kChunkBytes % kSlabBytes == 0, "a chunk holds whole slabs");

// Every chunk ever made, so that a thread's end (whose pools are then lost) leaves its blocks
// reachable, and blocks freed on another thread never dangle; and the rest of the last one.
struct Chunks {
  std::vector<void*> all;
  unsigned char* next = nullptr;
  unsigned char* end = nullptr;
};
Chunks& TheChunks() {
  static auto* chunks = new Chunks();
  return *chunks;
}
std::mutex& ChunksMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

void* NewSlab() {
  std::lock_guard<std::mutex> lock(ChunksMutex());
  Chunks& chunks = TheChunks();
  if (chunks.next == chunks.end) {
    // First, so that a failure leaks nothing; by doubling, as chunks may come by the hundred.
    if (chunks.all.size() == chunks.all.capacity())
      chunks.all.reserve(chunks.all.empty() ? 16 : chunks.all.size() * 2);
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (chunk == nullptr) throw std::bad_alloc();
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);  // only advice: small pages work as well
    chunks.all.push_back(chunk);
    chunks.next = static_cast<unsigned char*>(chunk);
    chunks.end = chunks.next + kChunkBytes;
  }
  void* slab = chunks.next;
  chunks.next += kSlabBytes;
  return slab;
}

// Starts the pool on a new slab (the rest of the old one stays unused) and takes its first
// block.
[[gnu::noinline]] void* BlockOfNewSlab(ClassPool& pool, std::size_t blockBytes) {
  pool.next = static_cast<unsigned char*>(NewSlab());
  pool.end = pool.next + kSlabBytes;
  void* block = pool.next;
  pool.next += blockBytes;
  return block;
}

}  // namespace

void* AllocateSmallBlock(std::size_t bytes) {
  if (kPlainAllocation || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
  const std::size_t sizeClass = ClassOf(bytes);
  ClassPool& pool = t_pools[sizeClass];
  if (FreeEntry* entry = pool.free) {
    pool.free = entry->next;
    // Blocks given back by a freed tree lie scattered: fetching the next one now keeps its
    // link's load from stalling the next allocation, which comes soon when a tree is read, and
    // fetching all of its lines keeps the stores that fill it (an instance's members, a
    // value's elements) from stalling on the lines past the first.
    const auto* next = reinterpret_cast<const char*>(pool.free);
    __builtin_prefetch(next, 1);
    if (next != nullptr) {
      const std::size_t blockBytes = (sizeClass + 1) * kGranule;
      for (std::size_t at = kLine; at < blockBytes; at += kLine) __builtin_prefetch(next + at, 1);
      __builtin_prefetch(next + blockBytes - 1, 1);  // the last line, where lines and block differ
    }
    return entry;
  }
  const std::size_t blockBytes = (sizeClass + 1) * kGranule;
  if (static_cast<std::size_t>(pool.end - pool.next) < blockBytes) [[unlikely]]
    return BlockOfNewSlab(pool, blockBytes);
  void* block = pool.next;
  pool.next += blockBytes;
  return block;
}

void FreeSmallBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (kPlainAllocation || bytes == 0 || bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  ClassPool& pool = t_pools[ClassOf(bytes)];
  auto* entry = static_cast<FreeEntry*>(block);
  entry->next = pool.free;
  pool.free = entry;
}

}  // namespace zarn
