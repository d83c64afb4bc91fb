/*
 * Pins the exact bytes CDataStream writes, checks that it reads them back, and checks which error
 * each kind of bad input or misuse raises. Written and WrittenToSocket run a callback on a storing
 * stream and hand back the resulting bytes, while Loaded wraps given bytes in a loading stream.
 * File streams go through an archive with a 4096-byte buffer, so their bytes can only be inspected
 * after Close; a socket stream delivers each write at once. The two transports lay out arrays
 * differently, which is why sockets have their own layout tests.
 */
#include "base/DataStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/TextBuffer.h"
#include "platform/MemFile.h"
#include "support/FakeSocketStream.h"

namespace zarn {
namespace {

using Bytes = std::string;

// Builds the string from pointer and length, so zero bytes inside the data are kept instead of
// ending it.
Bytes Content(const CMemFile& file) {
  return Bytes(reinterpret_cast<const char*>(file.Data()), static_cast<std::size_t>(file.GetLength()));
}

// Runs `write` on a stream storing into a memory file and returns the bytes written.
Bytes Written(const std::function<void(CDataStream&)>& write, bool raw = false) {
  // Declared before the stream so that it is destroyed after it; the stream works on the file's
  // address.
  CMemFile file;
  CDataStream stream;
  EXPECT_EQ(stream.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  stream.SetRawStrings(raw);
  write(stream);
  // Close flushes the archive. Without it Content would miss everything still held in the
  // 4096-byte buffer.
  stream.Close();
  return Content(file);
}

// A stream loading `bytes` from a memory file.
struct Loaded {
  explicit Loaded(const Bytes& bytes) {
    file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    stream.OpenFile(&file, CArchive::load, false, 4096);
  }
  // The member order matters: the file has to exist before the stream opens it and must outlive
  // the stream. The stream refers to this very member, so a Loaded has to stay where it was built.
  CMemFile file;
  CDataStream stream;
};


using FakeSocketStream = testing::FakeSocketStream<Bytes>;

// No Close is needed here, because the fake appends to `sent` during each write. `sent` comes
// first so that it outlives the stream that writes to it.
Bytes WrittenToSocket(const std::function<void(CDataStream&)>& write, bool raw = false) {
  Bytes sent;
  CDataStream stream;
  EXPECT_EQ(stream.OpenRemote(std::make_unique<FakeSocketStream>(&sent, Bytes()), true), ERR_NONE);
  stream.SetRawStrings(raw);
  write(stream);
  return sent;
}

// Expected bytes that contain a zero are given with an explicit length, since a plain literal
// would end at the first zero. Literals such as "\x00" "abc" are split because a hex escape
// swallows all hex digits that follow it, and a, b and c are hex digits.
TEST(DataStream, PrimitivesHaveTheirByteLayouts) {
  struct Case {
    const char* what;
    std::function<void(CDataStream&)> write;
    // Raw mode drops the length prefix of strings. For an array in a file it also drops the count
    // and puts the last element first: {"a", "bc"} becomes "bca", whereas the normal layout keeps
    // the order after a 16-bit count.
    bool raw;
    // Integers are little-endian, so 0xA0B0C0D0 is stored as D0 C0 B0 A0 and the double 1.5 ends
    // in F8 3F.
    Bytes bytes;
  } cases[] = {
      {"int 1", [](CDataStream& s) { s.WriteInt(1); }, false, Bytes("\x01\x00\x00\x00", 4)},
      {"int -2", [](CDataStream& s) { s.WriteInt(-2); }, false, Bytes("\xFE\xFF\xFF\xFF", 4)},
      {"string", [](CDataStream& s) { s.WriteString("abc"); }, false, Bytes("\x03\x00\x00\x00" "abc", 7)},
      {"raw string", [](CDataStream& s) { s.WriteString("abc"); }, true, "abc"},
      {"empty string", [](CDataStream& s) { s.WriteString(""); }, false, Bytes("\0\0\0\0", 4)},
      {"empty raw string", [](CDataStream& s) { s.WriteString(""); }, true, ""},
      {"null text", [](CDataStream& s) { s.WriteText(nullptr); }, false, Bytes("\0\0\0\0", 4)},
      {"text", [](CDataStream& s) { s.WriteText("hi"); }, false, Bytes("\x02\0\0\0hi", 6)},
      {"bool 2", [](CDataStream& s) { s.WriteBool(2); }, false, "\x01"},
      {"bool -1", [](CDataStream& s) { s.WriteBool(-1); }, false, "\x01"},
      {"bool 0", [](CDataStream& s) { s.WriteBool(0); }, false, Bytes(1, '\0')},
      {"byte", [](CDataStream& s) { s.WriteByte(0x41); }, false, "A"},
      {"double", [](CDataStream& s) { s.WriteDouble(1.5); }, false, Bytes("\0\0\0\0\0\0\xF8\x3F", 8)},
      {"block", [](CDataStream& s) { s.Write("\x00\x01", 2); }, false, Bytes("\x00\x01", 2)},
      {"line", [](CDataStream& s) { s.WriteLine("ab"); }, false, "ab\r\n"},
      {"empty line", [](CDataStream& s) { s.WriteLine(""); }, false, ""},
      {"line string", [](CDataStream& s) { s.WriteLineString("x"); }, true, "x\r\n"},
      {"empty line string", [](CDataStream& s) { s.WriteLineString(""); }, false, ""},
      {"dword array",
       [](CDataStream& s) { s.WriteDwordArray({1, 2, 0xA0B0C0D0}); }, false,
       Bytes("\x03\x00\x01\0\0\0\x02\0\0\0\xD0\xC0\xB0\xA0", 14)},
      {"empty dword array", [](CDataStream& s) { s.WriteDwordArray({}); }, false, Bytes("\0\0", 2)},
      {"string array", [](CDataStream& s) { s.WriteStringArray({"a", "bc", ""}); }, false,
       Bytes("\x03\x00\x01" "a" "\x02" "bc" "\x00", 8)},
      {"raw string array", [](CDataStream& s) { s.WriteStringArray({"a", "bc"}); }, true, "bca"},
  };
  // The row's label is attached to the failure, and EXPECT lets the remaining rows run after one
  // has failed.
  for (const Case& c : cases) EXPECT_EQ(Written(c.write, c.raw), c.bytes) << c.what;
}

// A count too big for 16 bits is written as the marker FF FF followed by a 32-bit count. 70000 is
// 0x11170, hence 70 11 01 00, and the whole array takes 6 + 280000 bytes.
TEST(DataStream, LongArraysUseTheLongCount) {
  Bytes bytes = Written([](CDataStream& s) { s.WriteDwordArray(std::vector<std::uint32_t>(70000, 7)); });
  EXPECT_EQ(bytes.substr(0, 6), Bytes("\xFF\xFF\x70\x11\x01\x00", 6));
  EXPECT_EQ(bytes.size(), 6u + 70000 * 4);
  Loaded loaded(bytes);
  std::vector<std::uint32_t> values;
  loaded.stream.ReadDwordArray(values);
  EXPECT_EQ(values, std::vector<std::uint32_t>(70000, 7));
}

// The prefix has three forms: one byte up to 254, FF plus 16 bits up to 65533, and FF FF FF plus
// 32 bits from there on. 65534 already needs the long form, because in the middle form it would be
// FF FE FF, the sequence that marks a wide string.
TEST(DataStream, StringArrayElementsUseTheLibraryLengthPrefix) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  } cases[] = {
      {254, "\xFE"},
      {255, Bytes("\xFF\xFF\x00", 3)},
      {65533, "\xFF\xFD\xFF"},
      {65534, Bytes("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {65535, Bytes("\xFF\xFF\xFF\xFF\xFF\x00\x00", 7)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> array{std::string(c.length, 'q')};
    Bytes bytes = Written([&](CDataStream& s) { s.WriteStringArray(array); });
    EXPECT_EQ(bytes.substr(0, 2), Bytes("\x01\x00", 2));
    EXPECT_EQ(bytes.substr(2, c.prefix.size()), c.prefix) << c.length;
    // The file holds the 16-bit count, the prefix and the text and nothing more; for 65534 that is
    // 2 + 7 + 65534 = 65543 bytes.
    EXPECT_EQ(bytes.size(), 2 + c.prefix.size() + c.length);
    Loaded loaded(bytes);
    // Starts with an element so that a read which appended instead of replacing would show up.
    std::vector<std::string> back{"old"};
    loaded.stream.ReadStringArray(back);
    EXPECT_EQ(back, array) << c.length;
  }
}

// Reads must follow the order of the writes, as the stored bytes carry no type tags. Some pairs
// differ on purpose: -1 written as an int comes back as the dword FFFFFFFF, text is read with
// ReadString, and a byte with ReadChar, because each pair shares one layout.
TEST(DataStream, ValuesReadBackAsWritten) {
  Bytes bytes = Written([](CDataStream& s) {
    s.WriteByte(0xF0).WriteBool(1).WriteInt(-7).WriteInt(-1).WriteDouble(-2.25);
    s.WriteString(Bytes("a\0b", 3)).WriteText("");
    s.WriteStringArray({"x", "", "yz"}).WriteDwordArray({5, 6});
    s.WriteByte('c');
  });
  Loaded loaded(bytes);
  CDataStream& s = loaded.stream;
  EXPECT_EQ(s.ReadByte(), 0xF0);
  EXPECT_TRUE(s.ReadBool());
  EXPECT_EQ(s.ReadInt(), -7);
  EXPECT_EQ(s.ReadDword(), 0xFFFFFFFFu);
  EXPECT_EQ(s.ReadDouble(), -2.25);
  // The old content has to vanish on both reads, the second of which stores an empty string over
  // "a\0b".
  std::string text = "stale";
  s.ReadString(text);
  EXPECT_EQ(text, Bytes("a\0b", 3));
  s.ReadString(text);
  EXPECT_EQ(text, "");
  std::vector<std::string> strings;
  s.ReadStringArray(strings);
  EXPECT_EQ(strings, (std::vector<std::string>{"x", "", "yz"}));
  std::vector<std::uint32_t> dwords;
  s.ReadDwordArray(dwords);
  EXPECT_EQ(dwords, (std::vector<std::uint32_t>{5, 6}));
  EXPECT_EQ(s.ReadChar(), 'c');
  // A block read at the end of the data reports 0 bytes, whereas the fixed-size reads throw there.
  char rest[4];
  EXPECT_EQ(s.Read(rest, sizeof rest), 0u);
}

// One stream object serves twice, first storing and then loading, which works because Close leaves
// it ready to be opened again.
TEST(DataStream, AMemoryFileIsReadBackAfterAStore) {
  CMemFile snapshot(8192);
  CDataStream stream;
  stream.OpenFile(&snapshot, CArchive::store, false, 4096);
  stream.WriteString("root").WriteInt(42);
  stream.Close();
  // Storing leaves the file position behind the last byte, so without the rewind the load would
  // start at the end and find nothing.
  snapshot.SeekToBegin();
  stream.OpenFile(&snapshot, CArchive::load, false, 4096);
  std::string name;
  stream.ReadString(name);
  EXPECT_EQ(name, "root");
  EXPECT_EQ(stream.ReadInt(), 42);
  EXPECT_THROW(stream.ReadInt(), CArchiveException);
}

// WriteBool stores only 0 or 1, but reading doesn't insist on 1: here 02 and FF both count as
// true.
TEST(DataStream, AnyNonZeroBoolByteReadsTrue) {
  Loaded loaded(Bytes("\x02\x00\xFF", 3));
  EXPECT_TRUE(loaded.stream.ReadBool());
  EXPECT_FALSE(loaded.stream.ReadBool());
  EXPECT_TRUE(loaded.stream.ReadBool());
}

// The terminator is added by the read; it is neither in the stored bytes nor counted in the
// length. A stored length of zero still yields a buffer, holding just the terminator, so callers
// can use the result as text without a null check.
TEST(DataStream, ReadNewBufferIsTerminated) {
  Loaded loaded(Bytes("\x03\0\0\0" "abc" "\0\0\0\0", 11));
  // A start value that neither read can produce proves that the length is really set.
  std::uint32_t length = 99;
  std::unique_ptr<char[]> buffer = loaded.stream.ReadNewBuffer(&length);
  EXPECT_EQ(length, 3u);
  EXPECT_STREQ(buffer.get(), "abc");
  buffer = loaded.stream.ReadNewBuffer(&length);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer[0], '\0');
}

// Damaged or hostile bytes: lengths fail with 82 before anything is allocated, counts with
// the archive's end of file, fixed-size values with the archive's end of file.
TEST(DataStream, DamagedInputFailsWithoutAllocating) {
  // k82 stands for a CzARNPLError with ERR_END_OF_FILE, kArchiveEnd for a CArchiveException with
  // endOfFile. A string length that is itself cut short counts as a fixed-size value and so
  // belongs to the second kind.
  enum Expect { k82, kArchiveEnd };
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CDataStream&)> read;
    // What decides is which number is wrong. An element claiming 5 bytes with 2 left is a bad
    // length and gives k82; a count of 3 with two bytes left is a bad count and gives kArchiveEnd.
    // A wide string marker, FF FE FF, is refused like a bad length.
    Expect expect;
  } cases[] = {
      {"string longer than the data", Bytes("\x05\0\0\0" "ab", 6),
       [](CDataStream& s) { std::string t; s.ReadString(t); }, k82},
      {"negative string length", "\xFF\xFF\xFF\xFF",
       [](CDataStream& s) { std::string t; s.ReadString(t); }, k82},
      {"huge string length", Bytes("\xFF\xFF\xFF\x7F" "a", 5),
       [](CDataStream& s) { std::string t; s.ReadString(t); }, k82},
      {"buffer length FFFFFFFF", "\xFF\xFF\xFF\xFF", [](CDataStream& s) { s.ReadNewBuffer(); }, k82},
      {"huge buffer length", Bytes("\xFF\xFF\xFF\x7F", 4), [](CDataStream& s) { s.ReadNewBuffer(); }, k82},
      {"buffer longer than the data", Bytes("\x04\0\0\0" "abc", 7),
       [](CDataStream& s) { s.ReadNewBuffer(); }, k82},
      {"truncated int", "\x01\x02", [](CDataStream& s) { s.ReadInt(); }, kArchiveEnd},
      {"truncated double", "\x01\x02\x03", [](CDataStream& s) { s.ReadDouble(); }, kArchiveEnd},
      {"missing byte", "", [](CDataStream& s) { s.ReadByte(); }, kArchiveEnd},
      {"missing string length", "\x01", [](CDataStream& s) { std::string t; s.ReadString(t); },
       kArchiveEnd},
      {"huge dword count", "\xFF\xFF\xFF\xFF\xFF\xFF",
       [](CDataStream& s) { std::vector<std::uint32_t> v; s.ReadDwordArray(v); }, kArchiveEnd},
      {"dword count beyond the data", Bytes("\x03\x00" "\x01\0\0\0\x02\0\0\0", 10),
       [](CDataStream& s) { std::vector<std::uint32_t> v; s.ReadDwordArray(v); }, kArchiveEnd},
      {"truncated count", "\xFF\xFF\x01",
       [](CDataStream& s) { std::vector<std::uint32_t> v; s.ReadDwordArray(v); }, kArchiveEnd},
      {"huge string count", "\xFF\xFF\xFF\xFF\xFF\x7F" "abc",
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }, kArchiveEnd},
      {"string count beyond the data", Bytes("\x03\x00\x00\x00", 4),
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }, kArchiveEnd},
      {"element longer than the data", Bytes("\x01\x00\x05" "ab", 5),
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }, k82},
      {"wide string marker", Bytes("\x01\x00\xFF\xFE\xFF\x01" "a", 7),
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }, k82},
      {"long element length beyond the data", Bytes("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "a", 10),
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }, k82},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh stream, because a failed read leaves the position somewhere inside the
    // bad data.
    Loaded loaded(c.bytes);
    try {
      c.read(loaded.stream);
      ADD_FAILURE() << c.what << ": read succeeded";
    } catch (const CzARNPLError& e) {
      // Both handlers compare with the expected kind, so the right error code in the wrong
      // exception type still fails the row.
      EXPECT_EQ(c.expect, k82) << c.what;
      EXPECT_EQ(e.code, ERR_END_OF_FILE) << c.what;
    } catch (const CArchiveException& e) {
      EXPECT_EQ(c.expect, kArchiveEnd) << c.what;
      EXPECT_EQ(e.cause, CArchiveException::endOfFile) << c.what;
    }
  }
}

