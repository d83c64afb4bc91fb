/*
 * Checks the archive's byte format, its end-of-data and direction checks, and the moments when
 * buffered bytes reach the file. The round-trip tests store through one archive, compare the
 * file's raw bytes, then rewind and load through a second archive. Other loading tests start from
 * bytes put in place by SetContent. A storing archive keeps bytes in its buffer, so it has to be
 * closed or destroyed before the file's content is complete; the buffering tests look at the file
 * in between on purpose.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/MemFile.h"

namespace zarn {
namespace {

// The length is passed explicitly so that zero bytes in the file don't end the string early.
std::string Content(const CMemFile& file) {
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

// Callers load straight afterwards without seeking, so they rely on Attach leaving the position at
// the start.
void SetContent(CMemFile& file, const std::string& bytes) {
  file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()), 64);
}

TEST(Archive, FixedSizeValuesAreLittleEndian) {
  CMemFile file;
  {
    // The inner scope destroys the archive, which flushes its buffer before the bytes are
    // compared.
    CArchive ar(&file, CArchive::store);
    ar << std::uint8_t{0xAB} << std::int16_t{-2} << std::uint32_t{0x01020304}
       << std::int32_t{-1} << std::uint64_t{0x1122334455667788ull} << 1.0 << 1.0f;
  }
  // The sizes add up to 1 + 2 + 4 + 4 + 8 + 8 + 4 = 31. The explicit length is needed because the
  // doubles and floats contain zero bytes.
  EXPECT_EQ(Content(file), std::string("\xAB"
                                       "\xFE\xFF"
                                       "\x04\x03\x02\x01"
                                       "\xFF\xFF\xFF\xFF"
                                       "\x88\x77\x66\x55\x44\x33\x22\x11"
                                       "\x00\x00\x00\x00\x00\x00\xF0\x3F"
                                       "\x00\x00\x80\x3F",
                                       31));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  std::uint8_t b;
  std::int16_t s;
  std::uint32_t u;
  std::int32_t i;
  std::uint64_t q;
  double d;
  float f;
  ar >> b >> s >> u >> i >> q >> d >> f;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(q, 0x1122334455667788ull);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(f, 1.0f);
  // All 31 bytes are used up, so even a single byte is past the end.
  EXPECT_THROW(ar >> b, CArchiveException);
}

// 0xFFFF in the two-byte form marks a four-byte count after it, so 0xFFFF itself must take the
// long form. 70000 is 0x00011170, stored as FF FF and then 70 11 01 00.
TEST(Archive, CountUsesTheShortFormBelowFFFF) {
  struct Case {
    std::uint32_t count;
    std::string bytes;
  } cases[] = {
      {0, std::string("\x00\x00", 2)},
      {3, std::string("\x03\x00", 2)},
      {0xFFFE, std::string("\xFE\xFF", 2)},
      {0xFFFF, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)},
      {70000, std::string("\xFF\xFF\x70\x11\x01\x00", 6)},
  };
  for (const Case& c : cases) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.WriteCount(c.count);
    }
    EXPECT_EQ(Content(file), c.bytes) << c.count;
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.count);
  }
}

// The raw read takes two of three bytes, which leaves one for a four-byte value. That read throws
// and also uses up the last byte, so the next raw read returns 0 instead of throwing.
TEST(Archive, ShortDataEndsFixedReadsButNotRawReads) {
  CMemFile file;
  SetContent(file, "\x01\x02\x03");
  CArchive ar(&file, CArchive::load);
  char buffer[8];
  EXPECT_EQ(ar.Read(buffer, 2), 2u);
  try {
    std::uint32_t value;
    ar >> value;
    FAIL() << "read past the end";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::endOfFile);
  }
  EXPECT_EQ(ar.Read(buffer, sizeof buffer), 0u);
}

TEST(Archive, DirectionMismatchNamesTheFile) {
  CMemFile file;
  CArchive loading(&file, CArchive::load);
  try {
    loading << std::int32_t{1};
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::readOnly);
  }
  CArchive storing(&file, CArchive::store);
  char c;
  try {
    // The file is empty, yet the cause is the wrong direction and not a short read.
    storing.Read(&c, 1);
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::writeOnly);
  }
  std::string line;
  EXPECT_THROW(storing.ReadString(line), CArchiveException);
}

TEST(Archive, ReadStringSplitsLinesAndDropsTheirEnds) {
  // Lines longer than the buffer, both line ends, an empty line, a lone CR kept, and a last
  // line without an end.
  std::string longLine(100, 'x');
  CMemFile file;
  SetContent(file, longLine + "\r\n\nb\rc\nlast");
  CArchive ar(&file, CArchive::load, 16);
  std::string expected[] = {longLine, "", "b\rc", "last"};
  std::string line;
  for (const std::string& want : expected) {
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, want);
  }
  // The line is emptied at the end too, so only the return value tells the end from an empty line.
  EXPECT_FALSE(ar.ReadString(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(ar.ReadString(line));
}

TEST(Archive, WritesReachTheFileWhenTheBufferFillsOrOnClose) {
  CMemFile file;
  CArchive ar(&file, CArchive::store, 16);
  ar.WriteString("0123456789");
  EXPECT_EQ(file.GetLength(), 0u);
  // Six of these ten bytes fill the buffer to 16 and go out; "ghij" stays behind.
  ar.WriteString("abcdefghij");
  EXPECT_EQ(Content(file), "0123456789abcdef");
  ar.Write(std::string(40, 'z').data(), 40);  // large blocks go straight through
  // The four waiting bytes must go out before the large block to keep the order: 16 + 4 + 40 = 60.
  EXPECT_EQ(file.GetLength(), 60u);
  ar.Close();
  EXPECT_EQ(Content(file), "0123456789abcdefghij" + std::string(40, 'z'));
  EXPECT_FALSE(ar.IsOpen());
  ar.Close();  // idempotent
  EXPECT_THROW(ar.WriteString("x"), CArchiveException);
}

TEST(Archive, AbortDropsWhatIsBuffered) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar.WriteString("lost");
  ar.Abort();
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(Archive, RemainingBytesAreKnownOverAMemoryFile) {
  CMemFile file;
  SetContent(file, "0123456789");
  CArchive ar(&file, CArchive::load, 16);
  std::uint64_t remaining = 0;
  ASSERT_TRUE(ar.GetRemaining(remaining));
  EXPECT_EQ(remaining, 10u);
  char buffer[3];
  ar.Read(buffer, 3);
  ASSERT_TRUE(ar.GetRemaining(remaining));
  // Counted from what the caller has read, not from the file's position, which buffering may have
  // moved further on.
  EXPECT_EQ(remaining, 7u);

  CArchive storing(&file, CArchive::store);
  EXPECT_FALSE(storing.GetRemaining(remaining));
}

TEST(Archive, FailuresOnCloseAreThrownOnlyWhenAsked) {
  auto full = std::make_unique<CFile>();
  // On Linux this device opens normally but fails every write as if the disk were full. Four bytes
  // fit in the 512-byte buffer, so the failure first shows on close.
  if (!full->Open("/dev/full", CFile::modeWrite)) GTEST_SKIP() << "no /dev/full";
  CArchive ar(std::move(full), CArchive::store, 512);
  ar.WriteString("text");
  try {
    ar.CloseOrThrow();
    FAIL() << "flush to a full device succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause, CFileException::diskFull);
  }
  // The archive ends up closed even though its flush threw.
  EXPECT_FALSE(ar.IsOpen());

  auto again = std::make_unique<CFile>("/dev/full", CFile::modeWrite);
  CArchive quiet(std::move(again), CArchive::store, 512);
  quiet.WriteString("text");
  quiet.Close();  // an IOpenFile never throws
  EXPECT_FALSE(quiet.IsOpen());
}

TEST(Archive, AnOwnedTextArchiveIsAnOpenFileThatClosesItsFile) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/zarn-archive-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/out.txt";
  {
    auto file = std::make_unique<CFile>(
        path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    std::unique_ptr<IOpenFile> open =
        std::make_unique<CArchive>(std::move(file), CArchive::store, 512);
    EXPECT_FALSE(open->IsForReading());
    static_cast<CArchive&>(*open).WriteString("line\r\n");
    // The archive's file still holds its share lock.
    CFile other;
    EXPECT_FALSE(other.Open(path, CFile::modeWrite | CFile::shareDenyWrite));
    open->Close();
    // Opening now succeeds, which shows that closing through the interface released the file and
    // its lock. Without modeCreate the stored line survives this open.
    EXPECT_TRUE(other.Open(path, CFile::modeWrite | CFile::shareDenyWrite));
  }
  // Binary mode, so the line end is compared exactly as stored.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "line\r\n");
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace zarn
