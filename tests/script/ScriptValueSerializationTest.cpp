// The binary and XML stored forms of script values.
#include "script/ScriptValueSerialization.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "base/zARNPLError.h"
#include "platform/MemFile.h"
#include "platform/OleDate.h"

namespace zarn {
namespace {

using Bytes = std::vector<unsigned char>;

// Returns the bytes that SerializeBinary writes for one value. The parameter is not const because
// the same function serves both directions, and the stream's mode decides which one runs.
Bytes StoreBinary(CScriptValue& value) {
  CMemFile file;
  CDataStream stream;
  stream.OpenFile(&file, CArchive::store, false, 4096);
  SerializeBinary(value, stream);
  // Up to 4096 bytes can still wait in the stream's buffer, so the stream is closed before the
  // file's bytes are looked at.
  stream.Close();
  return Bytes(file.Data(), file.Data() + file.GetLength());
}

// Reads `bytes` into `value`, which carries the type to read.
void LoadBinary(const Bytes& bytes, CScriptValue& value) {
  // Exceptions pass through to the caller, which the tests of cut or oversized streams depend on.
  // Bytes left over after the value are not noticed here.
  CMemFile file;
  file.Attach(bytes);
  CDataStream stream;
  stream.OpenFile(&file, CArchive::load, false, 4096);
  SerializeBinary(value, stream);
}

// The four bytes of a stored INTEGER, lowest first, written out by hand so that the expected bytes
// do not come from the code under test. -2 gives FE FF FF FF. The shifts are done on the unsigned
// value to keep the sign out of them.
Bytes Int32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
}

// Joins the hand-made pieces of an expected stream in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The XML counterpart of StoreBinary. The text is built from pointer and length, so it does not
// need a NUL after the file's bytes.
std::string StoreXml(CScriptValue& value) {
  CMemFile file;
  CXmlStream stream;
  stream.Open(&file, CArchive::store);
  SerializeXml(value, stream);
  stream.Close();
  return std::string(reinterpret_cast<const char*>(file.Data()), file.GetLength());
}

// Reads one XML text into `value`, whose type decides how the attribute is understood. Errors are
// thrown on to the caller; XmlError turns them into a code.
void LoadXml(const std::string& text, CScriptValue& value) {
  CMemFile file;
  file.Attach(Bytes(text.begin(), text.end()));
  CXmlStream stream;
  stream.Open(&file, CArchive::load);
  SerializeXml(value, stream);
}

// Gives the code of the error that reading `text` raises, or 0 when it reads without one, so a
// text wrongly accepted shows as 0 against the expected code. Exceptions of other types are not
// caught.
int XmlError(const std::string& text, CScriptValue& value) {
  try {
    LoadXml(text, value);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return 0;
}

// An open INTEGER array holding the list in its given order. The reversal seen in the stored bytes
// is made by the serialiser, not here.
CScriptValue IntegerArray(std::initializer_list<std::int32_t> elements) {
  CScriptValue value(0x10100, static_cast<std::uint32_t>(elements.size()), 0);
  std::uint32_t i = 0;
  for (std::int32_t e : elements) value.Integers()[i++] = e;
  return value;
}

// SetString counts the closing NUL as an element, so String("ab") holds 3 and String("") holds 1.
CScriptValue String(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

// A valid date from calendar fields. Fields that make no date are reported as a failure of the
// calling test, which then goes on with 0.
CScriptValue Date(int y, int mo, int d, int h, int mi, int s) {
  double date = 0;
  EXPECT_TRUE(OleDateFromFields(y, mo, d, h, mi, s, date));
  CScriptValue value;
  value.SetDate(DateRecord{date, kDateValid});
  return value;
}

// For the statuses other than valid; the date number is 0.0, as SameDate looks only at the status
// then.
CScriptValue DateWithStatus(std::int32_t status) {
  CScriptValue value;
  value.SetDate(DateRecord{0.0, status});
  return value;
}

// An open DATE array whose records are copied in as given, status included, so null and invalid
// elements can stand among valid ones.
CScriptValue DateArray(std::initializer_list<DateRecord> elements) {
  CScriptValue value(SV_OPEN | (SV_DATE << SV_ARRAY_SHIFT),
                     static_cast<std::uint32_t>(elements.size()), 0);
  std::uint32_t i = 0;
  for (const DateRecord& e : elements) value.Dates()[i++] = e;
  return value;
}

// A value of the same type and shape as `like`, zeroed, as an instance holds it before a read.
CScriptValue Empty(const CScriptValue& like) {
  // The count is copied along with the type, so this does not test that a read resizes an array.
  // Tests that need that start from a count of 0 or 1 instead.
  return CScriptValue(like.Type(), like.Count(), 0);
}

// The date number counts only when the status is valid, since a null or invalid date may carry any
// number. Valid numbers must match exactly.
bool SameDate(const DateRecord& a, const DateRecord& b) {
  return a.status == b.status && (a.status != kDateValid || a.date == b.date);
}

// Type, count and contents equal; dates by status (and date when valid), as Equal would call
// two invalid dates different.
void ExpectSameValue(const CScriptValue& read, const CScriptValue& written,
                     const std::string& what) {
  // The element loop below runs to the read value's count on both arrays, so types and counts must
  // agree before it starts. A failed ASSERT leaves only this function, and the calling test goes
  // on to its next value.
  ASSERT_EQ(read.Type(), written.Type()) << what;
  ASSERT_EQ(read.Count(), written.Count()) << what;
  if (read.Type() == SV_DATE) {
    EXPECT_TRUE(SameDate(read.GetDate(), written.GetDate())) << what;
    return;
  }
  if (read.Type() == (SV_OPEN | (SV_DATE << SV_ARRAY_SHIFT))) {
    // Both parameters are const, so the elements are reached through copies.
    CScriptValue a = read;
    CScriptValue b = written;
    for (std::uint32_t i = 0; i < read.Count(); ++i)
      EXPECT_TRUE(SameDate(a.Dates()[i], b.Dates()[i])) << what << " element " << i;
    return;
  }
  // Equal puts its answer into its left operand, so it runs on a copy. Its return value is only
  // the error code; whether the two are equal is read from the copy as a BOOL afterwards.
  CScriptValue equal = read;
  ASSERT_EQ(equal.Equal(written), 0) << what;
  EXPECT_TRUE(equal.GetBool()) << what;
}

// --- Binary --------------------------------------------------------------------------------

TEST(ScriptValueBinaryTest, AnIntegerArrayIsItsCountThenItsElementsLastFirst) {
  // Sixteen bytes in all: the count 3, then the elements 3, 2 and 1. The first two numbers look
  // alike but mean different things.
  CScriptValue value = IntegerArray({1, 2, 3});
  EXPECT_EQ(StoreBinary(value), Concat({Int32(3), Int32(3), Int32(2), Int32(1)}));
}

TEST(ScriptValueBinaryTest, AStringGoesOutNulFirst) {
  CScriptValue value = String("ab");
  // The count is 3 because the NUL is an element like the others; being the last one, it leads the
  // reversed characters.
  EXPECT_EQ(StoreBinary(value), Concat({Int32(3), Bytes{0, 'b', 'a'}}));
}

// A text stored as its count with the NUL, the NUL, then its characters last first, and read
// back whole.
void ExpectStoredLastCharacterFirst(const std::string& text) {
  CScriptValue value = String(text.c_str());
  // The expected bytes are put together from the text itself, so an error made alike by the writer
  // and the reader still shows. The size of a std::string leaves out the NUL, hence the 1 added.
  Bytes expected = Int32(static_cast<std::int32_t>(text.size() + 1));
  expected.push_back(0);
  expected.insert(expected.end(), text.rbegin(), text.rend());
  const Bytes stored = StoreBinary(value);
  EXPECT_EQ(stored, expected) << "length " << text.size();
  CScriptValue read = Empty(value);
  LoadBinary(stored, read);
  EXPECT_STREQ(read.GetString(), text.c_str()) << "length " << text.size();
}

// Strings of every length up to a few blocks of the reversal, each character different, so that
// a block put in the wrong place or order shows.
TEST(ScriptValueBinaryTest, AStringOfAnyLengthGoesOutLastCharacterFirstAndReadsBack) {
  // At most 80 characters starting from '!' reach 'p', so none repeats within a text and none is a
  // NUL that would cut it short in String.
  for (std::uint32_t length = 0; length <= 80; ++length) {
    std::string text;
    for (std::uint32_t i = 0; i < length; ++i) text += static_cast<char>('!' + i);
    ExpectStoredLastCharacterFirst(text);
  }
}

// Strings longer than one block of the stream's writes go out block by block: lengths on either
// side of the block's edges, each character different from its neighbours, so that a piece
// reversed in the wrong place, or a block's end put twice, shows.
TEST(ScriptValueBinaryTest, AStringLongerThanABlockGoesOutLastCharacterFirst) {
  // The count takes 4 bytes and the NUL one, so a text of 4091 characters fills 4096 bytes
  // exactly: 4 + 1 + 4091. In the same way 8187 fills 8192. The other lengths lie just below, just
  // above or farther from those edges.
  for (std::uint32_t length : {4079u, 4090u, 4091u, 4092u, 4093u, 4095u, 4096u, 4097u, 4111u,
                               8182u, 8187u, 8188u, 8189u, 12300u}) {
    std::string text;
    // Steps of 7 modulo 93 visit 93 different characters before repeating, so neighbours differ,
    // and the range from '!' to '}' holds no NUL.
    for (std::uint32_t i = 0; i < length; ++i) text += static_cast<char>('!' + (i * 7) % 93);
    // And back, through the reader's wide steps and its blocks across the buffer's end.
    ExpectStoredLastCharacterFirst(text);
  }
}

// A character array read from its stored form keeps a NUL past its last element, even in a
// block that held other characters just before: the read fills the elements, not the block.
TEST(ScriptValueBinaryTest, ACharacterArrayReadIntoUsedMemoryEndsInANul) {
  // Fixed arrays and texts alike, a text's stored characters lacking their NUL.
  const std::uint32_t fixedChars = SV_CHAR << SV_ARRAY_SHIFT;
  for (const std::uint32_t type : {fixedChars, SV_STRING}) {
    for (const std::uint32_t count : {1u, 7u, 20u, 40u, 700u}) {
      std::string text;
      for (std::uint32_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
      CScriptValue written(type, count, 0);
      // Exactly `count` characters are copied, so the value holds no NUL among its elements, even
      // for the string type.
      std::memcpy(written.Chars(), text.data(), count);
      const Bytes stored = StoreBinary(written);
      CMemFile file;
      file.Attach(stored);
      CDataStream stream;
      stream.OpenFile(&file, CArchive::load, false, 4096);
      // Made with a count of 0 and before the dirty block below, as is the stream, so that little
      // comes between freeing that block and the read that should get its memory.
      CScriptValue read(type, 0, 0);
      {
        // Filled to the end of the block of its size, and given back just before the read.
        const std::uint32_t used = (count + 16) / 16 * 16 - 1;
        // The size is rounded so that the elements and one more byte fill a multiple of 16: a
        // count of 20 gives 36 / 16 * 16 - 1 = 31, and 700 gives 703. Writing 'z' over all of them
        // makes a missing NUL visible.
        CScriptValue dirty(type, used, 0);
        std::memset(dirty.Chars(), 'z', used);
      }
      SerializeBinary(read, stream);
      EXPECT_EQ(read.Type(), type);
      EXPECT_EQ(read.Count(), count);
      // Built from the bare pointer on purpose: the string runs up to the first NUL, so if the
      // read left none after the last element, a leftover 'z' would be part of it.
      EXPECT_EQ(std::string(read.GetString()), text) << "type " << type << " count " << count;
    }
  }
}

// Scalars have no count in front. BOOL and CHAR take one byte each, INTEGER four, and REAL eight
// with the lowest first: 1.0 has the bits 3FF0000000000000, so F0 3F comes last.
TEST(ScriptValueBinaryTest, ScalarsInTheirPrimitiveForms) {
  CScriptValue integer;
  integer.SetInteger(-2);
  CScriptValue boolean;
  boolean.SetBool(true);
  CScriptValue character;
  character.SetChar('\xE9');
  CScriptValue real;
  real.SetReal(1.0);
  EXPECT_EQ(StoreBinary(integer), Int32(-2));
  EXPECT_EQ(StoreBinary(boolean), Bytes{1});
  EXPECT_EQ(StoreBinary(character), Bytes{0xE9});
  EXPECT_EQ(StoreBinary(real), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

// Covers scalars and arrays, an empty text and an empty array, a byte above 127, and a date array
// with an invalid element, which has to come back invalid beside a valid one.
TEST(ScriptValueBinaryTest, ValuesReadBackAsTheyWereWritten) {
  CScriptValue integer;
  integer.SetInteger(-123456);
  CScriptValue real;
  real.SetReal(0.1);
  CScriptValue boolean;
  boolean.SetBool(true);
  CScriptValue character;
  character.SetChar('\xE9');
  CScriptValue reals(0x10200, 2, 0);
  reals.Reals()[0] = -1.5;
  reals.Reals()[1] = 1e300;
  CScriptValue bools(0x4000, 3, 0);
  bools.Bools()[1] = 1;
  CScriptValue dates(0x11000, 2, 0);
  dates.Dates()[0] = Date(2021, 3, 5, 14, 3, 9).GetDate();
  dates.Dates()[1] = DateRecord{0.0, kDateInvalid};
  std::vector<CScriptValue> values = {integer,         real,  boolean, character,
                                      String("h\xE9!"), String(""), IntegerArray({}),
                                      IntegerArray({7, -8, 9}), reals, bools, dates};
  for (CScriptValue& value : values) {
    CScriptValue read(value.Type(), value.Count() ? 1 : 0, 0);  // the read sizes arrays
    LoadBinary(StoreBinary(value), read);
    // ExpectSameValue is used rather than a plain Equal because Equal says FALSE for two invalid
    // dates.
    ExpectSameValue(read, value, value.ToString());
  }
}

// One stream of many values: some lie whole in the reader's buffer, others run over its end.
TEST(ScriptValueBinaryTest, ValuesOnEitherSideOfTheReadBuffersEndReadBackAsWritten) {
  std::vector<CScriptValue> values;
  // Texts of 0 to 159 characters alone come to 13520 bytes with their counts and NULs. As the
  // values differ in size from round to round, the ends of the 4096-byte buffer fall inside
  // different kinds of value and at different places in them.
  for (std::uint32_t n = 0; n < 160; ++n) {
    values.push_back(String(std::string(n, static_cast<char>('a' + n % 26)).c_str()));
    // Counts run from 0 to 6, so arrays without elements also stand between other values.
    CScriptValue integers(0x10100, n % 7, 0);
    for (std::uint32_t i = 0; i < integers.Count(); ++i)
      integers.Integers()[i] = static_cast<std::int32_t>(n * 1000 + i);
    values.push_back(integers);
    values.push_back(DateArray({Date(2020, 1 + n % 12, 1, 0, 0, 0).GetDate()}));
    CScriptValue real;
    real.SetReal(n / 3.0);
    values.push_back(real);
  }
  CMemFile file;
  CDataStream out;
  out.OpenFile(&file, CArchive::store, false, 4096);
  for (CScriptValue& value : values) SerializeBinary(value, out);
  out.Close();
  // Makes sure the stream crosses the end of the read buffer several times; with less data the
  // test would pass without trying what it is for.
  ASSERT_GT(file.GetLength(), 3u * 4096u);
  CMemFile bytes;
  bytes.Attach(Bytes(file.Data(), file.Data() + file.GetLength()));
  CDataStream in;
  in.OpenFile(&bytes, CArchive::load, false, 4096);
  // One reader goes through all the values in turn, so a value that took a byte too many or too
  // few would spoil every read after it. The index in the label tells which one went wrong first.
  for (std::size_t i = 0; i < values.size(); ++i) {
    CScriptValue read = Empty(values[i]);
    SerializeBinary(read, in);
    ExpectSameValue(read, values[i], "value " + std::to_string(i));
  }
}

TEST(ScriptValueBinaryTest, ADateKeepsItsDateAndTime) {
  CScriptValue value = Date(2021, 3, 5, 14, 3, 9);
  // A date is stored as six INTEGER fields, year, month, day, hour, minute and second, 24 bytes in
  // all, and not as its floating number. Nothing finer than a second has a place in this form.
  EXPECT_EQ(StoreBinary(value),
            Concat({Int32(2021), Int32(3), Int32(5), Int32(14), Int32(3), Int32(9)}));
  CScriptValue read(0x10, 0, 0);
  LoadBinary(StoreBinary(value), read);
  EXPECT_EQ(read.GetDate().status, kDateValid);
  // The number is worked out again from the fields on reading, so it is compared within a few
  // units in the last place instead of bit by bit.
  EXPECT_DOUBLE_EQ(read.GetDate().date, value.GetDate().date);
}

TEST(ScriptValueBinaryTest, DatesThatAreNotValidGoOutAsMinusOnesAndReadBackInvalid) {
  const Bytes minusOnes =
      Concat({Int32(-1), Int32(-1), Int32(-1), Int32(-1), Int32(-1), Int32(-1)});
  // Both statuses give the same 24 bytes, so the reader cannot tell them apart and a stored null
  // date comes back as invalid.
  for (std::int32_t status : {kDateInvalid, kDateNull}) {
    CScriptValue value = DateWithStatus(status);
    EXPECT_EQ(StoreBinary(value), minusOnes);
    CScriptValue read(0x10, 0, 0);
    LoadBinary(minusOnes, read);
    EXPECT_EQ(read.GetDate().status, kDateInvalid);  // the binary form has no null
  }
  // Fields that are no calendar date read back invalid too.
  CScriptValue read(0x10, 0, 0);
  // 30 February has every field in a plausible range, so only a real calendar check refuses it.
  // The result is an invalid date and not an exception.
  LoadBinary(Concat({Int32(2021), Int32(2), Int32(30), Int32(0), Int32(0), Int32(0)}), read);
  EXPECT_EQ(read.GetDate().status, kDateInvalid);
}

// Nothing at all is written for these, not even a count for the OID array or the table. A stream
// that holds one therefore has no trace of it.
TEST(ScriptValueBinaryTest, HandlesAndUntypedValuesHaveNoBinaryForm) {
  int object = 0;
  CScriptValue oid;
  oid.SetOid(&object);
  CScriptValue oids(0x10800, 3, 0);
  CScriptValue none;
  CScriptValue table(0x20100, 2, 2);
  EXPECT_TRUE(StoreBinary(oid).empty());
  EXPECT_TRUE(StoreBinary(oids).empty());
  EXPECT_TRUE(StoreBinary(none).empty());
  EXPECT_TRUE(StoreBinary(table).empty());
}

// Values put into the stream's buffer in one piece, wherever the buffer's room ends, are the
// count and then each value's own form, as writing them one by one gives.
TEST(ScriptValueBinaryTest, ValuesWrittenInOnePieceAreTheirFormsOneAfterAnother) {
  // One value of each kind, those without a binary form included, so that every branch of the
  // one-piece writer meets its counterpart in SerializeBinary. The null date here goes out as six
  // minus ones, like an invalid one.
  int object = 0;
  std::vector<CScriptValue> values;
  values.emplace_back().SetInteger(-7);
  values.emplace_back().SetReal(-0.25);
  values.emplace_back().SetBool(true);
  values.emplace_back().SetChar('\xE9');
  values.push_back(Date(1999, 12, 31, 23, 59, 58));
  values.push_back(DateWithStatus(kDateNull));
  values.push_back(String("ab"));
  values.push_back(String(""));
  CScriptValue chars(SV_CHAR << SV_ARRAY_SHIFT, 3, 0);  // a fixed array, not a string
  chars.Chars()[0] = 'x';
  chars.Chars()[2] = 'z';
  values.push_back(chars);
  values.push_back(IntegerArray({1, -2}));
  CScriptValue reals(0x10200, 2, 0);
  reals.Reals()[1] = 2.5;
  values.push_back(reals);
  CScriptValue bools(0x4000, 3, 0);
  bools.Bools()[0] = 2;  // nonzero goes out as 1
  values.push_back(bools);
  values.push_back(DateArray({Date(2020, 2, 29, 1, 2, 3).GetDate(), DateRecord{0.0, kDateInvalid}}));
  values.emplace_back().SetOid(&object);
  values.emplace_back(0x10800, 2, 0);  // OIDs
  values.emplace_back();               // untyped
  values.emplace_back(0x20100, 2, 2);  // two dimensions
  // The count covers all the values, also the last four, which add no bytes of their own.
  Bytes forms = Int32(static_cast<std::int32_t>(values.size()));
  for (CScriptValue& value : values) {
    const Bytes form = StoreBinary(value);
    forms.insert(forms.end(), form.begin(), form.end());
  }
  int inOnePiece = 0, byValue = 0;
  // Both ways of storing are run, with and without the in-place mode, and the expected bytes are
  // the same for each.
  for (unsigned mode : {unsigned{CArchive::store}, CArchive::store | CArchive::inPlace}) {
    // The count and the forms come to 176 bytes against a buffer of 256, so some paddings leave
    // room for them in one piece and others do not. Steps of 7 up to 595 move the start through
    // more than two buffers.
    for (std::size_t padding = 0; padding < 600; padding += 7) {
      CMemFile file(64);
      CDataStream stream;
      stream.OpenFile(&file, mode, false, 256);
      const Bytes before(padding, 0xA5);
      // An empty vector may give a null pointer from data(), so nothing is written when there is
      // no padding.
      if (padding != 0) stream.Write(before.data(), before.size());
      // A false return must leave the stream untouched: the branch below then writes the same
      // count and values itself, and anything already put there would appear twice in the result.
      if (WriteBinaryValuesInRoom(values.data(), values.size(), stream)) {
        ++inOnePiece;
      } else {
        ++byValue;
        stream.WriteInt(static_cast<std::int32_t>(values.size()));
        for (CScriptValue& value : values) SerializeBinary(value, stream);
      }
      // A marker right behind the values, which would land in the wrong place if the one-piece
      // writer moved the stream's position by a wrong amount.
      stream.WriteByte(0x5A);  // what follows goes after them
      stream.Close();
      Bytes expected = Concat({before, forms, Bytes{0x5A}});
      EXPECT_EQ(Bytes(file.Data(), file.Data() + file.GetLength()), expected)
          << "mode " << mode << ", " << padding << " bytes before";
    }
  }
  // Both ways were taken, so both were compared.
  EXPECT_GT(inOnePiece, 0);
  // If one way were not taken at all, say after a change of the buffer size, the comparison above
  // would pass while testing half of what it should.
  EXPECT_GT(byValue, 0);
}

// Texts put in one piece are the forms writing them one by one gives, whatever their length
// against the widths their characters are copied in, each character different from its
// neighbours so that a piece put in the wrong place shows; the value after one goes after it.
TEST(ScriptValueBinaryTest, TextsWrittenInOnePieceGoOutLastCharacterFirst) {
  for (std::uint32_t length = 0; length <= 100; ++length) {
    std::string text;
    for (std::uint32_t i = 0; i < length; ++i) text += static_cast<char>('!' + (i * 7) % 93);
    std::vector<CScriptValue> values;
    values.push_back(String(text.c_str()));
    // The INTEGER behind the text shows whether a wide copy ran past the text's end or the next
    // value started at the wrong place.
    values.emplace_back().SetInteger(-7);
    CMemFile file(64);
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, 4096);
    // The longest case takes 4 + 4 + 101 + 4 = 113 bytes, so the 4096-byte buffer has room each
    // time and a refusal here is a failure.
    ASSERT_TRUE(WriteBinaryValuesInRoom(values.data(), values.size(), stream));
    stream.Close();
    const Bytes expected = Concat({Int32(2), StoreBinary(values[0]), StoreBinary(values[1])});
    EXPECT_EQ(Bytes(file.Data(), file.Data() + file.GetLength()), expected) << "length " << length;
  }
}

// A count that the remaining bytes cannot fill ends in the archive's exception, and the text held
// before stays whole, so the reader may replace the value's contents only once the elements are
// there. A count of -1 ends the same way.
TEST(ScriptValueBinaryTest, ACountLargerThanTheStreamHoldsEndsInTheStreamsEnd) {
  CScriptValue read = String("kept");
  const Bytes crafted = Concat({Int32(0x7FFFFFFF), Bytes{'a', 'b', 'c'}});
  EXPECT_THROW(LoadBinary(crafted, read), CArchiveException);
  EXPECT_STREQ(read.GetString(), "kept");
  CScriptValue dates(0x11000, 1, 0);
  EXPECT_THROW(LoadBinary(Concat({Int32(-1), Int32(2021)}), dates), CArchiveException);
}

// Refuses each request whatever its size, standing in for a system with no memory left.
bool FailingAllocator(std::size_t, std::size_t) { return false; }

TEST(ScriptValueBinaryTest, MemoryExhaustedWhileReallocatingGives1) {
  // One element here against two in the stream, so that the read has to get a larger block. The
  // value is made before the allocator is exchanged, as its own block must still be granted.
  CScriptValue read = IntegerArray({0});
  const Bytes bytes = Concat({Int32(2), Int32(5), Int32(6)});
  int code = 0;
  const ValueBlockAllocator previous = SetValueBlockAllocator(FailingAllocator);
  try {
    LoadBinary(bytes, read);
  } catch (const CzARNPLError& error) {
    code = error.code;
  }
  // The allocator is shared by all values, so the former one is put back before the result is
  // checked; the values of later tests would otherwise get no memory.
  SetValueBlockAllocator(previous);
  EXPECT_EQ(code, ERR_MEMORY);
}

// --- XML -----------------------------------------------------------------------------------

TEST(ScriptValueXmlTest, AStringIsItsCharactersInSignedHexadecimal) {
  CScriptValue value = String("\xE9");
  const std::string xml = StoreXml(value);
  // Each character is printed as a signed number widened to 32 bits: 0xE9 is -23, hence FFFFFFE9.
  // Those below 0x80 take two digits, as the NUL does with 00. Size counts the NUL.
  EXPECT_EQ(xml, "  <value size=\"2\" value=\"FFFFFFE9,00\"/>\n");
  // Starts with one element, so the read has to take the new count from the size attribute.
  CScriptValue read(0x10400, 1, 0);
  LoadXml(xml, read);
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(read.Chars()[0]), 0xE9);
  EXPECT_EQ(read.Chars()[1], '\0');
}

// `text` holds only the attributes; the test adds the indent, the tag and the line end around
// them.
struct XmlTextCase {
  const char* what;
  CScriptValue value;
  const char* text;
};

// A REAL is written with six decimals when that keeps its value, as 1.500000 does, and otherwise
// in a form that does: 1e-7 would shrink to 0.000000 and 0.1234567 to 0.123457. Arrays carry a
// size, scalars do not. A null date is an empty piece, so the date array's text ends in a comma.
// An apostrophe-free rule shows for '>', which stays as it is while the quote, '<' and '&' are
// escaped.
TEST(ScriptValueXmlTest, ValueTextsByType) {
  int object = 0;
  CScriptValue integer;
  integer.SetInteger(-5);
  CScriptValue boolean;
  boolean.SetBool(true);
  CScriptValue real;
  real.SetReal(1.5);
  CScriptValue small;
  small.SetReal(1e-7);
  CScriptValue letter;
  letter.SetChar('A');
  CScriptValue quote;
  quote.SetChar('"');
  CScriptValue less;
  less.SetChar('<');
  CScriptValue amp;
  amp.SetChar('&');
  CScriptValue greater;
  greater.SetChar('>');
  CScriptValue nul;
  nul.SetChar('\0');
  CScriptValue infinite;
  infinite.SetReal(std::numeric_limits<double>::infinity());
  CScriptValue minusInfinite;
  minusInfinite.SetReal(-std::numeric_limits<double>::infinity());
  CScriptValue negativeZero;
  negativeZero.SetReal(-0.0);
  CScriptValue oid;
  oid.SetOid(&object);
  CScriptValue bools(0x4000, 2, 0);
  bools.Bools()[0] = 1;
  CScriptValue reals(0x10200, 2, 0);
  reals.Reals()[0] = 0.25;
  reals.Reals()[1] = 0.1234567;
  CScriptValue dates(0x11000, 2, 0);
  dates.Dates()[0] = Date(1999, 12, 31, 23, 59, 58).GetDate();
  dates.Dates()[1] = DateRecord{0, kDateNull};
  const XmlTextCase cases[] = {
      {"integer", integer, "value=\"-5\""},
      {"bool", boolean, "value=\"1\""},
      {"real", real, "value=\"1.500000\""},
      {"real losing digits", small, "value=\"1e-07\""},
      {"infinity", infinite, "value=\"inf\""},
      {"minus infinity", minusInfinite, "value=\"-inf\""},
      {"negative zero", negativeZero, "value=\"-0.000000\""},
      {"char", letter, "value=\"A\""},
      {"quote", quote, "value=\"&quot;\""},
      {"less", less, "value=\"&lt;\""},
      {"ampersand", amp, "value=\"&amp;\""},
      {"greater", greater, "value=\">\""},
      {"nul", nul, "value=\"\""},
      {"date", Date(2021, 3, 5, 14, 3, 9), "value=\"05 March 2021 14:03:09\""},
      {"null date", DateWithStatus(kDateNull), "value=\"\""},
      {"invalid date", DateWithStatus(kDateInvalid), "value=\"Invalid DateTime\""},
      {"oid", oid, "value=\"\""},
      {"integer array", IntegerArray({1, -2, 3}), "size=\"3\" value=\"1,-2,3\""},
      {"empty array", IntegerArray({}), "size=\"0\" value=\"\""},
      {"bool array", bools, "size=\"2\" value=\"1,0\""},
      {"real array", reals, "size=\"2\" value=\"0.250000,0.1234567\""},
      {"date array", dates, "size=\"2\" value=\"31 December 1999 23:59:58,\""},
      {"string", String("Az"), "size=\"3\" value=\"41,7A,00\""},
  };
  for (const XmlTextCase& c : cases) {
    // StoreXml takes a reference that is not const, so the const case is copied first.
    CScriptValue value = c.value;
    EXPECT_EQ(StoreXml(value), std::string("  <value ") + c.text + "/>\n") << c.what;
  }
}

TEST(ScriptValueXmlTest, ValuesReadBackAsTheyWereWritten) {
  std::vector<CScriptValue> values;
  // Picks numbers that six decimals cannot hold, among them the largest negative double and
  // 4.9e-324, the smallest one above zero.
  for (double d : {0.1, 1e-7, -0.0, 1e300, 123456.5, -2.5e-300, -1.7976931348623157e308,
                   0.0078125, 4.9e-324}) {
    CScriptValue real;
    real.SetReal(d);
    values.push_back(real);
  }
  // Markup characters and controls must survive in an attribute. By the XML standard a raw line
  // end or tab in an attribute is read as a space, so '\n', '\r' and '\t' would be lost if they
  // were written plainly.
  for (char c : {'A', '"', '<', '&', '>', '\'', ' ', '\0', '\x01', '\n', '\r', '\t', '\xE9'}) {
    CScriptValue character;
    character.SetChar(c);
    values.push_back(character);
  }
  CScriptValue integer;
  // Written as a subtraction because 2147483648 does not fit an int, so its negation is not an int
  // constant either.
  integer.SetInteger(-2147483647 - 1);
  values.push_back(integer);
  // Commas, quotes and markup inside a text do no harm, since its characters go out as hexadecimal
  // pieces and the commas between those are the only ones.
  values.push_back(String("a,b \"<&>\" \xE9\xFF"));
  values.push_back(Date(100, 1, 1, 0, 0, 0));
  values.push_back(Date(9999, 12, 31, 23, 59, 59));
  values.push_back(DateWithStatus(kDateInvalid));
  values.push_back(IntegerArray({2147483647, -1, 0}));
  const DateRecord valid = Date(2021, 3, 5, 14, 3, 9).GetDate();
  const DateRecord null{0.0, kDateNull}, invalid{0.0, kDateInvalid};
  // One null date gives an empty value text, just like an array without elements, so only the size
  // attribute tells them apart. Two nulls give a lone comma.
  values.push_back(DateArray({null}));
  values.push_back(DateArray({null, null}));
  values.push_back(DateArray({valid, null, invalid}));
  for (CScriptValue& value : values) {
    CScriptValue read = Empty(value);
    LoadXml(StoreXml(value), read);
    ExpectSameValue(read, value, StoreXml(value));
    // Equal cannot show a lost sign, as -0.0 and 0.0 compare equal, so the sign bit is compared by
    // itself.
    if (value.Type() == SV_REAL) {  // keeps the sign of zero too
      EXPECT_EQ(std::signbit(read.GetReal()), std::signbit(value.GetReal())) << StoreXml(value);
    }
  }
}

TEST(ScriptValueXmlTest, ANullDateReadsBackNull) {
  CScriptValue value = DateWithStatus(kDateNull);
  // Starts as a valid date, so a null status afterwards can only come from the read. Unlike the
  // binary form, the XML form keeps null and invalid apart.
  CScriptValue read = Date(2000, 1, 1, 0, 0, 0);
  LoadXml(StoreXml(value), read);
  EXPECT_EQ(read.GetDate().status, kDateNull);
}

TEST(ScriptValueXmlTest, TheReaderTakesTheOriginalForms) {
  struct Case {
    const char* xml;
    std::uint32_t type;
    const char* expected;  // the display text of what was read
  };
  // Tag and attribute names are taken in either case. Integers follow the C prefixes, so 0x1F is
  // 31 and 010 is octal 8, and reading stops at the first character that does not fit, which makes
  // 12x 12. 2147483648 is accepted and wraps to the negative end. Any nonzero BOOL is true.
  // Character pieces are hexadecimal with or without 0x and may have a space in front.
  const Case cases[] = {
      {"<value value=\"0.100000\"/>", SV_REAL, "0.100000"},
      {"<VALUE VALUE=\"12\"/>", SV_INTEGER, "12"},
      {"<value value=\"0x1F\"/>", SV_INTEGER, "31"},
      {"<value value=\"010\"/>", SV_INTEGER, "8"},
      {"<value value=\"2\"/>", SV_BOOL, "true"},
      {"<value value=\"0\"/>", SV_BOOL, "false"},
      {"<value value=\"\"/>", SV_CHAR, ""},
      {"<value size=\"4\" value=\"41,FFFFFFE9,e9,00\"/>", SV_STRING, "A\xE9\xE9"},
      {"<value size=\"4\" value=\"9,0x41, 42,00\"/>", SV_STRING, "\tAB"},
      {"<value value=\"999999999\"/>", SV_INTEGER, "999999999"},
      {"<value value=\"2147483648\"/>", SV_INTEGER, "-2147483648"},
      {"<value value=\"12x\"/>", SV_INTEGER, "12"},
  };
  for (const Case& c : cases) {
    CScriptValue read(c.type, (c.type & SV_ARRAY_MASK) ? 1 : 0, 0);
    LoadXml(c.xml, read);
    EXPECT_EQ(read.ToString(), c.expected) << c.xml;
  }
  CScriptValue partly = IntegerArray({0});
  // The middle piece is no number: its element stays at zero, and the pieces after it still go to
  // their own places.
  LoadXml("<value size=\"3\" value=\"1,x,3\"/>", partly);
  ASSERT_EQ(partly.Count(), 3u);
  EXPECT_EQ(partly.Integers()[0], 1);
  EXPECT_EQ(partly.Integers()[1], 0);
  EXPECT_EQ(partly.Integers()[2], 3);
  // A size beyond the pieces keeps the missing elements at zero, up to the largest array.
  CScriptValue shortText = IntegerArray({5});
  LoadXml("<value size=\"3\" value=\"1,2\"/>", shortText);
  ASSERT_EQ(shortText.Count(), 3u);
  EXPECT_EQ(shortText.Integers()[1], 2);
  EXPECT_EQ(shortText.Integers()[2], 0);
  CScriptValue largest = IntegerArray({5});
  // 65536 elements are the most a read accepts, even with no pieces at all; DamagedElementsGive106
  // shows 65537 being refused.
  LoadXml("<value size=\"65536\" value=\"\"/>", largest);
  ASSERT_EQ(largest.Count(), 65536u);
  EXPECT_EQ(largest.Integers()[0], 0);
}

// Character pieces: the two-digit form and every other form, in any mix, each piece read alone.
TEST(ScriptValueXmlTest, CharacterPiecesOfEveryFormReadAlone) {
  // The expected elements are a std::string because several of them are NUL, which a plain C
  // string could not show.
  struct Case {
    const char* text;
    std::uint32_t size;
    std::string expected;  // every element
  };
  // The size attribute decides the count: pieces beyond it are dropped, and elements without a
  // piece are NUL. A piece longer than two digits keeps its lowest byte, so 4142 gives 0x42, 'B'.
  // In the expected texts "\x04" stands apart from "C", as the compiler would otherwise read the C
  // as a further hexadecimal digit.
  const Case cases[] = {
      {"41,42,43", 3, "ABC"},
      {"41,42,43", 2, "AB"},
      {"41,42", 4, std::string("AB\0\0", 4)},
      {"41,42,", 3, std::string("AB\0", 3)},
      {"41,4142,43", 3, "ABC"},
      {"41,4,43", 3, "A\x04" "C"},
      {"41,x,43", 3, std::string("A\0C", 3)},
      {"4,41", 2, "\x04" "A"},
      {"", 2, std::string(2, '\0')},
  };
  for (const Case& c : cases) {
    CScriptValue read(SV_STRING, 1, 0);
    LoadXml("<value size=\"" + std::to_string(c.size) + "\" value=\"" + c.text + "\"/>", read);
    ASSERT_EQ(read.Count(), c.size) << c.text;
    // Built with the length, so that the comparison goes past NUL elements.
    EXPECT_EQ(std::string(read.Chars(), c.size), c.expected) << c.text;
  }
}

// A REAL text reads back as the full decimal conversion reads it, to the last bit.
TEST(ScriptValueXmlTest, RealTextsReadAsTheFullConversionReadsThem) {
  // Chosen by hand: missing digits on either side of the point, an exponent, text after the
  // number, a negative zero, and numbers with fifteen or more digits, where a shortcut through an
  // integer and a power of ten can stop being exact.
  std::vector<std::string> texts = {"0.125000",        "-0.000000",        "0.1",
                                    "5.",              ".5",               "1e5",
                                    "1.5x",            "999999999.999999", "9007199254740.993",
                                    "123456789012345.6", "0.000000000000001", "-2.5"};
  // Digits of every length to fifteen and past it, the point anywhere among them.
  std::uint64_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    // A fixed seed and arithmetic that wraps at 64 bits make the same texts on every run, so a
    // failure can be repeated.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The top six bits choose a length from 1 to 17 digits, on both sides of the fifteen that a
    // double holds without loss.
    const std::string digits = std::to_string(seed >> 4).substr(0, 1 + (seed >> 58) % 17);
    // The point goes after at least one digit and at the latest after the last, which gives texts
    // such as "123." too.
    const std::size_t point = 1 + (seed >> 8) % digits.size();
    texts.push_back((i % 3 == 0 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point));
  }
  for (const std::string& text : texts) {
    double expected = 0;
    const char* first = text.c_str();
    // from_chars gives the reference value; it ignores the locale and stops at the first character
    // that does not fit, so "1.5x" counts as 1.5. Texts it refuses have no reference and are
    // skipped.
    if (std::from_chars(first, first + text.size(), expected).ec != std::errc()) continue;
    CScriptValue read(SV_REAL, 0, 0);
    LoadXml("<value value=\"" + text + "\"/>", read);
    const double got = read.GetReal();
    // Comparing the bytes tells -0.0 from 0.0 and lets no rounding difference through, which ==
    // would do for the zeros.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
}

// No error is raised when a scalar's text has no number in it; the value from before simply stays.
// An array element differs, as a bad piece there leaves zero in the new array.
TEST(ScriptValueXmlTest, AMalformedNumberLeavesTheValueAsItWas) {
  CScriptValue integer;
  integer.SetInteger(7);
  LoadXml("<value value=\"seven\"/>", integer);
  EXPECT_EQ(integer.GetInteger(), 7);
  CScriptValue real;
  real.SetReal(2.5);
  LoadXml("<value value=\"\"/>", real);
  EXPECT_EQ(real.GetReal(), 2.5);
}

// A number that would wrap is refused with its line; both spellings of a 32-bit number read.
TEST(ScriptValueXmlTest, NumbersOutsideThirtyTwoBitsGive106WithTheLine) {
  // Each number lies outside what 32 bits can spell: -2147483649 is one below the lowest, and
  // 0x100000000 and 4294967296 are both 2^32, which cut to 32 bits would pass for 0. The last two
  // rows show that one bad piece is enough to refuse an array.
  const struct {
    const char* xml;
    std::uint32_t type;
  } refused[] = {
      {"<value value=\"999999999999\"/>", SV_INTEGER},
      {"<value value=\"-2147483649\"/>", SV_INTEGER},
      {"<value value=\"0x100000000\"/>", SV_INTEGER},
      {"<value value=\"4294967296\"/>", SV_BOOL},
      {"<value size=\"2\" value=\"1,-4294967287\"/>", 0x10100},
      {"<value size=\"2\" value=\"41,1FFFFFFFF\"/>", SV_STRING},
  };
  for (const auto& c : refused) {
    CScriptValue read(c.type, (c.type & SV_ARRAY_MASK) ? 1 : 0, 0);
    std::string text;
    try {
      // The line feed in front moves the element to the second line, so the line number in the
      // message must come from counting and cannot be a fixed 1.
      LoadXml("\n" + std::string(c.xml), read);
    } catch (const CzARNPLError& error) {
      EXPECT_EQ(error.code, ERR_INVALID_XML) << c.xml;
      text = error.text.Text() ? error.text.Text() : "";
    }
    // If nothing was thrown the text is still empty, so this check also catches a number that was
    // wrongly accepted.
    EXPECT_EQ(text, "XML file line 2, 'value' attribute out of range\n") << c.xml;
  }
  CScriptValue scalar;
  scalar.SetInteger(0);
  // 4294967287 is 2^32 - 9, the unsigned spelling of the same 32 bits as -9.
  LoadXml("<value value=\"4294967287\"/>", scalar);
  EXPECT_EQ(scalar.GetInteger(), -9);
  CScriptValue array = IntegerArray({0, 0, 0});
  LoadXml("<value size=\"3\" value=\"-9,4294967287,-2147483648\"/>", array);
  EXPECT_EQ(array.Integers()[0], -9);
  EXPECT_EQ(array.Integers()[1], -9);
  EXPECT_EQ(array.Integers()[2], INT32_MIN);
}

TEST(ScriptValueXmlTest, DateTextsThatAreNoDateReadBackInvalid) {
  // In turn: a text that is no date, a day the month does not have, a month name it does not know,
  // an hour past 23, and text left over after a complete date.
  for (const char* text : {"Invalid DateTime", "31 February 2021 00:00:00", "05 Mars 2021",
                           "05 March 2021 25:00:00", "05 March 2021 14:03:09 x"}) {
    EXPECT_EQ(ParseXmlDateText(text).status, kDateInvalid) << text;
  }
  // The day may have one digit, the month name may be in lower case, and a missing time means
  // midnight. A blank text is null rather than invalid, matching the empty text a null date is
  // written as.
  const DateRecord dateOnly = ParseXmlDateText("5 march 2021");
  EXPECT_EQ(dateOnly.status, kDateValid);
  EXPECT_EQ(dateOnly.date, Date(2021, 3, 5, 0, 0, 0).GetDate().date);
  EXPECT_EQ(ParseXmlDateText(" ").status, kDateNull);
}

TEST(ScriptValueXmlTest, DamagedElementsGive106) {
  struct Case {
    const char* xml;
    std::uint32_t type;
  };
  // The rows damage the element step by step: a wrong name, no element, a missing value, an array
  // without a size, sizes that are no number, negative or above 65536, and an attribute that never
  // ends. The size limit holds for OID arrays as well, although no pieces are read for them.
  const Case cases[] = {
      {"<values value=\"1\"/>", SV_INTEGER},
      {"just text", SV_INTEGER},
      {"", SV_INTEGER},
      {"<value size=\"1\"/>", SV_INTEGER},
      {"<value value=\"1,2\"/>", 0x10100},
      {"<value size=\"x\" value=\"1\"/>", 0x10100},
      {"<value size=\"4000000000\" value=\"1,2\"/>", 0x10100},
      {"<value size=\"-1\" value=\"\"/>", SV_STRING},
      {"<value size=\"65537\" value=\"1,2\"/>", 0x10100},
      {"<value size=\"70000\" value=\"\"/>", 0x10800},
      {"<value value=\"unterminated/>", SV_INTEGER},
  };
  for (const Case& c : cases) {
    // Array types start with one element and scalars with none, as in the other reading tests.
    CScriptValue read(c.type, (c.type & SV_ARRAY_MASK) ? 1 : 0, 0);
    EXPECT_EQ(XmlError(c.xml, read), ERR_INVALID_XML) << c.xml;
  }
}

TEST(ScriptValueXmlTest, NumberTextsDoNotFollowTheProcessLocale) {
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  // Copied into a string, because a later setlocale call may overwrite the text that the returned
  // pointer leads to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  // setlocale returns null for a name that is not installed and then changes nothing, so the loop
  // stops at the first one that works. The alternatives spell the same locales in the two common
  // ways.
  for (const char* name : locales)
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  // No locale was changed if this is reached, so there is nothing to put back before skipping.
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  CScriptValue reals(0x10200, 2, 0);
  reals.Reals()[0] = 1.5;
  reals.Reals()[1] = 0.1234567;
  // A comma also separates array elements, so a decimal comma would turn 1.5 into two pieces. Both
  // the writing and the reading happen while the comma locale is active.
  const std::string xml = StoreXml(reals);
  CScriptValue read(0x10200, 1, 0);
  LoadXml(xml, read);
  CScriptValue date = Date(2021, 3, 5, 14, 3, 9);
  const std::string dateXml = StoreXml(date);
  // The locale belongs to the whole process, so it is put back before the first check; a failing
  // ASSERT would otherwise leave the test with it still set.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(xml, "  <value size=\"2\" value=\"1.500000,0.1234567\"/>\n");
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(read.Reals()[0], 1.5);
  EXPECT_EQ(read.Reals()[1], 0.1234567);
  EXPECT_EQ(dateXml, "  <value value=\"05 March 2021 14:03:09\"/>\n");
}

}  // namespace
}  // namespace zarn
