/*
 * Exercises a byte buffer that counts its own length and keeps a NUL after its last byte, so one
 * object serves as a C string and as binary data with embedded NULs. The tests assign, resize and
 * copy, also from the buffer's own text, and compare contents including the terminator. The last
 * one swaps in an allocator that fails, to see what state the buffers and the raised error are
 * left in.
 */
#include "base/TextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/zARNPLError.h"

namespace zarn {
namespace {

// Takes one byte past the length, so a comparison also covers the terminator; the explicit size
// keeps embedded NULs.
std::string Bytes(const CTextBuffer& b) { return std::string(b.Text(), b.Length() + 1); }

TEST(CTextBuffer, StartsEmptyAndNulTerminated) {
  CTextBuffer b;
  EXPECT_EQ(b.Length(), 0u);
  EXPECT_STREQ(b.Text(), "");
}

TEST(CTextBuffer, AssignTextCopiesTheTextWithItsNul) {
  CTextBuffer b;
  std::string source = "hello";
  EXPECT_EQ(&b.Assign(source.c_str()), &b);
  source[0] = 'J';
  EXPECT_EQ(Bytes(b), std::string("hello\0", 6));
  b.AssignText(nullptr);
  EXPECT_EQ(b.Length(), 0u);
}

TEST(CTextBuffer, AssignBytesNeverReadsPastN) {
  // No NUL within the first 3 bytes of the source: exactly 3 are taken.
  const char unterminated[] = {'a', 'b', 'c', 'd'};
  CTextBuffer b;
  b.AssignBytes(3, unterminated);
  EXPECT_EQ(Bytes(b), std::string("abc\0", 4));
  // A shorter text is taken up to its NUL; the rest of the n bytes are zero.
  b.AssignBytes(5, "xy");
  EXPECT_EQ(Bytes(b), std::string("xy\0\0\0\0", 6));
}

TEST(CTextBuffer, ResizeGivesZeroedBytesToFillAndKeepsTheNul) {
  CTextBuffer b;
  b.Assign("previous");
  char* p = b.Resize(4);
  EXPECT_EQ(Bytes(b), std::string(5, '\0'));
  std::memcpy(p, "a\0bc", 4);
  EXPECT_EQ(b.Length(), 4u);
  // The copy takes every byte, also those after an embedded NUL.
  CTextBuffer copy(b);
  EXPECT_EQ(Bytes(copy), std::string("a\0bc\0", 5));
  CTextBuffer assigned;
  assigned = b;
  EXPECT_EQ(Bytes(assigned), Bytes(b));
  EXPECT_NE(assigned.Text(), b.Text());
}

TEST(CTextBuffer, AssignFromItsOwnText) {
  CTextBuffer b;
  b.Assign("abcdef");
  // The source lies in the block being replaced, so its bytes have to be read before that block is
  // freed or overwritten.
  b.Assign(b.Text() + 2);
  EXPECT_STREQ(b.Text(), "cdef");
  b.AssignBytes(2, b.Text() + 1);
  EXPECT_STREQ(b.Text(), "de");
  const CTextBuffer& same = b;
  b = same;
  EXPECT_STREQ(b.Text(), "de");
}

char* FailingAllocator(std::size_t) { return nullptr; }

// Restores the earlier allocator on scope exit, also when a test leaves early, so later tests can
// allocate.
class FailingAllocation {
 public:
  FailingAllocation() : previous_(SetTextBlockAllocator(FailingAllocator)) {}
  ~FailingAllocation() { SetTextBlockAllocator(previous_); }

 private:
  TextBlockAllocator previous_;
};

TEST(CTextBuffer, AFailedAllocationLeavesAValidEmptyTextAndRaises85) {
  CTextBuffer texts[4];
  // Filled before the allocator is swapped, since these texts need memory.
  for (CTextBuffer& b : texts) b.Assign("kept until the failure");
  FailingAllocation failing;
  auto expect85 = [](auto&& operation) {
    try {
      operation();
      ADD_FAILURE() << "no exception";
    } catch (const CzARNPLError& e) {
      EXPECT_EQ(e.code, ERR_CREATION);
      EXPECT_EQ(e.text.Length(), 0u);
    }
  };
  expect85([&] { texts[0].AssignText("new"); });
  expect85([&] { texts[1].AssignBytes(3, "new"); });
  expect85([&] { texts[2].Resize(10); });
  expect85([&] { CTextBuffer copy(texts[3]); });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].Length(), 0u);
    EXPECT_STREQ(texts[i].Text(), "");
  }
  EXPECT_STREQ(texts[3].Text(), "kept until the failure");
  // The empty text needs no allocation, so it still works.
  texts[0].AssignText("");
  EXPECT_EQ(texts[0].Length(), 0u);
}

}  // namespace
}  // namespace zarn