// The count says 2 and the first element, "a", reads well; the second claims 9 bytes where none
// are left. The caller's vector must not show the half-read result.
TEST(DataStream, AFailedArrayReadLeavesTheArrayAlone) {
  Loaded loaded(Bytes("\x02\x00\x01" "a" "\x09", 5));
  std::vector<std::string> values{"kept"};
  EXPECT_THROW(loaded.stream.ReadStringArray(values), CzARNPLError);
  EXPECT_EQ(values, std::vector<std::string>{"kept"});
}

// Over a pipe the remaining size is unknown: a huge stored length reads what arrives and then
// fails, instead of reserving the stored length up front.
TEST(DataStream, UnknownSizeReadsGrowWithTheData) {
  struct Case {
    Bytes bytes;
    std::function<void(CDataStream&)> read;
  } cases[] = {
      {Bytes("\xFF\xFF\xFF\x7F" "abc", 7), [](CDataStream& s) { std::string t; s.ReadString(t); }},
      {Bytes("\xFF\xFF\xFF\x7F" "abc", 7), [](CDataStream& s) { s.ReadNewBuffer(); }},
      {Bytes("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc", 12),
       [](CDataStream& s) { std::vector<std::string> v; s.ReadStringArray(v); }},
  };
  for (const Case& c : cases) {
    int fds[2];
    // The order of these steps matters. The few bytes fit into the pipe, so the write finishes
    // without a reader, and closing the write end lets the reader meet an end of file instead of
    // waiting for more.
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(fds[1]);
    CFile file;
    // Opening through /dev/fd gives the CFile its own descriptor, so the original read end can be
    // closed right after, but not before.
    ASSERT_TRUE(file.Open("/dev/fd/" + std::to_string(fds[0]), CFile::modeRead));
    close(fds[0]);
    // Guards the point of the test: with a known length the stored 7FFFFFFF could be refused by
    // comparing it with the size, and the growing path would never run.
    ASSERT_FALSE(file.HasKnownLength());
    CDataStream stream;
    stream.OpenFile(&file, CArchive::load, false, 4096);
    try {
      c.read(stream);
      ADD_FAILURE() << "read succeeded";
    } catch (const CzARNPLError& e) {
      EXPECT_EQ(e.code, ERR_END_OF_FILE);
    }
  }
}

