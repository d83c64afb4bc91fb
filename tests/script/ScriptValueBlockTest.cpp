// Value arrays in the binary form when they span several of the serialiser's blocks: the count
// and then each element's scalar form, last element first, through archives of any buffer
// size and through socket streams; and reads that a short or lying stream cannot get past.
#include "script/ScriptValueSerialization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/TextBuffer.h"
#include "platform/MemFile.h"
#include "platform/OleDate.h"
#include "support/FakeSocketStream.h"

namespace zarn {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Stored(const std::function<void(CDataStream&)>& write, int bufferSize = 4096) {
  CMemFile file;
  CDataStream stream;
  EXPECT_EQ(stream.OpenFile(&file, CArchive::store, false, bufferSize), ERR_NONE);
  write(stream);
  stream.Close();
  return file.Detach();
}

void Load(const Bytes& bytes, CScriptValue& value, int bufferSize = 4096) {
  CMemFile file;
  file.Attach(bytes);
  CDataStream stream;
  ASSERT_EQ(stream.OpenFile(&file, CArchive::load, false, bufferSize), ERR_NONE);
  SerializeBinary(value, stream);
  EXPECT_EQ(file.GetPosition(), bytes.size());
}

constexpr std::uint32_t OpenArrayOf(std::uint32_t element) {
  return SV_OPEN | (element << SV_ARRAY_SHIFT);
}

// An array of `count` elements of each type, element i made by `fill`.
struct ArrayCase {
  const char* what;
  std::uint32_t element;
  std::uint32_t count;
};

CScriptValue MakeArray(const ArrayCase& c) {
  CScriptValue value(OpenArrayOf(c.element), c.count, 0);
  for (std::uint32_t i = 0; i < c.count; ++i) {
    switch (c.element) {
      case SV_INTEGER: value.Integers()[i] = static_cast<std::int32_t>(i * 2654435761u); break;
      case SV_REAL: value.Reals()[i] = i * 0.37 - 100.0; break;
      case SV_CHAR: value.Chars()[i] = static_cast<char>(i * 7 + 1); break;
      case SV_BOOL: value.Bools()[i] = static_cast<std::uint8_t>(i % 4); break;
      case SV_DATE:
        value.Dates()[i] = i % 5 == 0 ? DateRecord{0.0, kDateInvalid}
                                      : DateRecord{36526.0 + i * 1.25, kDateValid};
        break;
    }
  }
  return value;
}

// The array's element i as a scalar of its type.
CScriptValue ElementOf(CScriptValue& array, std::uint32_t element, std::uint32_t i) {
  CScriptValue scalar;
  switch (element) {
    case SV_INTEGER: scalar.SetInteger(array.Integers()[i]); break;
    case SV_REAL: scalar.SetReal(array.Reals()[i]); break;
    case SV_CHAR: scalar.SetChar(array.Chars()[i]); break;
    case SV_BOOL: scalar.SetBool(array.Bools()[i] != 0); break;
    case SV_DATE: scalar.SetDate(array.Dates()[i]); break;
  }
  return scalar;
}

// Longer than one block in every type (and the CHAR array an odd length, so the reversal ends
// on a partial word).
const ArrayCase kLongArrays[] = {
    {"CHAR", SV_CHAR, 9001},       {"INTEGER", SV_INTEGER, 3001}, {"REAL", SV_REAL, 1201},
    {"BOOL", SV_BOOL, 5003},       {"DATE", SV_DATE, 401},
};

TEST(ScriptValueBlockTest, ALongArrayIsItsCountThenEachElementsScalarFormLastFirst) {
  for (const ArrayCase& c : kLongArrays) {
    CScriptValue array = MakeArray(c);
    const Bytes expected = Stored([&](CDataStream& stream) {
      stream.WriteInt(static_cast<std::int32_t>(c.count));
      for (std::uint32_t i = c.count; i-- > 0;) {
        CScriptValue scalar = ElementOf(array, c.element, i);
        SerializeBinary(scalar, stream);
      }
    });
    for (int bufferSize : {16, 4096, 65536}) {
      EXPECT_EQ(Stored([&](CDataStream& s) { SerializeBinary(array, s); }, bufferSize), expected)
          << c.what << " " << bufferSize;
    }
  }
}

TEST(ScriptValueBlockTest, ALongArrayReadsBackAsWritten) {
  for (const ArrayCase& c : kLongArrays) {
    CScriptValue array = MakeArray(c);
    const Bytes bytes = Stored([&](CDataStream& s) { SerializeBinary(array, s); });
    for (int bufferSize : {16, 4096}) {
      CScriptValue read(OpenArrayOf(c.element), 1, 0);
      Load(bytes, read, bufferSize);
      ASSERT_EQ(read.Count(), c.count) << c.what;
      EXPECT_EQ(Stored([&](CDataStream& s) { SerializeBinary(read, s); }), bytes)
          << c.what << " " << bufferSize;
    }
  }
  CScriptValue flags = MakeArray({"BOOL", SV_BOOL, 8});
  CScriptValue read(OpenArrayOf(SV_BOOL), 1, 0);
  Load(Stored([&](CDataStream& s) { SerializeBinary(flags, s); }), read);
  EXPECT_EQ(read.Bools()[3], 1);  // stored 3, true as 1
}

// Cut short anywhere, in the first block or a later one, the value keeps what it held.
TEST(ScriptValueBlockTest, AShortStreamLeavesTheValueAsItWas) {
  const ArrayCase cases[] = {{"short CHAR", SV_CHAR, 40}, {"long CHAR", SV_CHAR, 9001},
                             {"long DATE", SV_DATE, 401}};
  for (const ArrayCase& c : cases) {
    CScriptValue array = MakeArray(c);
    Bytes bytes = Stored([&](CDataStream& s) { SerializeBinary(array, s); });
    bytes.pop_back();
    CScriptValue kept = MakeArray({c.what, c.element, 3});
    const Bytes before = Stored([&](CDataStream& s) { SerializeBinary(kept, s); });
    CMemFile file;
    file.Attach(bytes);
    CDataStream stream;
    stream.OpenFile(&file, CArchive::load, false, 4096);
    try {
      SerializeBinary(kept, stream);
      ADD_FAILURE() << c.what << " read from a short stream";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.cause, CArchiveException::endOfFile) << c.what;
    }
    EXPECT_EQ(Stored([&](CDataStream& s) { SerializeBinary(kept, s); }), before) << c.what;
  }
}

