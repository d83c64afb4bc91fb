// Small blocks: blocks live at the same time never share a byte, whatever their sizes, and a
// block given back on another thread than the one that took it is safe to use again there.
#include "platform/SmallBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace zarn {
namespace {

struct Held {
  unsigned char* block;
  std::size_t bytes;
  unsigned char mark;
};

Held Take(std::size_t bytes, unsigned char mark) {
  auto* block = static_cast<unsigned char*>(AllocateSmallBlock(bytes));
  std::memset(block, mark, bytes);
  return {block, bytes, mark};
}

bool Intact(const Held& held) {
  for (std::size_t i = 0; i < held.bytes; ++i) {
    if (held.block[i] != held.mark) return false;
  }
  return true;
}

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedAndApart) {
  std::vector<Held> held;
  unsigned char mark = 1;
  // Sizes on both sides of the size classes' edges and of the largest pooled size; the
  // count crosses a slab, and every other block goes back and is taken again meanwhile.
  for (int round = 0; round < 400; ++round) {
    for (std::size_t bytes : {1u, 15u, 16u, 17u, 48u, 100u, 511u, 512u, 513u, 4000u}) {
      held.push_back(Take(bytes, mark++));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held.back().block) % alignof(std::max_align_t),
                0u);
      if (mark % 2 == 0) {
        FreeSmallBlock(held.back().block, held.back().bytes);
        held.pop_back();
      }
    }
  }
  for (const Held& block : held) {
    ASSERT_TRUE(Intact(block)) << block.bytes << " bytes";
    FreeSmallBlock(block.block, block.bytes);
  }
  FreeSmallBlock(nullptr, 16);
}

TEST(SmallBlocks, ABlockGivenBackOnAnotherThreadServesThatThread) {
  std::vector<Held> taken;
  for (int i = 0; i < 100; ++i) taken.push_back(Take(32, static_cast<unsigned char>(i)));
  std::vector<Held> there;
  std::thread([&] {
    for (const Held& block : taken) FreeSmallBlock(block.block, block.bytes);
    for (int i = 0; i < 200; ++i) there.push_back(Take(32, static_cast<unsigned char>(i + 7)));
  }).join();
  // The thread has ended: what it took stays usable and whole.
  for (const Held& block : there) {
    ASSERT_TRUE(Intact(block));
    FreeSmallBlock(block.block, block.bytes);
  }
}

}  // namespace
}  // namespace zarn
