// Script values: shapes, setters, strings, copies, element access with open growth, the
// hidden NUL of CHAR arrays, predicates, display texts and memory exhaustion.
#include "script/ScriptValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "ScriptValueTestSupport.h"
#include "base/zARNPLError.h"
#include "platform/OleDate.h"

namespace zarn {
namespace {

using namespace zarn::testing;

// A scalar type and an array of that type use the same type code, shifted by SV_ARRAY_SHIFT for
// the array. SV_OPEN is a separate flag, so an open array differs from a fixed one by that bit
// alone.
constexpr std::uint32_t kIntArray = SV_INTEGER << SV_ARRAY_SHIFT;
constexpr std::uint32_t kOpenInts = kIntArray | SV_OPEN;

TEST(ScriptValue, ConstructionGivesZeroedPayloadsOfTheShape) {
  EXPECT_EQ(Describe(CScriptValue()), "none");
  EXPECT_TRUE(CScriptValue().Returned());
  EXPECT_EQ(Describe(CScriptValue(SV_INTEGER, 0, 0)), "INTEGER 0");
  EXPECT_EQ(Describe(CScriptValue(SV_BOOL, 0, 0)), "BOOL FALSE");
  EXPECT_EQ(Describe(CScriptValue(SV_DATE, 0, 0)), "DATE 0 valid");
  EXPECT_EQ(Describe(CScriptValue(SV_OID, 0, 0)), "OID 0");
  // The figure after the slash is the element count, which includes the string's NUL, so an empty
  // string of count 1 holds just that.
  EXPECT_EQ(Describe(CScriptValue(SV_STRING, 1, 0)), "STRING \"\"/1");
  EXPECT_EQ(Describe(CScriptValue(kIntArray, 3, 0)), "INTEGER[3] 0,0,0");
  EXPECT_EQ(Describe(CScriptValue(SV_DATE << SV_ARRAY_SHIFT, 2, 0)),
            "DATE[2] 0 valid,0 valid");
  EXPECT_EQ(Describe(Matrix(2, 3)), "INTEGER[2][3] {0,0,0}{0,0,0}");
  // A second dimension of 0 makes the rows open. Each then starts with one zeroed element, and its
  // length is left out of the brackets.
  EXPECT_EQ(Describe(Matrix(2, 0)), "INTEGER[2][] {0}{0}");
  // For a FUNCTION the second argument is the payload itself, not an element count.
  EXPECT_EQ(Describe(CScriptValue(SV_FUNCTION, 17, 0)), "FUNCTION 17");
}

TEST(ScriptValue, TypedSettersMakeScalarsOrFixedArrays) {
  CScriptValue v;
  // The second argument is the number of elements. The given value goes into element 0 and the
  // others are zeroed; without a count the setter makes a scalar, whatever shape the value had
  // before.
  EXPECT_EQ(v.SetInteger(5, 3), 0);
  EXPECT_EQ(Describe(v), "INTEGER[3] 5,0,0");
  v.SetReal(2.5);
  EXPECT_EQ(Describe(v), "REAL 2.5");
  v.SetChar('a', 2);
  EXPECT_EQ(Describe(v), "CHAR[2] \"a\"/2");
  v.SetBool(true, 2);
  EXPECT_EQ(Describe(v), "BOOL[2] TRUE,FALSE");
  v.SetDate(DateRecord{3.5, kDateNull});
  EXPECT_EQ(Describe(v), "DATE 3.5 null");
  v.SetDate(v.GetDate(), 2);  // from its own record
  EXPECT_EQ(Describe(v), "DATE[2] 3.5 null,0 valid");
  v.SetPos(reinterpret_cast<void*>(std::uintptr_t{40}));
  EXPECT_EQ(Describe(v), "POS 40");
  EXPECT_EQ(v.GetOid(), nullptr);  // a payload is read only through its own type
}

// Here consumed counts the characters read from text, escape characters included but the
// terminator left out, so it can be larger than the length of kept.
struct StringCase {
  const char* text;
  char terminator;
  char escape;
  std::string kept;
  std::uint32_t consumed;
};

// An escape only protects the character after it and translates nothing: \n gives the letter n,
// not a line feed. In a\"b" rest the scan reads a, the escape, the quote and b, which is 4
// consumed and 3 kept, and stops at the bare quote. A text that ends without a terminator is taken
// whole.
TEST(ScriptValue, SetStringStopsAtTheTerminatorAndTakesEscapedCharactersAsTheyStand) {
  const StringCase cases[] = {
      {"plain", '\0', '\0', "plain", 5},
      {"ab\"cd", '"', '\0', "ab", 2},
      {"a\\\"b\" rest", '"', '\\', "a\"b", 4},
      {"\\n\\\\x\"", '"', '\\', "n\\x", 5},
      {"abc\\", '"', '\\', "abc", 4},  // an escape at the very end of the text
      {"no quote", '"', '\\', "no quote", 8},
      {"", '"', '\\', "", 0},
  };
  for (const StringCase& c : cases) {
    CScriptValue v;
    EXPECT_EQ(v.SetString(c.text, c.terminator, c.escape), c.consumed) << c.text;
    EXPECT_EQ(v.Type(), SV_STRING);
    EXPECT_EQ(v.Count(), c.kept.size() + 1) << c.text;
    EXPECT_EQ(std::string(v.GetString()), c.kept) << c.text;
  }
  CScriptValue s = Str("abcdef");
  // The source points into the payload that this call replaces, so the characters must be copied
  // before the old payload is released.
  s.SetString(s.GetString() + 3);  // from its own characters
  EXPECT_EQ(Describe(s), "STRING \"def\"/4");
}

TEST(ScriptValue, CopyIsDeep) {
  CScriptValue m = Matrix(2, 0, true);
  // Only row 1 grows, from one element to four. Rows of an open matrix can differ in length, and a
  // copy has to keep each length.
  ASSERT_EQ(m.SetRowElement(Int(7), 1, 3), 0);
  CScriptValue copy;
  ASSERT_EQ(copy.Copy(m), 0);
  EXPECT_EQ(Describe(copy), "INTEGER[][] {0}{0,0,0,7}");
  // Writing to the source after the copy shows that the two share no row.
  ASSERT_EQ(m.SetRowElement(Int(9), 0, 0), 0);
  EXPECT_EQ(Describe(copy), "INTEGER[][] {0}{0,0,0,7}");
  // From one of its own rows.
  ASSERT_EQ(copy.Copy(*copy.Row(1)), 0);
  // The source row belonged to the destination, so it had to be copied before the old rows were
  // freed. The destination takes over the row's shape and becomes a one-dimensional open array.
  EXPECT_EQ(Describe(copy), "INTEGER[] 0,0,0,7");
  EXPECT_EQ(copy.Copy(copy), 0);
  EXPECT_EQ(Describe(copy), "INTEGER[] 0,0,0,7");
  // Copying from a value without a type is refused, and the destination keeps what it had.
  EXPECT_EQ(copy.Copy(None()), ERR_ASSIGN_TO_INVALID);
  EXPECT_EQ(Describe(copy), "INTEGER[] 0,0,0,7");
  CScriptValue constructed(m);
  EXPECT_EQ(Describe(constructed), Describe(m));
}

// Unlike Copy, which takes over the source's shape, Assign keeps the target's type. Strings may
// differ in length, but fixed arrays need equal counts. An unknown value on either side reports
// success and changes nothing.
TEST(ScriptValue, AssignNeedsTheSameShapeExceptWithUnknownValues) {
  CScriptValue i = Int(1);
  EXPECT_EQ(i.Assign(Real(2)), ERR_TYPE_MISMATCH);
  EXPECT_EQ(Describe(i), "INTEGER 1");
  CScriptValue s(SV_STRING, 1, 0);
  EXPECT_EQ(s.Assign(Str("longer text")), 0);
  EXPECT_EQ(Describe(s), "STRING \"longer text\"/12");
  CScriptValue fixed(kIntArray, 2, 0);
  EXPECT_EQ(fixed.Assign(Ints({1, 2, 3}, false)), ERR_TYPE_MISMATCH);
  EXPECT_EQ(fixed.Assign(Ints({1, 2}, false)), 0);
  EXPECT_EQ(Describe(fixed), "INTEGER[2] 1,2");
  EXPECT_EQ(fixed.Assign(Unknown()), 0);
  EXPECT_EQ(Describe(fixed), "INTEGER[2] 1,2");
  CScriptValue unknown = Unknown();
  EXPECT_EQ(unknown.Assign(Int(4)), 0);
  EXPECT_EQ(Describe(unknown), "unknown");
}

TEST(ScriptValue, OpenArraysReadZeroPastTheirEndWithoutGrowing) {
  CScriptValue open(kOpenInts, 1, 0);
  // The start value differs from zero so that the check proves the read wrote its output.
  std::int32_t n = 42;
  EXPECT_EQ(open.GetIntegerElement(n, 10), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(open.Count(), 1u);
  // 65535 is the highest index. Past it even a read that would only yield zero is refused.
  EXPECT_EQ(open.GetIntegerElement(n, 65535), 0);
  EXPECT_EQ(open.GetIntegerElement(n, 65536), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(open.GetIntegerElement(n, 70000), ERR_INDEX_OUT_OF_RANGE);
  CScriptValue fixed = Ints({1, 2}, false);
  EXPECT_EQ(fixed.GetIntegerElement(n, 1), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(fixed.GetIntegerElement(n, 2), ERR_INDEX_OUT_OF_RANGE);
  // The largest index guards against a bounds check that adds one first: the sum would wrap to 0
  // and pass.
  EXPECT_EQ(fixed.GetIntegerElement(n, 0xFFFFFFFFu), ERR_INDEX_OUT_OF_RANGE);
  double r = 0;
  EXPECT_EQ(fixed.GetRealElement(r, 0), ERR_TYPE_MISMATCH);

  // Both fields start out different from the expected result, so a read past the end must
  // overwrite the status as well as the date.
  DateRecord d{5.0, kDateNull};
  CScriptValue dates(SV_DATE << SV_ARRAY_SHIFT | SV_OPEN, 1, 0);
  EXPECT_EQ(dates.GetDateElement(d, 100), 0);
  EXPECT_EQ(d.status, kDateValid);
  EXPECT_EQ(d.date, 0.0);

  CScriptValue e;
  EXPECT_EQ(Str("hi").GetElement(e, 1), 0);
  EXPECT_EQ(Describe(e), "CHAR 105");
  // The assignment sets n to 7 and passes n itself as the output. Reading from an unknown value
  // succeeds but leaves the output untouched.
  EXPECT_EQ(Unknown().GetIntegerElement(n = 7, 3), 0);
  EXPECT_EQ(n, 7);
}

TEST(ScriptValue, StoresPastTheEndGrowOpenArraysOnly) {
  CScriptValue open(kOpenInts, 1, 0);
  // Storing at index 10 grows the array from 1 to 11 elements, and the gap is filled with zeros.
  EXPECT_EQ(open.SetElement(Int(5), 10), 0);
  EXPECT_EQ(open.Count(), 11u);
  EXPECT_EQ(Describe(open), "INTEGER[] 0,0,0,0,0,0,0,0,0,0,5");
  // The type is checked before any growth, so the refused store at index 20 leaves the count at
  // 11.
  EXPECT_EQ(open.SetElement(Real(1.0), 20), ERR_TYPE_MISMATCH);
  EXPECT_EQ(open.Count(), 11u);
  EXPECT_EQ(open.SetElement(Int(1), 65536), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(open.SetElement(Int(1), 65535), 0);
  EXPECT_EQ(open.Count(), 65536u);
  CScriptValue fixed = Ints({1, 2}, false);
  EXPECT_EQ(fixed.SetElement(Int(3), 2), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(fixed.SetElement(Int(3), 1), 0);
  EXPECT_EQ(Describe(fixed), "INTEGER[2] 1,3");
  // An unknown source is accepted before the index matters: 5 is past the end of this two-element
  // array, yet the call succeeds and stores nothing.
  EXPECT_EQ(fixed.SetElement(Unknown(), 5), 0);
  EXPECT_EQ(Describe(fixed), "INTEGER[2] 1,3");
  EXPECT_EQ(Int(1).SetElement(Int(1), 0), ERR_TYPE_MISMATCH);
}

TEST(ScriptValue, RowsAreStoredWholeOrByElementAndGrowWhenOpen) {
  CScriptValue m = Matrix(1, 2, true);
  EXPECT_EQ(m.SetElement(Ints({4, 5}, false), 0), 0);
  EXPECT_EQ(m.SetElement(Ints({4, 5, 6}, false), 0), ERR_TYPE_MISMATCH);
  // The arguments are value, row, column. Row 2 of a one-row matrix brings the count to 3, with
  // row 1 zeroed in between.
  EXPECT_EQ(m.SetRowElement(Int(9), 2, 1), 0);
  EXPECT_EQ(Describe(m), "INTEGER[][2] {4,5}{0,0}{0,9}");
  // A failed store into a new row grows nothing.
  EXPECT_EQ(m.SetRowElement(Int(1), 5, 2), ERR_INDEX_OUT_OF_RANGE);
  // Row 5 would be new here and in the store above. Column and type must therefore be checked
  // before rows are added, or the count would not stay at 3.
  EXPECT_EQ(m.SetRowElement(Chr(1), 5, 0), ERR_TYPE_MISMATCH);
  EXPECT_EQ(m.Count(), 3u);
  CScriptValue row;
  // A row past the end of an open matrix reads as zeros in the shape of its rows, here two
  // elements.
  EXPECT_EQ(m.GetRow(row, 100), 0);
  EXPECT_EQ(Describe(row), "INTEGER[2] 0,0");
  CScriptValue e;
  EXPECT_EQ(m.GetElement(e, 2, 1), 0);
  EXPECT_EQ(Describe(e), "INTEGER 9");
  EXPECT_EQ(m.GetElement(e, 2, 2), ERR_INDEX_OUT_OF_RANGE);

  CScriptValue fixedRows = Matrix(2, 0);
  EXPECT_EQ(fixedRows.SetRowElement(Int(1), 2, 0), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(fixedRows.GetRow(row, 2), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(fixedRows.SetRowElement(Int(3), 1, 4), 0);  // open rows grow on their own
  EXPECT_EQ(Describe(fixedRows), "INTEGER[2][] {0}{0,0,0,0,3}");
  EXPECT_EQ(Ints({1}).SetRowElement(Int(1), 0, 0), ERR_TYPE_MISMATCH);
}

TEST(ScriptValue, ACharArrayKeepsAHiddenNulPastItsLastElement) {
  CScriptValue s = Str("ab");
  // The string counts 3 elements: a, b and NUL. Index 2 is therefore inside it, and the store
  // leaves no counted NUL; only the hidden byte after the last element still ends the text.
  ASSERT_EQ(s.SetElement(Chr('x'), 2), 0);  // over the string's own NUL
  EXPECT_EQ(s.Count(), 3u);
  EXPECT_STREQ(s.GetString(), "abx");
  EXPECT_EQ(s.ToString(), "abx");
  // Growth to 6 elements gives a, b, x, 0, 0, y. The text seen by strlen ends at the first zero,
  // while the hidden NUL has moved to position 6.
  ASSERT_EQ(s.SetElement(Chr('y'), 5), 0);  // growth keeps no NUL of its own either
  EXPECT_EQ(std::strlen(s.GetString()), 3u);
  EXPECT_EQ(s.Chars()[6], '\0');
  // Even a string of count 0 has the hidden NUL, so GetString has something to point to.
  CScriptValue empty(SV_STRING, 0, 0);
  EXPECT_STREQ(empty.GetString(), "");
  EXPECT_EQ(empty.ToString(), "");
  CScriptValue joined = empty;
  ASSERT_EQ(joined.Add(Str("cd")), 0);
  EXPECT_EQ(Describe(joined), "STRING \"cd\"/3");
}

TEST(ScriptValue, AppendDropsOnlyATrailingNulAndResizeKeepsTheFirstElements) {
  CScriptValue s = Str("ab");
  // The counted NUL is now overwritten by c. Append must look at the last element before dropping
  // it, otherwise c would be lost; 3 kept elements and d with its NUL make 5.
  s.SetElement(Chr('c'), 2);
  ASSERT_TRUE(s.Append(Str("d")));
  EXPECT_EQ(Describe(s), "STRING \"abcd\"/5");
  EXPECT_FALSE(s.Append(Ints({1})));
  CScriptValue v = Ints({1, 2, 3});
  ASSERT_TRUE(v.Resize(2));
  EXPECT_EQ(Describe(v), "INTEGER[] 1,2");
  ASSERT_TRUE(v.Resize(4));
  EXPECT_EQ(Describe(v), "INTEGER[] 1,2,0,0");
  // For a matrix, Resize counts rows, and the new row gets the column count of the others.
  CScriptValue m = Matrix(1, 3);
  ASSERT_TRUE(m.Resize(2));
  EXPECT_EQ(Describe(m), "INTEGER[2][3] {0,0,0}{0,0,0}");
  EXPECT_FALSE(Int(1).Resize(3));
}


// Freed payloads are kept for the next one of their size, below and above the largest kept.
TEST(ScriptValue, AReusedPayloadComesBackZeroedAndEveryPayloadIsCountedBackOnFree) {
  // The in-use figure is shared by all values, so the test compares it with its own starting point
  // instead of zero.
  const std::size_t before = ValueMemoryInUse();
  for (const std::uint32_t count : {1u, 15u, 511u, 512u, 600u}) {
    {
      CScriptValue used(SV_CHAR << SV_ARRAY_SHIFT, count, 0);
      // One byte more than count is dirtied, so the hidden NUL's place is also non-zero when the
      // block is freed. The next value of the same size must come back clean in that byte too.
      std::memset(used.Chars(), 'x', count + 1);
    }
    CScriptValue fresh(SV_CHAR << SV_ARRAY_SHIFT, count, 0);
    const char* chars = fresh.Chars();
    EXPECT_EQ(std::count(chars, chars + count + 1, '\0'), count + 1) << count;
    CScriptValue grown = fresh;
    ASSERT_TRUE(grown.Append(Str("across the largest kept size")));
  }
  EXPECT_EQ(ValueMemoryInUse(), before);
}
// However the count is kept, the limit falls on the same byte: a payload that takes what is
// left but a byte is made, then one of a byte, then no more; a refused one counts nothing.
TEST(ScriptValue, TheValueMemoryLimitFallsOnTheSameByte) {
  constexpr std::uint32_t kChars = SV_CHAR << SV_ARRAY_SHIFT;  // n characters take n + 1 bytes
  CScriptValue small(kChars, 20, 0);
  const std::size_t before = ValueMemoryInUse();
  const std::size_t room = kValueMemoryLimit - before;
  ASSERT_GT(room, std::size_t{2});
  {
    // Asking for room characters needs room + 1 bytes, one too many. Then room - 2 characters take
    // room - 1 bytes, and an array of no characters takes the last byte for its hidden NUL. The
    // inner scope frees them all before the final check.
    CScriptValue tooLarge, all, last, more;
    EXPECT_EQ(tooLarge.SetType(kChars, static_cast<std::uint32_t>(room), 0), ERR_MEMORY);
    ASSERT_EQ(all.SetType(kChars, static_cast<std::uint32_t>(room - 2), 0), ERR_NONE);
    EXPECT_EQ(last.SetType(kChars, 0, 0), ERR_NONE);
    EXPECT_EQ(more.SetType(kChars, 0, 0), ERR_MEMORY);
    EXPECT_EQ(ValueMemoryInUse(), kValueMemoryLimit);
  }
  EXPECT_EQ(ValueMemoryInUse(), before);
}

// What a thread counted ahead of its values goes back when it ends, and a value may be freed
// on another thread than made it; either way nothing stays counted as held.
TEST(ScriptValue, ValuesOfEndedThreadsAndValuesFreedOnAnotherThreadAreCountedBack) {
  constexpr std::uint32_t kChars = SV_CHAR << SV_ARRAY_SHIFT;
  const std::size_t before = ValueMemoryInUse();
  // The join matters: the thread has ended before the figure is read, so whatever it had counted
  // ahead has been given back.
  std::thread([] { CScriptValue made(kChars, 100, 0); }).join();
  EXPECT_EQ(ValueMemoryInUse(), before) << "freed on the thread that made it";
  // The value object is created here but its payload on the other thread, and reset then frees
  // that payload on this one.
  auto handed = std::make_unique<CScriptValue>();
  std::thread([&] { ASSERT_EQ(handed->SetType(kChars, 100, 0), ERR_NONE); }).join();
  EXPECT_GT(ValueMemoryInUse(), before);
  handed.reset();
  EXPECT_EQ(ValueMemoryInUse(), before) << "freed on another thread";
}

TEST(ScriptValue, BoolsReadBackAsZeroOrOne) {
  CScriptValue flags(SV_BOOL << SV_ARRAY_SHIFT, 2, 0);
  CScriptValue yes = Bool(true);
  ASSERT_EQ(flags.SetElement(yes, 1), 0);
  flags.Bools()[0] = 7;  // as a careless reader of stored bytes might leave it
  char c = 0;
  ASSERT_EQ(flags.GetCharElement(c, 0), 0);
  // The stored byte 7 is reduced to 1 on reading, so a caller never sees other bits of a BOOL.
  EXPECT_EQ(c, 1);
  CScriptValue e;
  ASSERT_EQ(flags.GetElement(e, 0), 0);
  EXPECT_TRUE(e.GetBool());
  CScriptValue other(SV_BOOL << SV_ARRAY_SHIFT, 2, 0);
  other.Bools()[0] = 1;
  other.Bools()[1] = 1;
  // Equal returns an error code and leaves its result in the left operand, so flags turns from an
  // array into a single BOOL. The bytes 7,1 and 1,1 compare as equal because truth is compared,
  // not raw bytes.
  ASSERT_EQ(flags.Equal(other), 0);
  EXPECT_TRUE(flags.GetBool());
}

struct PredicateCase {
  CScriptValue value;
  bool isTrue;
  bool isNegative;
};

// Only BOOL, INTEGER and CHAR values can be true; a non-zero REAL is not. REAL does have a sign,
// though, so -1.5 is negative without being true.
TEST(ScriptValue, TruthAndSign) {
  const PredicateCase cases[] = {
      {Bool(true), true, false},   {Bool(false), false, false}, {Int(-3), true, true},
      {Int(0), false, false},      {Chr(-1), true, true},       {Chr(0), false, false},
      {Real(-1.5), false, true},   {Real(2), false, false},     {Oid(8), false, false},
      {Date(1), false, false},     {Str("x"), false, false},    {None(), false, false},
      {Unknown(), false, false},
  };
  for (const PredicateCase& c : cases) {
    EXPECT_EQ(c.value.IsTrue(), c.isTrue) << Describe(c.value);
    EXPECT_EQ(c.value.IsNegative(), c.isNegative) << Describe(c.value);
  }
}

TEST(ScriptValue, ExceedsComparesNumbersAndValidDatesInTime) {
  EXPECT_TRUE(Int(3).Exceeds(Int(2)));
  EXPECT_FALSE(Int(2).Exceeds(Int(2)));
  EXPECT_TRUE(Chr(1).Exceeds(Chr(-1)));
  EXPECT_TRUE(Real(2.5).Exceeds(Real(2)));
  // In an OLE date the fraction counts forward from midnight even when the day is negative. Both
  // dates fall on day -1, at 0.75 and 0.25 of it, so -1.75 is the later one although it is the
  // smaller number.
  EXPECT_TRUE(Date(-1.75).Exceeds(Date(-1.25)));
  EXPECT_FALSE(Date(5, kDateNull).Exceeds(Date(1)));
  EXPECT_FALSE(Int(3).Exceeds(Real(2)));
  EXPECT_FALSE(Str("b").Exceeds(Str("a")));
}

TEST(ScriptValue, DisplayTexts) {
  const std::pair<CScriptValue, std::string> cases[] = {
      {Int(-5), "-5"},
      {Real(2.5), "2.500000"},
      {Chr('a'), "a"},
      {Chr(0), ""},
      {Bool(true), "true"},
      {Bool(false), "false"},
      {Str("text"), "text"},
      {Pos(16), "position iterator"},
      {Oid(0xBEEF), "000000000000BEEF"},
      {Date(2, kDateInvalid), "Invalid DateTime"},
      {Date(2, kDateNull), ""},
      {Date(2.5), OleDateDisplayText(2.5)},
      {Ints({1, 2}), ""},
      {FixedChars("ab"), ""},
      {Matrix(1, 1), ""},
      {Procedure(3), ""},
      {None(), ""},
  };
  for (const auto& [value, text] : cases) {
    // The earlier text shows that ToString replaces its output, also where the display text is
    // empty.
    std::string out = "previous";
    value.ToString(out);
    EXPECT_EQ(out, text) << Describe(value);
  }
  EXPECT_FALSE(OleDateDisplayText(2.5).empty());
}

TEST(ScriptValue, StringPredicates) {
  EXPECT_TRUE(Str("a").IsString());
  EXPECT_FALSE(FixedChars("a").IsString());
  // A STRING with the two-dimension flag is an array of strings, and the two predicates exclude
  // each other for it.
  CScriptValue strings(SV_STRING | SV_TWO_DIMENSIONS, 2, 0);
  EXPECT_FALSE(strings.IsString());
  EXPECT_TRUE(strings.IsStringArray());
  EXPECT_FALSE(Str("a").IsStringArray());
}

bool FailingAllocator(std::size_t, std::size_t) { return false; }

// Installs the failing allocator for one scope and puts the previous one back in the destructor,
// so later tests are unaffected even if an assertion leaves the test early.
class FailingAllocation {
 public:
  FailingAllocation() : previous_(SetValueBlockAllocator(FailingAllocator)) {}
  ~FailingAllocation() { SetValueBlockAllocator(previous_); }

 private:
  ValueBlockAllocator previous_;
};

TEST(ScriptValue, MemoryExhaustionGivesOneAndLeavesNoHalfBuiltValue) {
  CScriptValue text = Str("ab");
  CScriptValue list = Ints({1, 2});
  CScriptValue target = Int(3);
  // The three values above need memory themselves and so must be built before this point.
  FailingAllocation failing;
  CScriptValue v;
  EXPECT_EQ(v.SetInteger(1, 4), ERR_MEMORY);
  EXPECT_EQ(Describe(v), "none");
  EXPECT_FALSE(v.Allocate(SV_INTEGER << SV_ARRAY_SHIFT | SV_TWO_DIMENSIONS, 3, 2));
  EXPECT_EQ(Describe(v), "none");
  // SetString returns the characters consumed, not an error code, so the failure is checked
  // through the value's state.
  v.SetString("abc");
  EXPECT_EQ(Describe(v), "none");
  // The operand is also the target. The joined text needs its new block before the old one is
  // given up, which is why the failure leaves "ab" whole.
  EXPECT_EQ(text.Add(text), ERR_MEMORY);
  EXPECT_EQ(Describe(text), "STRING \"ab\"/3");
  EXPECT_FALSE(list.Resize(5));
  EXPECT_EQ(list.SetElement(Int(1), 9), ERR_MEMORY);
  EXPECT_EQ(Describe(list), "INTEGER[] 1,2");
  // Copy must likewise obtain the new payload before it drops the old value, so target is still 3.
  EXPECT_EQ(target.Copy(list), ERR_MEMORY);
  EXPECT_EQ(Describe(target), "INTEGER 3");
  EXPECT_EQ(target.Copy(Int(8)), 0);  // scalars need no memory
  EXPECT_EQ(Describe(target), "INTEGER 8");
}

}  // namespace
}  // namespace zarn