// Over a pipe nothing tells how much is left: a count of two thousand million characters
// reads the few bytes that come and then ends, without reserving for the count first.
TEST(ScriptValueBlockTest, AHugeCountOverAPipeEndsWithTheData) {
  const unsigned char bytes[] = {0x00, 0x00, 0x00, 0x78, 'a', 'b', 'c'};
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
  close(fds[1]);
  CFile file;
  ASSERT_TRUE(file.Open("/dev/fd/" + std::to_string(fds[0]), CFile::modeRead));
  close(fds[0]);
  ASSERT_FALSE(file.HasKnownLength());
  CDataStream stream;
  stream.OpenFile(&file, CArchive::load, false, 4096);
  CScriptValue value;
  value.SetString("kept");
  EXPECT_THROW(SerializeBinary(value, stream), CArchiveException);
  EXPECT_STREQ(value.GetString(), "kept");
}


using ByteSocket = testing::FakeSocketStream<Bytes>;

TEST(ScriptValueBlockTest, ASocketStreamCarriesTheSameBytes) {
  for (const ArrayCase& c : kLongArrays) {
    CScriptValue array = MakeArray(c);
    const Bytes stored = Stored([&](CDataStream& s) { SerializeBinary(array, s); });
    Bytes sent;
    CDataStream sending;
    ASSERT_EQ(sending.OpenRemote(std::make_unique<ByteSocket>(&sent, Bytes()), true), ERR_NONE);
    SerializeBinary(array, sending);
    EXPECT_EQ(sent, stored) << c.what;

    Bytes unused;
    CDataStream receiving;
    ASSERT_EQ(receiving.OpenRemote(std::make_unique<ByteSocket>(&unused, stored), false),
              ERR_NONE);
    CScriptValue read(OpenArrayOf(c.element), 1, 0);
    SerializeBinary(read, receiving);
    EXPECT_EQ(Stored([&](CDataStream& s) { SerializeBinary(read, s); }), stored) << c.what;
  }
  // A closed connection is the connection's error, and the value stays.
  Bytes unused;
  CDataStream cut;
  cut.OpenRemote(std::make_unique<ByteSocket>(&unused, Bytes{5, 0, 0, 0, 'a', 'b'}), false);
  CScriptValue value;
  value.SetString("kept");
  try {
    SerializeBinary(value, cut);
    ADD_FAILURE() << "read past the connection's end";
  } catch (const CzARNPLError& e) {
    EXPECT_EQ(e.code, ERR_REMOTE_CONNECTION_CLOSED);
  }
  EXPECT_STREQ(value.GetString(), "kept");
}

}  // namespace
}  // namespace zarn