// The file's content plays no part: each stream refuses the wrong direction by itself. The third
// argument of OpenFile is what IsImport answers and is independent of the direction.
TEST(DataStream, DirectionIsTheArchiveDirection) {
  CMemFile file;
  CDataStream loading;
  loading.OpenFile(&file, CArchive::load, true, 4096);
  EXPECT_FALSE(loading.IsStoring());
  EXPECT_TRUE(loading.IsImport());
  // A try block instead of EXPECT_THROW, because the cause has to be checked too; FAIL covers the
  // case that nothing is thrown.
  try {
    loading.WriteInt(1);
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::readOnly);
  }
  CDataStream storing;
  storing.OpenFile(&file, CArchive::store, false, 4096);
  try {
    storing.ReadInt();
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.cause, CArchiveException::writeOnly);
  }
}

TEST(DataStream, CloseFlushesAnOwnedArchiveAndDropsABorrowedOne) {
  CMemFile file;
  CDataStream stream;
  stream.OpenFile(&file, CArchive::store, false, 4096);
  stream.WriteInt(5);
  EXPECT_EQ(file.GetLength(), 0u);  // still in the archive's buffer
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(Content(file), Bytes("\x05\0\0\0", 4));
  EXPECT_THROW(stream.WriteInt(1), CArchiveException);

  CMemFile other;
  CArchive archive(&other, CArchive::store);
  // The archive stays the caller's. Close only lets go of it, so it can go on writing: its byte 02
  // lands right behind the stream's 01 00 00 00.
  stream.Attach(&archive, false);
  EXPECT_TRUE(stream.IsStoring());
  stream.WriteInt(1);
  stream.Close();
  EXPECT_TRUE(archive.IsOpen());
  archive << std::uint8_t{2};
  // The stream didn't close the archive, so its owner has to, or the buffered bytes wouldn't reach
  // the file.
  archive.Close();
  EXPECT_EQ(Content(other), Bytes("\x01\0\0\0\x02", 5));
}

