// The tokenizer and number lexer: token bytes, literals, names, routine declarations and the
// errors they raise.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/NameTable.h"
#include "script/ScriptProgram.h"

namespace zarn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A name table whose first ids are PROCEDURE, FUNCTION and one reserved builtin name, like the
// interpreter's but small.
class TokenizerTest : public ::testing::Test {
 protected:
  // The reserved names go in before any text is tokenized, so names met in a script get later ids.
  // LookupOrAdd also fills in a length, which these tests ignore.
  TokenizerTest() {
    std::size_t length = 0;
    procedure_ = names_.LookupOrAdd("PROCEDURE", length);
    function_ = names_.LookupOrAdd("FUNCTION", length);
    reserved_ = names_.LookupOrAdd("print", length);
  }

  // Names and program last for one test, as gtest builds a new fixture for each, so ids and
  // routines defined by one call are still there for the next call in the same test.
  error_t Tokenize(const std::string& text, std::vector<int>* defined = nullptr) {
    return program_.Tokenize(text.c_str(), names_, reserved_, procedure_, function_, defined);
  }
  Bytes Tokens() const {
    return Bytes(program_.Tokens(), program_.Tokens() + program_.Length());
  }
  // An id is stored high byte first, so 300 would be 1, 44, unlike the number literals, which are
  // low byte first. Call this after Tokenize to get the id the tokenizer gave the name; a name it
  // never met would be added here with a new id.
  Bytes IdBytes(const char* name) {
    std::size_t length = 0;
    int id = names_.LookupOrAdd(name, length);
    return {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF)};
  }

  CNameTable names_;
  CScriptProgram program_;
  int procedure_ = 0;
  int function_ = 0;
  int reserved_ = 0;
};

// Lets an expected stream mix literal bytes with name ids that are known only at run time.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(TokenizerTest, AnAssignmentWithACommentGivesOneLineMarkerForTheComment) {
  ASSERT_EQ(Tokenize("x := 1; # set x\n"), ERR_NONE);
  // 31, 253 introduces an integer and its four bytes, low byte first; 31, 254 marks a line. The
  // comment and the line feed that ends it give one marker together, not two.
  EXPECT_EQ(Tokens(), Concat({IdBytes("x"), {':', '=', 31, 253, 1, 0, 0, 0, ';', 31, 254}}));
}

TEST_F(TokenizerTest, AnEmptyTextAppendsNothing) {
  ASSERT_EQ(Tokenize(""), ERR_NONE);
  EXPECT_EQ(program_.Length(), 0u);
}

TEST_F(TokenizerTest, EveryLineFeedInBlanksIsALineMarker) {
  // Two line feeds give two markers, while the carriage return and the tab leave nothing behind.
  ASSERT_EQ(Tokenize("a\r\n\n\tb"), ERR_NONE);
  EXPECT_EQ(Tokens(), Concat({IdBytes("a"), {31, 254, 31, 254}, IdBytes("b")}));
}

TEST_F(TokenizerTest, ACommentAtTheEndOfTheTextEndsTokenizing) {
  // The marker is written even though no line feed follows the comment.
  ASSERT_EQ(Tokenize("a # no line end"), ERR_NONE);
  EXPECT_EQ(Tokens(), Concat({IdBytes("a"), {31, 254}}));
}

TEST_F(TokenizerTest, StringLiteralsKeepTheirBytesAndBackslashes) {
  // The raw string holds an escaped quote, which must not end the literal, and then a pair of
  // backslashes, after which the next quote does end it. Escapes stay undecoded in the tokens.
  ASSERT_EQ(Tokenize(R"("a\"b\\")"), ERR_NONE);
  std::string expected = R"("a\"b\\")";
  EXPECT_EQ(Tokens(), Bytes(expected.begin(), expected.end()));
}

TEST_F(TokenizerTest, CharacterLiteralsAreThreeBytes) {
  // Character literals have no escapes: the second is a quote between quotes, and the third is a
  // single backslash.
  ASSERT_EQ(Tokenize("'a' ''' '\\'"), ERR_NONE);
  EXPECT_EQ(Tokens(), (Bytes{'\'', 'a', '\'', '\'', '\'', '\'', '\'', '\\', '\''}));
}

TEST_F(TokenizerTest, BytesAbove127PassThroughUnsigned) {
  ASSERT_EQ(Tokenize("\xE9 \"\xFF\""), ERR_NONE);
  EXPECT_EQ(Tokens(), (Bytes{0xE9, '"', 0xFF, '"'}));
}

