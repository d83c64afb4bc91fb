// The archive's buffered paths: values that fit in the buffer's room and values that cross its
// end give the same bytes, and a buffer with room never lets a read, a write or a closed
// archive past its checks.
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/MemFile.h"

namespace zarn {
namespace {

std::string Content(const CMemFile& file) {
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

// Values of every width, 63 bytes in all, so a small buffer splits several of them.
void WriteValues(CArchive& ar) {
  for (int round = 0; round < 3; ++round) {
    ar << std::uint8_t{0x81} << std::int16_t{-3} << std::int32_t{0x10203040}
       << std::uint64_t{0x0102030405060708ull};
    const char text[] = "xyz";
    ar.Write(text, 3);
    ar << 0.25;
  }
}

TEST(ArchiveBuffer, ValuesAcrossTheBufferEndKeepTheirBytes) {
  std::string expected;
  for (int round = 0; round < 3; ++round)
    expected += std::string("\x81" "\xFD\xFF" "\x40\x30\x20\x10"
                            "\x08\x07\x06\x05\x04\x03\x02\x01" "xyz"
                            "\x00\x00\x00\x00\x00\x00\xD0\x3F",
                            26);
  // In place, a file growing by single bytes gives the archive windows that end mid-value.
  for (unsigned mode : {0u, unsigned{CArchive::inPlace}})
  for (std::size_t bufferSize : {16u, 17u, 23u, 4096u}) {
    CMemFile file(mode ? 1 : 1024);
    CArchive storing(&file, CArchive::store | mode, bufferSize);
    WriteValues(storing);
    storing.Close();
    ASSERT_EQ(Content(file), expected) << bufferSize << " " << mode;

    file.SeekToBegin();
    CArchive loading(&file, CArchive::load, bufferSize);
    for (int round = 0; round < 3; ++round) {
      std::uint8_t b = 0;
      std::int16_t s = 0;
      std::int32_t i = 0;
      std::uint64_t q = 0;
      char text[3] = {};
      double d = 0;
      loading >> b >> s >> i >> q;
      loading.ReadExact(text, 3);
      loading >> d;
      EXPECT_EQ(b, 0x81) << bufferSize;
      EXPECT_EQ(s, -3) << bufferSize;
      EXPECT_EQ(i, 0x10203040) << bufferSize;
      EXPECT_EQ(q, 0x0102030405060708ull) << bufferSize;
      EXPECT_EQ(std::string(text, 3), "xyz") << bufferSize;
      EXPECT_EQ(d, 0.25) << bufferSize;
    }
    std::uint8_t past = 0;
    EXPECT_THROW(loading >> past, CArchiveException) << bufferSize;
  }
}

CArchiveException::Cause CauseOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const CArchiveException& e) {
    return e.cause;
  }
  return CArchiveException::none;
}

// A loading archive with bytes in its buffer, a storing one with room in it, and both once
// closed or aborted: every value, block and empty block is still checked.
TEST(ArchiveBuffer, RoomInTheBufferSkipsNoCheck) {
  CMemFile source;
  source.Attach(std::vector<unsigned char>(64, 0x11));
  CArchive loading(&source, CArchive::load, 32);
  std::uint32_t value = 0;
  loading >> value;  // the buffer now holds 28 more bytes
  char byte = 0;
  const std::int32_t one = 1;
  EXPECT_EQ(CauseOf([&] { loading << one; }), CArchiveException::readOnly);
  EXPECT_EQ(CauseOf([&] { loading.Write(&byte, 1); }), CArchiveException::readOnly);
  EXPECT_EQ(CauseOf([&] { loading.Write(&byte, 0); }), CArchiveException::readOnly);

  CMemFile target;
  CArchive storing(&target, CArchive::store, 32);
  storing << one;
  EXPECT_EQ(CauseOf([&] { storing >> value; }), CArchiveException::writeOnly);
  EXPECT_EQ(CauseOf([&] { storing.Read(&byte, 1); }), CArchiveException::writeOnly);
  EXPECT_EQ(CauseOf([&] { storing.Read(&byte, 0); }), CArchiveException::writeOnly);

  struct Case {
    const char* what;
    std::function<void(CArchive&)> end;
  } ends[] = {
      {"closed", [](CArchive& ar) { ar.Close(); }},
      {"aborted", [](CArchive& ar) { ar.Abort(); }},
  };
  for (unsigned mode : {0u, unsigned{CArchive::inPlace}})
  for (const Case& c : ends) {
    CMemFile file;
    file.Attach(std::vector<unsigned char>(64, 0x22));
    CArchive readBefore(&file, CArchive::load | mode, 32);
    readBefore >> value;
    c.end(readBefore);
    EXPECT_EQ(CauseOf([&] { readBefore >> value; }), CArchiveException::generic) << c.what;
    EXPECT_EQ(CauseOf([&] { readBefore.Read(&byte, 1); }), CArchiveException::generic) << c.what;

    CMemFile out;
    CArchive wroteBefore(&out, CArchive::store | mode, 32);
    wroteBefore << one;
    c.end(wroteBefore);
    EXPECT_EQ(CauseOf([&] { wroteBefore << one; }), CArchiveException::generic) << c.what;
    EXPECT_EQ(CauseOf([&] { wroteBefore.Write(&byte, 1); }), CArchiveException::generic)
        << c.what;
  }
}

// In place, bytes reach the file only when flushed, at its position (zeros filling a gap past
// its end); a load asked in place reads as any load over a memory file does.
TEST(ArchiveBuffer, InPlaceTheFileTakesTheBytesAtItsPositionWhenFlushed) {
  CMemFile file(1);
  file.Attach(std::vector<unsigned char>{'a', 'b', 'c', 'd'}, 1);
  file.Seek(6, CFile::begin);
  CArchive storing(&file, CArchive::store | CArchive::inPlace, 16);
  storing.WriteString("xy");
  EXPECT_EQ(Content(file), "abcd");
  storing.Write(std::string(40, 'z').data(), 40);  // larger than the buffer
  storing.Flush();
  EXPECT_EQ(Content(file), std::string("abcd\0\0xy", 8) + std::string(40, 'z'));
  storing.WriteString("lost");
  storing.Abort();
  EXPECT_EQ(file.GetLength(), 48u);

  file.Seek(2, CFile::begin);
  CArchive loading(&file, CArchive::load | CArchive::inPlace, 16);
  char two[2] = {};
  loading.ReadExact(two, 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  std::uint64_t remaining = 0;
  ASSERT_TRUE(loading.GetRemaining(remaining));
  EXPECT_EQ(remaining, 44u);
  std::string rest(44, '\0');
  EXPECT_EQ(loading.Read(rest.data(), 45), 44u);
  EXPECT_EQ(file.GetPosition(), 48u);
  EXPECT_EQ(rest, std::string("\0\0xy", 4) + std::string(40, 'z'));
}

TEST(ArchiveBuffer, AnExactReadPastTheEndNamesTheFile) {
  const std::string path = ::testing::TempDir() + "zarn-archive-exact.bin";
  {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    file.Write("abc", 3);
  }
  CFile file(path, CFile::modeRead);
  CArchive ar(&file, CArchive::load, 16);
  char bytes[4];
  try {
    ar.ReadExact(bytes, 4);
    ADD_FAILURE() << "four bytes read from three";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::endOfFile);
    EXPECT_EQ(e.fileName, file.GetFilePath());
  }
  ar.Close();
  file.Close();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zarn
