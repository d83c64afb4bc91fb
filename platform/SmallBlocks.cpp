// Free lists by size class over slabs that live as long as the process; the paths every block
// takes are inline in the header.
#include "platform/SmallBlocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace zarn {

namespace small_blocks {
thread_local constinit ClassPool t_pools[kClasses];
}  // namespace small_blocks

namespace {

using small_blocks::ClassPool;

constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;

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

namespace small_blocks {

void* AllocateElsewhere(std::size_t bytes) {
  if (!Pooled(bytes)) return ::operator new(bytes);
  const std::size_t sizeClass = ClassOf(bytes);
  return BlockOfNewSlab(t_pools[sizeClass], (sizeClass + 1) * kGranule);
}

void FreeElsewhere(void* block) noexcept { ::operator delete(block); }

}  // namespace small_blocks

}  // namespace zarn