TEST_F(TokenizerTest, RealLiteralsAreEightLittleEndianBytes) {
  ASSERT_EQ(Tokenize("0.5"), ERR_NONE);
  Bytes tokens = Tokens();
  // Two bytes of marker and eight of the double.
  ASSERT_EQ(tokens.size(), 10u);
  EXPECT_EQ(tokens[0], 31);
  EXPECT_EQ(tokens[1], 252);
  double value = 0;
  // The eight bytes start at offset 2, so they are copied out instead of being read through a
  // double pointer that might be misaligned.
  std::memcpy(&value, tokens.data() + 2, 8);
  EXPECT_EQ(value, 0.5);
}

struct TextError {
  const char* text;
  error_t error;
};

class TokenizerErrorTest : public TokenizerTest,
                           public ::testing::WithParamInterface<TextError> {};

// Every case runs on a fresh fixture, so a routine defined by one text cannot cause a
// redeclaration in another.
TEST_P(TokenizerErrorTest, RaisesItsError) {
  EXPECT_EQ(Tokenize(GetParam().text), GetParam().error) << GetParam().text;
}

// A string may not cross a line feed, even after a backslash, and an escaped quote does not close
// it. A routine's name must stand on the same line as its keyword. The last text fails because
// both declarations define p in the same scope.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizerErrorTest,
    ::testing::Values(TextError{"s := \"abc", ERR_MISSING_DOUBLE_QUOTE},
                      TextError{"s := \"ab\nc\"", ERR_MISSING_DOUBLE_QUOTE},
                      TextError{"s := \"ab\\\n\"", ERR_MISSING_DOUBLE_QUOTE},
                      TextError{"s := \"ab\\\"", ERR_MISSING_DOUBLE_QUOTE},
                      TextError{"c := '", ERR_INVALID_CHAR_LITERAL},
                      TextError{"c := '\t'", ERR_INVALID_CHAR_LITERAL},
                      TextError{"c := 'ab'", ERR_EXPECTED_SINGLE_QUOTE},
                      TextError{"n := 08;", ERR_INVALID_OCTAL},
                      TextError{"n := 0x;", ERR_INVALID_HEX},
                      TextError{"r := 1. ;", ERR_INVALID_REAL},
                      TextError{"PROCEDURE\nname();", ERR_EXPECTED_ROUTINE_NAME},
                      TextError{"FUNCTION 1x", ERR_EXPECTED_ROUTINE_NAME},
                      TextError{"PROCEDURE print();", ERR_KEYWORD_AS_ROUTINE},
                      TextError{"FUNCTION FUNCTION", ERR_KEYWORD_AS_ROUTINE},
                      TextError{"PROCEDURE p(); PROCEDURE p();", ERR_REDECLARED_VARIABLE}));

TEST_F(TokenizerTest, NamesUpTo64CharactersAreTakenAndLongerOnesGive36) {
  EXPECT_EQ(Tokenize(std::string(64, 'a')), ERR_NONE);
  EXPECT_EQ(Tokenize(std::string(65, 'b')), ERR_NAME_TOO_LONG);
}

TEST_F(TokenizerTest, AFullNameTableGives37ForANewName) {
  std::size_t length = 0;
  // The count starts at 3 from the fixture, so the names run from n3 upwards. Each is new and
  // raises the count by one, which ends the loop.
  while (names_.GetCount() < CNameTable::kMaxNames) {
    std::string name = "n" + std::to_string(names_.GetCount());
    names_.LookupOrAdd(name.c_str(), length);
  }
  // n5 was added by the loop, so a full table still resolves it; only a name that needs a new id
  // fails.
  EXPECT_EQ(Tokenize("n5 := 1;"), ERR_NONE);
  EXPECT_EQ(Tokenize("brand_new"), ERR_TOO_MANY_IDENTIFIERS);
}

TEST_F(TokenizerTest, ANumberDirectlyFollowedByLettersIsANumberAndAName) {
  ASSERT_EQ(Tokenize("12abc"), ERR_NONE);
  EXPECT_EQ(Tokens(), Concat({{31, 253, 12, 0, 0, 0}, IdBytes("abc")}));
}

TEST_F(TokenizerTest, RoutineNamesAreDefinedWithThePositionOfTheirParameters) {
  std::vector<int> defined;
  // The assignment in front moves the routines away from position 0, and the double space and the
  // tab check that any run of blanks may separate keyword and name.
  ASSERT_EQ(Tokenize("x := 1;\nPROCEDURE  p(INTEGER a);\nFUNCTION\tf() INTEGER;", &defined),
            ERR_NONE);
  std::size_t length = 0;
  int p = names_.LookupOrAdd("p", length);
  int f = names_.LookupOrAdd("f", length);
  EXPECT_EQ(defined, (std::vector<int>{p, f}));
  CScriptValue* value = nullptr;
  program_.GlobalScope().Lookup(p, value);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Type(), SV_PROCEDURE);
  // For a routine, the count holds a position in the token stream, here that of the opening
  // parenthesis, and not a number of elements.
  EXPECT_EQ(program_.Tokens()[value->Count()], '(');
  program_.GlobalScope().Lookup(f, value);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Type(), SV_FUNCTION);
  EXPECT_EQ(program_.Tokens()[value->Count()], '(');
}

