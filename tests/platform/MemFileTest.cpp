/*
 * Checks CMemFile, which offers the CFile operations over bytes held in memory. The tests write,
 * seek and change the length, then compare the content with an expected string built alongside.
 * They cover the growth of the buffer, the zeros that fill gaps, the handing over of the bytes by
 * Detach and Attach, and the refusals: a fixed buffer that is full, and a size no memory can hold.
 */
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zarn {
namespace {

// Looks at the bytes directly instead of reading them, so the file's position stays where the test
// left it.
std::string Content(const CMemFile& file) {
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

TEST(MemFile, StoresThenRewindsAndReadsBack) {
  CMemFile file(8);
  file.Write("hello ", 6);
  file.Write("world", 5);
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.GetPosition(), 11u);
  file.SeekToBegin();
  char buffer[32] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 11u);
  EXPECT_EQ(std::string(buffer, 11), "hello world");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST(MemFile, OverwritesInPlaceAndFillsGapsWithZeros) {
  CMemFile file;
  file.Write("abcdef", 6);
  file.Seek(2, CFile::begin);
  file.Write("XY", 2);
  EXPECT_EQ(Content(file), "abXYef");
  // Two past the end of six bytes is position 8. Seeking alone adds nothing; the write there makes
  // the length 9 and bytes 6 and 7 zero.
  file.Seek(2, CFile::end);
  file.Write("!", 1);
  // The length 9 is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(Content(file), std::string("abXYef\0\0!", 9));
  EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST(MemFile, GrowingKeepsWhatWasWrittenAndZeroesOnlyTheGaps) {
  // Growth moves the bytes into larger, unzeroed room: what was written survives each move,
  // and a gap left by a seek or a longer length reads as zeros.
  CMemFile file(16);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    // True for i = 59, 119, 179, 239 and 299, so five gaps of 1000 bytes fall between chunks of 1
    // to 37 bytes.
    if (i % 60 == 59) {
      file.Seek(1000, CFile::current);
      expected.append(1000, '\0');
    }
    const std::string chunk(static_cast<std::size_t>(i % 37 + 1), static_cast<char>('a' + i % 26));
    file.Write(chunk.data(), chunk.size());
    expected += chunk;
  }
  EXPECT_EQ(Content(file), expected);
  file.SetLength(expected.size() + 5000);
  expected.append(5000, '\0');
  EXPECT_EQ(Content(file), expected);
  file.SeekToBegin();
  // Filled with 'x' so that a byte Read failed to deliver would show up against the expected
  // zeros.
  std::string read(expected.size(), 'x');
  EXPECT_EQ(file.Read(read.data(), read.size()), expected.size());
  EXPECT_EQ(read, expected);
}

TEST(MemFile, AFileOfManyMegabytesKeepsEveryByteAcrossItsGrowth) {
  // Large files are had in ways of their own: grown by writes from a small start, and reserved
  // at once and then written; each with a gap from a seek and a longer length after it.
  struct Case {
    const char* name;
    std::size_t growBytes;
    std::uint64_t reserved;
  };
  const Case cases[] = {{"grown by writes", 8192, 0}, {"reserved first", 8192, 9u << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemFile file(c.growBytes);
    if (c.reserved != 0) file.Reserve(c.reserved);
    std::string expected;
    std::string chunk;
    for (int i = 0; expected.size() < (9u << 20); ++i) {
      // Early enough that the 3 MiB gap lies inside the reserved room in the second case, where no
      // growth happens to clear it.
      if (i == 500) {
        file.Seek(3 << 20, CFile::current);
        expected.append(3u << 20, '\0');
      }
      chunk.assign(static_cast<std::size_t>(i % 4001 + 1), static_cast<char>('a' + i % 26));
      // Marks the start of each chunk with its number modulo 256, so that bytes moved to the wrong
      // place do not hide in a run of equal letters.
      chunk.front() = static_cast<char>(i);
      file.Write(chunk.data(), chunk.size());
      expected += chunk;
    }
    // At least 9 MiB are written by now, so 5 MiB more goes past the reservation and makes the
    // second case grow as well.
    file.SetLength(expected.size() + (5u << 20));
    expected.append(5u << 20, '\0');
    ASSERT_EQ(file.GetLength(), expected.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print many megabytes on a failure.
    EXPECT_TRUE(Content(file) == expected);
  }
}

TEST(MemFile, DetachGivesTheBytesAndAttachTakesThem) {
  CMemFile file;
  file.Write("snapshot", 8);
  std::vector<unsigned char> bytes = file.Detach();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "snapshot");
  EXPECT_EQ(file.GetLength(), 0u);

  CMemFile other;
  // The second argument allows growth, which the append below relies on; AFixedBufferCannotGrow
  // attaches without it.
  other.Attach(std::move(bytes), 16);
  EXPECT_EQ(other.GetPosition(), 0u);
  char buffer[8];
  EXPECT_EQ(other.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "snap");
  other.SeekToEnd();
  other.Write("!", 1);
  EXPECT_EQ(Content(other), "snapshot!");
}

TEST(MemFile, AFixedBufferCannotGrow) {
  CMemFile file;
  file.Attach(std::vector<unsigned char>{'a', 'b'});
  file.Write("X", 1);  // within the attached bytes
  EXPECT_EQ(Content(file), "Xb");
  file.SeekToEnd();
  EXPECT_THROW(file.Write("c", 1), CMemoryException);
  // The refused write must leave the bytes and the length as they were.
  EXPECT_EQ(Content(file), "Xb");
}

TEST(MemFile, ExhaustedMemoryIsAMemoryException) {
  CMemFile file;
  // The seek itself is accepted, as it reserves nothing; the write is what needs the impossible
  // size and throws.
  file.Seek(std::numeric_limits<std::int64_t>::max(), CFile::begin);
  EXPECT_THROW(file.Write("x", 1), CMemoryException);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(MemFile, SetLengthAndCloseEmpty) {
  CMemFile file;
  file.Write("abcdef", 6);
  file.SetLength(3);
  EXPECT_EQ(Content(file), "abc");
  // The position was 6 and is pulled back to the new end, so a following write leaves no gap.
  EXPECT_EQ(file.GetPosition(), 3u);
  file.Close();
  EXPECT_EQ(file.GetLength(), 0u);
  // Unlike a file on disk, this one stays open, though empty, after Close, and it cannot be opened
  // by a path.
  EXPECT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.Open("/tmp/x", CFile::modeRead));
}

}  // namespace
}  // namespace zarn