// Every write to /dev/full fails for lack of space. The short string fits in the archive's buffer,
// so the failure appears only when Close flushes it.
TEST(DataStream, AFailedFinalFlushIsThrownFromClose) {
  CFile full;
  if (!full.Open("/dev/full", CFile::modeWrite)) GTEST_SKIP() << "no /dev/full";
  CDataStream stream;
  stream.OpenFile(&full, CArchive::store, false, 4096);
  stream.WriteString("project");
  EXPECT_THROW(stream.Close(), CFileException);
  EXPECT_FALSE(stream.IsOpen());
  // After the failed flush the stream already counts as closed, so closing it again must do
  // nothing; a second exception would fail the test.
  stream.Close();
}

// While no version is set, GetVersion returns false and leaves the caller's values alone, which
// the -5 shows. The version belongs to the stream object and not to the opened file, so it can be
// set before opening and read after closing.
TEST(DataStream, VersionIsUnknownUntilSetAndOutlivesClose) {
  CDataStream stream;
  int release = -5, major = -5, minor = -5;
  EXPECT_FALSE(stream.GetVersion(release, major, minor));
  EXPECT_EQ(release, -5);
  stream.SetVersion(1, 0, 6);
  CMemFile file;
  stream.OpenFile(&file, CArchive::load, false, 4096);
  stream.Close();
  ASSERT_TRUE(stream.GetVersion(release, major, minor));
  EXPECT_EQ(release, 1);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 6);
}

