// The text, conversion and number functions behind the general builtins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScriptValueTestSupport.h"
#include "script/GeneralBuiltinsConversions.h"
#include "script/GeneralBuiltinsStrings.h"
#include "script/GeneralBuiltinsSystem.h"

namespace zarn {
namespace {

// Checks the plain functions behind the general builtins by calling them directly, without running
// a script. Larger sets of cases are tables that one loop goes through, so a new case is one more
// row. The print tests go through PrintOf, which collects what AppendPrintText adds to an empty
// string. kMin and kMax serve several tests as the limits at which negating or converting a number
// stops fitting 32 bits.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(GeneralBuiltinText, CaseChangesTouchOnlyAsciiLetters) {
  // Bytes outside ASCII come back unchanged, although 0xE9 and 0xC9 are the two cases of one
  // letter in Latin-1.
  EXPECT_EQ(UpperCased("ab-Z9\xE9"), "AB-Z9\xE9");
  EXPECT_EQ(LowerCased("AB-z9\xC9"), "ab-z9\xC9");
  EXPECT_EQ(ReplacedChar("a.b.c", '.', '/'), "a/b/c");
  EXPECT_EQ(ReplacedChar("abc", 'x', 'y'), "abc");
}

TEST(GeneralBuiltinText, TrimsRemoveAllSixWhiteSpaces) {
  // The two ends mirror each other and the flags choose the front, then the back, so a one-sided
  // trim must leave the other end whole.
  std::string padded = " \t\n\v\f\rab c\r\f\v\n\t ";
  EXPECT_EQ(Trimmed(padded, true, false), "ab c\r\f\v\n\t ");
  EXPECT_EQ(Trimmed(padded, false, true), " \t\n\v\f\rab c");
  EXPECT_EQ(Trimmed(padded, true, true), "ab c");
  EXPECT_EQ(Trimmed("   ", true, true), "");
}

TEST(GeneralBuiltinText, FormatCapitalisesWordsAndDropsBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  my type.name  ", "MyType.Name"},
      {"name", "Name"},
      {"a.b", "A.B"},
      {"nAME", "NAME"},
      {"a  b", "AB"},
      {"a. b", "A.B"},
      {"x 1y", "X1y"},
      {"", ""},
      {"9lives", "9lives"},
  };
  // A blank or a point makes the next character a word start; blanks are dropped and points stay.
  // In "x 1y" the digit uses up the word start, so the y stays small.
  for (const Case& c : cases) EXPECT_EQ(FormattedName(c.in), c.out) << c.in;
}

TEST(GeneralBuiltinText, SplitSeparatesWordsAtCaseChangesAndSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"myType_name", "my Type name"},
      {"ABC", "ABC"},
      {"my_Type", "my  Type"},
      {"a--B", "a   B"},
      {"aB1C", "a B1C"},
      {" x ", " x "},
  };
  // Each separator becomes a blank, and a capital after a small letter or a separator gets one
  // more: "a--B" ends up with three. A capital after a capital or a digit gets none, so "aB1C" is
  // split once.
  for (const Case& c : cases) EXPECT_EQ(SplitName(c.in), c.out) << c.in;
}

TEST(GeneralBuiltinText, SlicesTakeMagnitudesAndClampToTheText) {
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {LeftOf("abc", 2), "ab"},          {LeftOf("abc", -5), "abc"},
      {LeftOf("abc", kMin), "abc"},      {LeftOf("abc", 0), ""},
      {RightOf("abc", 2), "bc"},         {RightOf("abc", -2), "bc"},
      {RightOf("abc", kMin), "abc"},     {RightOf("", 3), ""},
      {MidOf("abcdef", 2, 3), "cde"},    {MidOf("abcdef", 10, 3), ""},
      {MidOf("abcdef", -2, -3), "cde"},  {MidOf("abcdef", 4, 10), "ef"},
      {MidOf("abcdef", kMin, 1), ""},    {MidOf("abcdef", 1, kMin), "bcdef"},
      {MidOf("abcdef", 6, 1), ""},       {MidOf("abcdef", 0, kMax), "abcdef"},
  };
  // kMin counts as 2147483648: as a start it lies past the end and gives "", as a length it is cut
  // to what is left, so 1 and kMin give "bcdef".
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(GeneralBuiltinNumbers, AbsKeepsTheSmallestInteger) {
  EXPECT_EQ(AbsoluteInteger(-5), 5);
  EXPECT_EQ(AbsoluteInteger(5), 5);
  EXPECT_EQ(AbsoluteInteger(kMax), kMax);
  EXPECT_EQ(AbsoluteInteger(-kMax), kMax);
  // The magnitude of kMin does not fit a signed 32-bit integer, so the value stays as it is;
  // Magnitude can give it because its result is unsigned.
  EXPECT_EQ(AbsoluteInteger(kMin), kMin);
  EXPECT_EQ(Magnitude(kMin), 2147483648u);
}