TEST_F(TokenizerTest, NamesDefinedBeforeAnErrorAreStillReported) {
  std::vector<int> defined;
  // Ids are reported as the routines are defined, so p is in the list although the open string
  // makes the call fail.
  EXPECT_EQ(Tokenize("PROCEDURE p(); s := \"open", &defined), ERR_MISSING_DOUBLE_QUOTE);
  EXPECT_EQ(defined.size(), 1u);
}

// The expected value is a double for both types and is cast for integers; consumed is the position
// just after the number.
struct NumberCase {
  const char* text;
  error_t error;
  std::uint32_t type;
  double value;
  std::size_t consumed;
};

class NumberLexerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberLexerTest, ReadsTheNumber) {
  const NumberCase& c = GetParam();
  CScriptValue value;
  std::size_t position = 0;
  ASSERT_EQ(CScriptProgram::ParseNumber(c.text, position, value), c.error) << c.text;
  // After an error neither position nor value is checked, so the zeros in the failing cases carry
  // no meaning.
  if (c.error != ERR_NONE) return;
  EXPECT_EQ(position, c.consumed) << c.text;
  ASSERT_EQ(value.Type(), c.type) << c.text;
  if (c.type == SV_REAL) {
    EXPECT_EQ(value.GetReal(), c.value) << c.text;
  } else {
    EXPECT_EQ(value.GetInteger(), static_cast<std::int32_t>(c.value)) << c.text;
  }
}

// A leading zero means octal, so 017 is 1 * 8 + 7 = 15, unless a fraction follows: 007.25 is
// decimal. Integers keep their low 32 bits: 2147483648 becomes -2147483648, and 4294967297, which
// is 2^32 + 1, becomes 1. The whole part of a real does not wrap, as 5000000000.5 shows. Reading
// stops at the first character that does not fit, so 0XfFz consumes 4.
INSTANTIATE_TEST_SUITE_P(
    Literals, NumberLexerTest,
    ::testing::Values(NumberCase{"0x1F", ERR_NONE, SV_INTEGER, 31, 4},
                      NumberCase{"0XfFz", ERR_NONE, SV_INTEGER, 255, 4},
                      NumberCase{"017", ERR_NONE, SV_INTEGER, 15, 3},
                      NumberCase{"0", ERR_NONE, SV_INTEGER, 0, 1},
                      NumberCase{"0;", ERR_NONE, SV_INTEGER, 0, 1},
                      NumberCase{"08", ERR_INVALID_OCTAL, 0, 0, 0},
                      NumberCase{"0.5", ERR_NONE, SV_REAL, 0.5, 3},
                      NumberCase{"007.25", ERR_NONE, SV_REAL, 7.25, 6},
                      NumberCase{"1. ", ERR_INVALID_REAL, 0, 0, 0},
                      NumberCase{"1.x", ERR_INVALID_REAL, 0, 0, 0},
                      NumberCase{"12abc", ERR_NONE, SV_INTEGER, 12, 2},
                      NumberCase{"2147483648", ERR_NONE, SV_INTEGER, -2147483648.0, 10},
                      NumberCase{"4294967297", ERR_NONE, SV_INTEGER, 1, 10},
                      NumberCase{"0x100000001", ERR_NONE, SV_INTEGER, 1, 11},
                      NumberCase{"5000000000.5", ERR_NONE, SV_REAL, 5000000000.5, 12},
                      NumberCase{"0.1", ERR_NONE, SV_REAL, 0.1, 3},
                      NumberCase{"3.14159", ERR_NONE, SV_REAL, 3.14159, 7}));

TEST(NumberLexerLimitsTest, AHugeWholePartIsInfinityNotZero) {
  // 400 nines lie far beyond the largest double, about 1.8e308, so the result is infinity without
  // an error, and all 402 characters are still consumed.
  std::string text = std::string(400, '9') + ".5";
  CScriptValue value;
  std::size_t position = 0;
  ASSERT_EQ(CScriptProgram::ParseNumber(text.c_str(), position, value), ERR_NONE);
  EXPECT_TRUE(std::isinf(value.GetReal()));
  EXPECT_EQ(position, text.size());
}

}  // namespace
}  // namespace zarn