TEST(DataStreamSocket, ArraysHaveTheSocketLayout) {
  // Unlike the file layout, counts and element lengths are 32 bits wide and strings go out last
  // element first, while dwords keep their order. In raw mode the count stays and only the first
  // string sent lacks its length: {"a", "bc"} gives 2, bare "bc", then 1 and "a".
  struct Case {
    const char* what;
    std::function<void(CDataStream&)> write;
    bool raw;
    Bytes bytes;
  } cases[] = {
      {"string array", [](CDataStream& s) { s.WriteStringArray({"a", "b"}); }, false,
       Bytes("\x02\0\0\0" "\x01\0\0\0" "b" "\x01\0\0\0" "a", 14)},
      {"raw string array", [](CDataStream& s) { s.WriteStringArray({"a", "bc"}); }, true,
       Bytes("\x02\0\0\0" "bc" "\x01\0\0\0" "a", 11)},
      {"dword array", [](CDataStream& s) { s.WriteDwordArray({1, 0x01020304}); }, false,
       Bytes("\x02\0\0\0" "\x01\0\0\0" "\x04\x03\x02\x01", 12)},
      {"string", [](CDataStream& s) { s.WriteString("abc"); }, false, Bytes("\x03\0\0\0" "abc", 7)},
      {"raw string", [](CDataStream& s) { s.WriteString("abc"); }, true, "abc"},
      {"bool", [](CDataStream& s) { s.WriteBool(7); }, false, "\x01"},
      {"line", [](CDataStream& s) { s.WriteLine("x"); }, false, "x\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrittenToSocket(c.write, c.raw), c.bytes) << c.what;
}

TEST(DataStreamSocket, ArraysReadBackFromTheSocketLayout) {
  // Three messages in a row: the strings "b" and "aa", the dwords 9 and 10, and a buffer with
  // "xyz". The strings arrive last element first, so the result is {"aa", "b"}.
  Bytes received = Bytes("\x02\0\0\0" "\x01\0\0\0" "b" "\x02\0\0\0" "aa", 15) +
                   Bytes("\x02\0\0\0" "\x09\0\0\0" "\x0A\0\0\0", 12) + Bytes("\x03\0\0\0" "xyz", 7);
  Bytes sent;
  CDataStream stream;
  stream.OpenRemote(std::make_unique<FakeSocketStream>(&sent, received), false);
  EXPECT_TRUE(stream.IsRemote());
  EXPECT_FALSE(stream.IsStoring());
  EXPECT_FALSE(stream.IsImport());
  std::vector<std::string> strings;
  stream.ReadStringArray(strings);
  EXPECT_EQ(strings, (std::vector<std::string>{"aa", "b"}));
  std::vector<std::uint32_t> dwords;
  stream.ReadDwordArray(dwords);
  EXPECT_EQ(dwords, (std::vector<std::uint32_t>{9, 10}));
  std::uint32_t length = 0;
  // The returned owner is a temporary that lives until the comparison is done; its pointer must
  // not be kept beyond that.
  EXPECT_STREQ(stream.ReadNewBuffer(&length).get(), "xyz");
  EXPECT_EQ(length, 3u);
  // The peer is gone: its error passes through unchanged.
  try {
    stream.ReadInt();
    FAIL();
  } catch (const CzARNPLError& e) {
    EXPECT_EQ(e.code, ERR_REMOTE_CONNECTION_CLOSED);
  }
}

// FF FF FF FF is -1 as a signed 32-bit count. Both array reads have to refuse it before using it
// as a size.
TEST(DataStreamSocket, NegativeCountsAreRefused) {
  for (bool strings : {false, true}) {
    Bytes sent;
    CDataStream stream;
    stream.OpenRemote(std::make_unique<FakeSocketStream>(&sent, Bytes("\xFF\xFF\xFF\xFF", 4)), false);
    std::vector<std::string> s;
    std::vector<std::uint32_t> d;
    EXPECT_THROW(strings ? stream.ReadStringArray(s) : stream.ReadDwordArray(d), CArchiveException);
  }
}

TEST(DataStreamSocket, MeasureOnlyCountsWithoutSending) {
  Bytes sent;
  CDataStream stream;
  stream.OpenRemote(std::make_unique<FakeSocketStream>(&sent, Bytes()), true);
  ASSERT_TRUE(stream.SetMeasureOnly(true));
  stream.WriteInt(1).WriteDouble(2).WriteString("abc").Write("12345", 5);
  // 4 for the int, 8 for the double, 4 + 3 for the string with its prefix and 5 for the block make
  // 24.
  EXPECT_EQ(stream.GetMeasuredLength(), 24);
  EXPECT_EQ(sent, "");
  ASSERT_TRUE(stream.SetMeasureOnly(false));
  stream.WriteByte(1);
  EXPECT_EQ(sent, "\x01");

  CMemFile file;
  CDataStream onFile;
  onFile.OpenFile(&file, CArchive::store, false, 4096);
  // Measuring exists only for sockets. A file stream answers false and goes on writing as usual,
  // so its four bytes do arrive; a stream that isn't open answers false as well.
  EXPECT_FALSE(onFile.SetMeasureOnly(true));
  EXPECT_EQ(onFile.GetMeasuredLength(), 0);
  onFile.WriteInt(3);
  onFile.Close();
  EXPECT_EQ(file.GetLength(), 4u);
  CDataStream closed;
  EXPECT_FALSE(closed.SetMeasureOnly(true));
}

// MakeFake leaves the connection it received here, for the test to compare with the one it passed
// in.
CRARemoteConnection* g_seenConnection = nullptr;
std::unique_ptr<ISocketStreamPort> MakeFake(CRARemoteConnection* connection) {
  g_seenConnection = connection;
  // Static because the fake keeps the address and goes on using it after this function has
  // returned.
  static Bytes sink;
  return std::make_unique<FakeSocketStream>(&sink, Bytes());
}

// With no factory registered, opening by connection fails and the stream stays closed. With one,
// the connection is handed to the factory, and the socket stream it makes is then used.
TEST(DataStreamSocket, OpenRemoteUsesTheRegisteredSocketLayer) {
  CDataStream stream;
  SocketStreamFactory previous = SetSocketStreamFactory(nullptr);
  EXPECT_EQ(stream.OpenRemote(static_cast<CRARemoteConnection*>(nullptr), true),
            ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_FALSE(stream.IsOpen());

  SetSocketStreamFactory(&MakeFake);
  auto* connection = reinterpret_cast<CRARemoteConnection*>(&stream);  // only passed through
  EXPECT_EQ(stream.OpenRemote(connection, true), ERR_NONE);
  EXPECT_EQ(g_seenConnection, connection);
  EXPECT_TRUE(stream.IsOpen());
  EXPECT_TRUE(stream.IsRemote());
  stream.Close();
  EXPECT_FALSE(stream.IsRemote());
  // The factory is a global setting, so the former one is put back for the tests that run later.
  SetSocketStreamFactory(previous);
}

}  // namespace
}  // namespace zarn