TEST(GeneralBuiltinConversions, TextToIntegerReadsLikeAtoiAndSaturates) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12abc", 12},          {"abc", 0},           {"", 0},
      {"  \t-42", -42},       {"+7", 7},            {"- 7", 0},
      {"2147483647", kMax},   {"2147483648", kMax}, {"99999999999999999999", kMax},
      {"-2147483648", kMin},  {"-2147483649", kMin}, {"-99999999999999999999", kMin},
      {"0x1F", 0},            {"007", 7},
  };
  // Reading stops at the first character that cannot continue the number, so "0x1F" gives 0.
  // Values out of range, which atoi leaves undefined, end at the nearer limit.
  for (const Case& c : cases) EXPECT_EQ(TextToInteger(c.text), c.value) << c.text;
}

TEST(GeneralBuiltinConversions, TextToRealReadsLikeAtofUnderTheCLocale) {
  EXPECT_DOUBLE_EQ(TextToReal("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(TextToReal("  -1.25e2xyz"), -125.0);
  EXPECT_DOUBLE_EQ(TextToReal("2,5"), 2.0);
  EXPECT_DOUBLE_EQ(TextToReal("abc"), 0.0);
  EXPECT_TRUE(std::isnan(TextToReal("nan")));
}

TEST(GeneralBuiltinConversions, RealToIntegerTruncatesAndDefinesTheRest) {
  struct Case {
    double real;
    std::int32_t value;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {2147483647.9, kMax},
      {-2147483648.9, kMin},
      {2147483648.0, kMin},
      {-2147483649.0, kMin},
      {1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMin},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), kMin},
  };
  // C++ leaves the conversion of a real that does not fit undefined. Here each such value gives
  // kMin, even a positive one, unlike TextToInteger, which gives kMax for large texts.
  for (const Case& c : cases) EXPECT_EQ(RealToInteger(c.real), c.value) << c.real;
}

TEST(GeneralBuiltinConversions, RealToCharTakesTheLowByte) {
  EXPECT_EQ(RealToChar(65.7), 'A');
  EXPECT_EQ(RealToChar(321.0), 'A');  // 0x141
  EXPECT_EQ(RealToChar(-1.5), static_cast<char>(-1));
  // NaN and 1e20 give 0, which is also the low byte of kMin, the integer that RealToInteger gives
  // for reals out of range.
  EXPECT_EQ(RealToChar(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RealToChar(1e20), 0);
}

std::string PrintOf(const CScriptValue& value) {
  std::string text;
  AppendPrintText(value, text);
  return text;
}

TEST(GeneralBuiltinPrint, WritesEachShapeInItsFormat) {
  using namespace testing;
  CScriptValue matrix = Matrix(2, 2);
  CScriptValue one = Int(1);
  matrix.SetRowElement(one, 0, 1);
  CScriptValue reals(SV_REAL << SV_ARRAY_SHIFT, 2, 0);
  reals.Reals()[0] = 0.5;
  CScriptValue bools(SV_BOOL << SV_ARRAY_SHIFT, 2, 0);
  bools.Bools()[1] = 1;
  CScriptValue dates(SV_DATE << SV_ARRAY_SHIFT, 2, 0);
  // A text prints its ending zero byte too, so its expected string needs an explicit length. A row
  // closes with one blank more than its elements have, and dates, positions and empty values print
  // nothing.
  struct Case {
    CScriptValue value;
    std::string text;
  } cases[] = {
      {Int(-3), "-3 "},
      {Bool(true), "1 "},
      {Real(2.5), "2.500000 "},
      {Chr('x'), "x "},
      {Str("ab"), std::string("ab\0 ", 4)},
      {Ints({1, 2, 3}), "1 2 3  "},
      {reals, "0.500000 0.000000  "},
      {bools, "0 1  "},
      {matrix, "0 1  \n0 0  \n"},
      {Date(1.0), ""},
      {dates, ""},
      {Pos(4), ""},
      {None(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintOf(c.value), c.text) << Describe(c.value);
}

TEST(GeneralBuiltinPrint, HandlesUseTheirDisplayText) {
  CScriptValue handle = testing::Oid(0xABCD);
  EXPECT_EQ(PrintOf(handle), handle.ToString() + " ");
}

TEST(GeneralBuiltinSystem, RandomRangeFollowsTheModulusMagnitude) {
  EXPECT_EQ(RandomInRange(32767, 0), 32767);
  EXPECT_EQ(RandomInRange(20, 6), 2);
  EXPECT_EQ(RandomInRange(20, -6), 2);
  // The magnitude 2147483648 is larger than the drawn number, so the remainder is the number
  // itself; a modulus of 0 skips the division.
  EXPECT_EQ(RandomInRange(32767, kMin), 32767);
  EXPECT_EQ(RandomInRange(5, 1), 0);
}

TEST(GeneralBuiltinSystem, MailResultsMapToTheirErrorCodes) {
  EXPECT_EQ(MailErrorCode(MailResult::Sent), ERR_NONE);
  EXPECT_EQ(MailErrorCode(MailResult::Unavailable), ERR_MAIL_INIT_FAILED);
  EXPECT_EQ(MailErrorCode(MailResult::Failed), ERR_MAIL_SEND_FAILED);
}

}  // namespace
}  // namespace zarn
