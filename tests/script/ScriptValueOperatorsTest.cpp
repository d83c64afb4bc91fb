// The operator matrix of script values: operator, left, right, and the result or error.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ScriptValueTestSupport.h"
#include "base/zARNPLError.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

using namespace zarn::testing;

using Binary = std::function<int(CScriptValue&, const CScriptValue&, bool)>;

// Gives every operator one call shape, so that a case can name its operator as text. The table is
// built on the first call and shared afterwards. The entries whose method takes no check flag drop
// it, so a case for "-", "<<", ">>", the bitwise operators, "AND" or "OR" runs in full even when
// wrapped in InCheckMode.
const std::map<std::string, Binary>& Operators() {
  static const std::map<std::string, Binary> table = {
      {"*", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Multiply(r, c); }},
      {"/", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Divide(r, c); }},
      {"%", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Modulus(r, c); }},
      {"+", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Add(r, c); }},
      {"-", [](CScriptValue& l, const CScriptValue& r, bool) { return l.Subtract(r); }},
      {"<<", [](CScriptValue& l, const CScriptValue& r, bool) { return l.ShiftLeft(r); }},
      {">>", [](CScriptValue& l, const CScriptValue& r, bool) { return l.ShiftRight(r); }},
      {"&", [](CScriptValue& l, const CScriptValue& r, bool) { return l.BitAnd(r); }},
      {"|", [](CScriptValue& l, const CScriptValue& r, bool) { return l.BitOr(r); }},
      {"^", [](CScriptValue& l, const CScriptValue& r, bool) { return l.BitXor(r); }},
      {"AND", [](CScriptValue& l, const CScriptValue& r, bool) { return l.And(r); }},
      {"OR", [](CScriptValue& l, const CScriptValue& r, bool) { return l.Or(r); }},
      {"=", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Equal(r, c); }},
      {"<>", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.NotEqual(r, c); }},
      {"<", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Less(r, c); }},
      {">", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.Greater(r, c); }},
      {"<=", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.LessOrEqual(r, c); }},
      {">=", [](CScriptValue& l, const CScriptValue& r, bool c) { return l.GreaterOrEqual(r, c); }},
  };
  return table;
}

// One row of the matrix. The members are filled by position in Gives and Fails, so their order
// here must match the braces there. The operator text must be a key of Operators(), as RunCases
// looks it up with at().
struct Case {
  std::string op;
  CScriptValue left;
  CScriptValue right;
  int error;            // 0: the left operand must become `result`
  std::string result;   // unused for errors: the left operand must then be unchanged
  // Last and with a default, so that Gives and Fails can leave it out and only InCheckMode sets
  // it.
  bool checkMode = false;
};

// A case that must succeed: error 0, and the left operand then reads as `result` in the text that
// Describe gives.
Case Gives(std::string op, CScriptValue l, CScriptValue r, std::string result) {
  return {std::move(op), std::move(l), std::move(r), 0, std::move(result)};
}
// A case that must be refused with `error`. The empty result is a filler, since RunCases compares
// a refused operand with its own text from before the call.
Case Fails(std::string op, CScriptValue l, CScriptValue r, int error) {
  return {std::move(op), std::move(l), std::move(r), error, ""};
}
// Wraps a finished Gives or Fails, so that the same rows can be written for either mode.
Case InCheckMode(Case c) {
  c.checkMode = true;
  return c;
}

// Applies each case to a copy of its left operand and checks two things: the returned code, and
// the text of the operand afterwards. A refused operator that had already changed its operand
// would fail on the second check even with the right code.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The operators write their result into the left operand, and the case is const, so the work
    // is done on a copy.
    CScriptValue left = c.left;
    // Taken before the operator runs, as it is both part of the label and the expected text when
    // the operator is refused.
    const std::string before = Describe(left);
    const std::string label = c.op + " with " + before + " and " + Describe(c.right) +
                              (c.checkMode ? " in check mode" : "");
    // A misspelt operator throws from at() here instead of passing as an empty function.
    const int error = Operators().at(c.op)(left, c.right, c.checkMode);
    EXPECT_EQ(error, c.error) << label;
    EXPECT_EQ(Describe(left), c.error ? before : c.result) << label;
  }
}

// Results are cut to 32 bits: 0x10000 times 0x10000 is 2^32, which leaves 0, and INT_MIN divided
// by -1 would be 2147483648, which wraps back to INT_MIN. That quotient is undefined for a plain
// int division in C++, so it needs care in Divide and Modulus alike. Truncation shows in -7 / 2 =
// -3, which leaves the remainder -1, as -3 * 2 - 1 = -7.
TEST(ScriptValueOperators, IntegerArithmeticWrapsAndTruncatesTowardZero) {
  RunCases({
      Gives("*", Int(6), Int(7), "INTEGER 42"),
      Gives("*", Int(0x10000), Int(0x10000), "INTEGER 0"),
      Gives("*", Int(INT_MIN), Int(-1), "INTEGER -2147483648"),
      Gives("+", Int(INT_MAX), Int(1), "INTEGER -2147483648"),
      Gives("-", Int(INT_MIN), Int(1), "INTEGER 2147483647"),
      Gives("-", Int(10), Int(4), "INTEGER 6"),
      Gives("/", Int(-7), Int(2), "INTEGER -3"),
      Gives("%", Int(-7), Int(2), "INTEGER -1"),
      Gives("%", Int(7), Int(-2), "INTEGER 1"),
      Gives("/", Int(INT_MIN), Int(-1), "INTEGER -2147483648"),
      Gives("%", Int(INT_MIN), Int(-1), "INTEGER 0"),
      Fails("/", Int(7), Int(0), ERR_DIVIDE_BY_ZERO),
      Fails("%", Int(7), Int(0), ERR_MODULUS_BY_ZERO),
  });
}

// A CHAR result is cut to eight signed bits: 100 + 100 = 200 becomes 200 - 256 = -56, and -128 *
// -1 = 128 becomes -128. Both zeros, 0.0 and -0.0, count as a zero divisor for REAL. A REAL
// modulus is refused for its type, whatever the divisor.
TEST(ScriptValueOperators, RealAndCharArithmetic) {
  RunCases({
      Gives("*", Real(1.5), Real(2.0), "REAL 3"),
      Gives("/", Real(7.0), Real(2.0), "REAL 3.5"),
      Gives("+", Real(0.25), Real(1.0), "REAL 1.25"),
      Gives("-", Real(0.5), Real(1.0), "REAL -0.5"),
      Fails("/", Real(7.0), Real(0.0), ERR_DIVIDE_BY_ZERO),
      Fails("/", Real(7.0), Real(-0.0), ERR_DIVIDE_BY_ZERO),
      Fails("%", Real(7.5), Real(2.0), ERR_MODULUS_OPERAND),
      Gives("+", Chr(100), Chr(100), "CHAR -56"),
      Gives("-", Chr('a'), Chr(' '), "CHAR 65"),
      Gives("*", Chr(-128), Chr(-1), "CHAR -128"),
      Gives("/", Chr(-128), Chr(-1), "CHAR -128"),
      Gives("/", Chr(-7), Chr(2), "CHAR -3"),
      Gives("%", Chr(-7), Chr(2), "CHAR -1"),
      Fails("%", Chr(7), Chr(0), ERR_MODULUS_BY_ZERO),
      Fails("/", Chr(7), Chr(0), ERR_DIVIDE_BY_ZERO),
  });
}

// Shape means the type, the element count of fixed arrays and the dimensions of a matrix. "<>"
// answers a mismatch with ERR_LOGICAL_OPERAND where "=" gives ERR_TYPE_MISMATCH, so the two rows
// for Int and Real differ on purpose. Two procedures with different numbers count as a mismatch,
// while equal ones pass this test and are refused for their type, as the next test shows.
TEST(ScriptValueOperators, OperandsMustHaveTheSameShape) {
  RunCases({
      Fails("+", Int(1), Real(1.0), ERR_TYPE_MISMATCH),
      Fails("*", Chr(1), Int(1), ERR_TYPE_MISMATCH),
      Fails("=", Int(1), Real(1.0), ERR_TYPE_MISMATCH),
      Fails("<>", Int(1), Real(1.0), ERR_LOGICAL_OPERAND),
      Fails("<", Str("a"), Chr('a'), ERR_TYPE_MISMATCH),
      Fails("=", Ints({1, 2}, false), Ints({1, 2, 3}, false), ERR_TYPE_MISMATCH),
      Fails("=", Matrix(2, 3), Matrix(2, 4), ERR_TYPE_MISMATCH),
      Fails("=", Matrix(2, 3), Matrix(2, 0), ERR_TYPE_MISMATCH),
      Gives("=", Matrix(2, 0), Matrix(2, 0), "BOOL TRUE"),
      Fails("=", Procedure(4), Procedure(9), ERR_TYPE_MISMATCH),
  });
}

// Both operands of a row have the same shape, so that the mismatch test passes and the refusal
// comes from the operator's own list of types. The integer arrays made with false are refused by
// "+", whereas the default ones are appended to in the test below.
TEST(ScriptValueOperators, EachOperatorRefusesTheTypesItDoesNotTake) {
  RunCases({
      Fails("*", Bool(true), Bool(true), ERR_MULTIPLY_OPERAND),
      Fails("/", Str("a"), Str("b"), ERR_DIVIDE_OPERAND),
      Fails("%", Bool(true), Bool(true), ERR_MODULUS_OPERAND),
      Fails("+", Bool(true), Bool(true), ERR_ADDITION_OPERAND),
      Fails("+", Oid(8), Oid(8), ERR_ADDITION_OPERAND),
      Fails("+", Ints({1}, false), Ints({2}, false), ERR_ADDITION_OPERAND),
      Fails("+", Matrix(1, 0, true), Matrix(1, 0, true), ERR_ADDITION_OPERAND),
      Fails("-", Str("a"), Str("b"), ERR_SUBTRACT_OPERAND),
      Fails("-", Date(1), Date(1), ERR_SUBTRACT_OPERAND),
      Fails("<<", Real(1), Real(1), ERR_SHIFT_OPERAND),
      Fails(">>", Bool(true), Bool(true), ERR_SHIFT_OPERAND),
      Fails("&", Real(1), Real(1), ERR_BITWISE_OPERAND),
      Fails("|", Bool(true), Bool(true), ERR_BITWISE_OPERAND),
      Fails("^", Str("a"), Str("a"), ERR_BITWISE_OPERAND),
      Fails("AND", Str("a"), Str("a"), ERR_LOGICAL_OPERAND),
      Fails("OR", Oid(1), Oid(1), ERR_LOGICAL_OPERAND),
      Fails("AND", Date(1), Date(1), ERR_LOGICAL_OPERAND),
      Fails("=", Procedure(4), Procedure(4), ERR_LOGICAL_OPERAND),
      Fails("=", None(), None(), ERR_LOGICAL_OPERAND),
      Fails("<>", Procedure(4), Procedure(4), ERR_LOGICAL_OPERAND),
      Fails("<", Bool(true), Bool(false), ERR_LOGICAL_OPERAND),
      Fails(">", Oid(1), Oid(2), ERR_LOGICAL_OPERAND),
      Fails("<=", Pos(1), Pos(2), ERR_LOGICAL_OPERAND),
      Fails(">=", Ints({1}), Ints({2}), ERR_LOGICAL_OPERAND),
      Fails("<", Matrix(1, 2), Matrix(1, 2), ERR_LOGICAL_OPERAND),
  });
}

// The number after the slash is the element count, which includes the closing NUL. Joining must
// therefore drop the left text's NUL: "ab" and "cd" hold 3 elements each and give 3 + 3 - 1 = 5,
// and two empty texts give 1 + 1 - 1 = 1.
TEST(ScriptValueOperators, AddConcatenatesStringsAndAppendsToOpenArrays) {
  RunCases({
      Gives("+", Str("ab"), Str("cd"), "STRING \"abcd\"/5"),
      Gives("+", Str(""), Str(""), "STRING \"\"/1"),
      Gives("+", Str("ab"), Str(""), "STRING \"ab\"/3"),
      Gives("+", Ints({1}), Ints({2, 3}), "INTEGER[] 1,2,3"),
  });
}

TEST(ScriptValueOperators, DatesMoveByWholeDaysInLinearTime) {
  RunCases({
      Gives("+", Date(2.5), Int(3), "DATE 5.5 valid"),
      Gives("+", Date(-0.25), Int(1), "DATE 1.25 valid"),
      Gives("+", Date(-1.25), Int(1), "DATE 0.25 valid"),
      Gives("+", Date(1.25), Int(-2), "DATE -1.25 valid"),
      Gives("+", Date(4, kDateNull), Int(1), "DATE 5 null"),
      Fails("+", Date(1), Real(1.0), ERR_TYPE_MISMATCH),
      Fails("+", Date(1), Date(1), ERR_TYPE_MISMATCH),
      Fails("+", Int(1), Date(1), ERR_TYPE_MISMATCH),
      Gives("+", Date(1), Unknown(), "DATE 1 valid"),
  });
}

// The count is taken modulo 32 for both types: -1 acts as 31, and 36 as 4, so 256 >> 36 is 16. A
// CHAR count is not reduced modulo 8, so 1 << 8 pushes the bit out and gives 0. Right shifts copy
// the sign, which is why -128 >> 8 ends at -1.
TEST(ScriptValueOperators, ShiftsCountModulo32AndCharsKeepEightBits) {
  RunCases({
      Gives("<<", Int(1), Int(31), "INTEGER -2147483648"),
      Gives("<<", Int(1), Int(32), "INTEGER 1"),
      Gives("<<", Int(1), Int(-1), "INTEGER -2147483648"),
      Gives(">>", Int(-8), Int(1), "INTEGER -4"),
      Gives(">>", Int(-1), Int(31), "INTEGER -1"),
      Gives(">>", Int(256), Int(36), "INTEGER 16"),
      Gives("<<", Chr(1), Chr(7), "CHAR -128"),
      Gives("<<", Chr(1), Chr(8), "CHAR 0"),
      Gives(">>", Chr(-128), Chr(8), "CHAR -1"),
      Gives(">>", Chr(64), Chr(9), "CHAR 0"),
  });
}

// In binary, 12 is 1100 and 10 is 1010, so the three operators give 1000, 1110 and 0110. For CHAR,
// -128 | 1 sets the bits 0x81, which read as signed are -127.
TEST(ScriptValueOperators, BitwiseOperators) {
  RunCases({
      Gives("&", Int(12), Int(10), "INTEGER 8"),
      Gives("|", Int(12), Int(10), "INTEGER 14"),
      Gives("^", Int(12), Int(10), "INTEGER 6"),
      Gives("&", Chr(-1), Chr(15), "CHAR 15"),
      Gives("|", Chr(-128), Chr(1), "CHAR -127"),
  });
}

// The whole INTEGER is tested, not its lowest byte, so 0x100 is true. Either zero of a REAL is
// false. BOOL with CHAR, or INTEGER with REAL, is a mismatch even though each of them is taken
// when paired with its own type.
TEST(ScriptValueOperators, LogicalOperatorsTakeBoolWithIntegerAsTheOnlyMix) {
  RunCases({
      Gives("AND", Bool(true), Int(1), "BOOL TRUE"),
      Gives("AND", Int(1), Bool(true), "BOOL TRUE"),
      Gives("OR", Bool(false), Int(0), "BOOL FALSE"),
      Gives("AND", Int(0x100), Int(1), "BOOL TRUE"),
      Gives("AND", Real(0.5), Real(0.5), "BOOL TRUE"),
      Gives("OR", Real(0.0), Real(-0.0), "BOOL FALSE"),
      Gives("OR", Chr(0), Chr('a'), "BOOL TRUE"),
      Gives("AND", Bool(true), Bool(false), "BOOL FALSE"),
      Fails("AND", Int(1), Real(1.0), ERR_TYPE_MISMATCH),
      Fails("OR", Bool(true), Chr(1), ERR_TYPE_MISMATCH),
  });
}

// Two null dates are equal whatever number they carry, but an invalid date is not equal even to
// itself. Texts of different lengths compare as FALSE, while the fixed arrays of different counts
// in OperandsMustHaveTheSameShape are a mismatch.
TEST(ScriptValueOperators, EqualityOfScalarsHandlesDatesAndArrays) {
  RunCases({
      Gives("=", Int(3), Int(3), "BOOL TRUE"),
      Gives("=", Real(0.5), Real(0.25), "BOOL FALSE"),
      Gives("=", Chr('x'), Chr('x'), "BOOL TRUE"),
      Gives("=", Bool(false), Bool(false), "BOOL TRUE"),
      Gives("=", Oid(16), Oid(16), "BOOL TRUE"),
      Gives("=", Oid(16), Oid(24), "BOOL FALSE"),
      Gives("=", Pos(0), Pos(0), "BOOL TRUE"),
      Gives("=", Date(1, kDateNull), Date(7, kDateNull), "BOOL TRUE"),
      Gives("=", Date(1, kDateInvalid), Date(1, kDateInvalid), "BOOL FALSE"),
      Gives("=", Date(1), Date(1, kDateNull), "BOOL FALSE"),
      Gives("=", Date(1.5), Date(1.5), "BOOL TRUE"),
      Gives("=", Str("abc"), Str("abc"), "BOOL TRUE"),
      Gives("=", Str("abc"), Str("abd"), "BOOL FALSE"),
      Gives("=", Str("ab"), Str("abc"), "BOOL FALSE"),
      Gives("=", Ints({1, 2}), Ints({1, 2}), "BOOL TRUE"),
      Gives("=", Ints({1, 2}, false), Ints({1, 3}, false), "BOOL FALSE"),
      Gives("=", Matrix(2, 3), Matrix(2, 3), "BOOL TRUE"),
      Gives("<>", Str("ab"), Str("abc"), "BOOL TRUE"),
      Gives("<>", Int(3), Int(3), "BOOL FALSE"),
  });
}

// A text that is the start of another comes before it. Bytes compare signed, so 0xE9 counts as -23
// and sorts below 'a'. Dates that are not valid have no order, yet "<=" holds for two null dates
// because they are equal; two invalid ones are not, so ">=" is FALSE there.
TEST(ScriptValueOperators, OrderOfNumbersCharsDatesAndTexts) {
  RunCases({
      Gives("<", Int(2), Int(3), "BOOL TRUE"),
      Gives(">=", Int(2), Int(3), "BOOL FALSE"),
      Gives("<=", Real(1.5), Real(1.5), "BOOL TRUE"),
      Gives("<", Chr(-1), Chr(1), "BOOL TRUE"),
      Gives("<", Str("abc"), Str("abd"), "BOOL TRUE"),
      Gives("<", Str("ab"), Str("abc"), "BOOL TRUE"),
      Gives(">", Str("abc"), Str("ab"), "BOOL TRUE"),
      Gives("<=", Str("abc"), Str("abc"), "BOOL TRUE"),
      Gives("<", Str("abc"), Str("abc"), "BOOL FALSE"),
      Gives("<", Str(""), Str("a"), "BOOL TRUE"),
      Gives("<", Str("\xE9"), Str("a"), "BOOL TRUE"),  // bytes compare signed
      Gives(">", FixedChars("abd"), FixedChars("abc"), "BOOL TRUE"),
      // -1.75 is 29 December 06:00 + 12 h, later than -1.25.
      Gives(">", Date(-1.75), Date(-1.25), "BOOL TRUE"),
      Gives("<", Date(-1.25), Date(-0.5), "BOOL TRUE"),
      Gives("<", Date(1, kDateNull), Date(2), "BOOL FALSE"),
      Gives(">", Date(3), Date(2, kDateInvalid), "BOOL FALSE"),
      Gives("<=", Date(1, kDateNull), Date(5, kDateNull), "BOOL TRUE"),
      Gives(">=", Date(1, kDateInvalid), Date(1, kDateInvalid), "BOOL FALSE"),
      Gives(">=", Date(2), Date(2), "BOOL TRUE"),
  });
}

// The unknown test comes before the type tests: a procedure, which "+" or "<" would otherwise
// refuse, passes here with error 0. An unknown left operand stays unknown, and a known one keeps
// its value instead of becoming unknown.
TEST(ScriptValueOperators, AnUnknownOperandMakesEveryOperatorANoOp) {
  std::vector<Case> cases;
  // The loop runs over the table itself, so an operator added to Operators() is covered here
  // without a new row.
  for (const auto& [op, apply] : Operators()) {
    cases.push_back(Gives(op, Unknown(), Int(1), "unknown"));
    cases.push_back(Gives(op, Str("x"), Unknown(), "STRING \"x\"/2"));
    cases.push_back(Gives(op, Procedure(3), Unknown(), "PROCEDURE 3"));
  }
  RunCases(cases);
}

// A zero divisor passes in check mode, because it is a matter of the values and not of the types.
// Arithmetic leaves the left operand as it was. Comparisons still turn it into a BOOL, but for
// texts and arrays the contents are not compared: "a" < "b" gives FALSE here, while 1 < 2 is
// worked out as usual.
TEST(ScriptValueOperators, CheckModeStopsArithmeticAfterTheTypeTests) {
  RunCases({
      InCheckMode(Gives("/", Int(7), Int(0), "INTEGER 7")),
      InCheckMode(Gives("%", Chr(7), Chr(0), "CHAR 7")),
      InCheckMode(Gives("*", Int(6), Int(7), "INTEGER 6")),
      InCheckMode(Gives("+", Str("ab"), Str("cd"), "STRING \"ab\"/3")),
      InCheckMode(Gives("+", Date(1), Int(1), "DATE 1 valid")),
      InCheckMode(Fails("%", Real(7.5), Real(2.0), ERR_MODULUS_OPERAND)),
      InCheckMode(Fails("+", Int(1), Real(2.0), ERR_TYPE_MISMATCH)),
      InCheckMode(Gives("<", Str("a"), Str("b"), "BOOL FALSE")),
      InCheckMode(Gives("=", Ints({1}), Ints({1}), "BOOL FALSE")),
      InCheckMode(Gives("<", Int(1), Int(2), "BOOL TRUE")),
  });
}

// The unary counterpart of Case, with the same rule: for a nonzero `error` the result text is not
// used and the operand must be unchanged.
struct UnaryCase {
  const char* op;
  CScriptValue operand;
  int error;
  std::string result;
};

// Negate refuses with ERR_BITWISE_OPERAND, the same code as BitNot, so the code alone does not
// tell the two apart. Minus INT_MIN and minus CHAR -128 have no positive counterpart and wrap to
// themselves. ~0x0F is 0xF0, which is -16 as a signed CHAR.
TEST(ScriptValueOperators, UnaryOperators) {
  const UnaryCase cases[] = {
      {"-", Int(5), 0, "INTEGER -5"},
      {"-", Int(INT_MIN), 0, "INTEGER -2147483648"},
      {"-", Real(2.5), 0, "REAL -2.5"},
      {"-", Chr(-128), 0, "CHAR -128"},
      {"-", Bool(true), ERR_BITWISE_OPERAND, ""},
      {"-", Str("a"), ERR_BITWISE_OPERAND, ""},
      {"~", Int(0), 0, "INTEGER -1"},
      {"~", Chr(0x0F), 0, "CHAR -16"},
      {"~", Bool(true), ERR_BITWISE_OPERAND, ""},
      {"~", Real(1), ERR_BITWISE_OPERAND, ""},
      {"NOT", Int(0), 0, "BOOL TRUE"},
      {"NOT", Int(2), 0, "BOOL FALSE"},
      {"NOT", Real(0.0), 0, "BOOL TRUE"},
      {"NOT", Chr('a'), 0, "BOOL FALSE"},
      {"NOT", Bool(true), 0, "BOOL FALSE"},
      {"NOT", Str(""), ERR_LOGICAL_OPERAND, ""},
      {"NOT", Oid(0), ERR_LOGICAL_OPERAND, ""},
      {"-", Unknown(), 0, "unknown"},
      {"~", Unknown(), 0, "unknown"},
      {"NOT", Unknown(), 0, "unknown"},
  };
  for (const UnaryCase& c : cases) {
    CScriptValue v = c.operand;
    const std::string before = Describe(v);
    const std::string op = c.op;
    // Each method works in place and returns its code. A name other than "-" or "~" ends up at
    // Not, so a misspelt row would test the wrong operator.
    const int error = op == "-" ? v.Negate() : op == "~" ? v.BitNot() : v.Not();
    EXPECT_EQ(error, c.error) << op << " " << before;
    EXPECT_EQ(Describe(v), c.error ? before : c.result) << op << " " << before;
  }
}

// Source and target are the same object here, so Add must not lose the right-hand text when it
// grows or overwrites the left. The count is 3 + 3 - 1 = 5.
TEST(ScriptValueOperators, AppendingToItselfDoublesTheText) {
  CScriptValue s = Str("ab");
  ASSERT_EQ(s.Add(s), 0);
  EXPECT_EQ(Describe(s), "STRING \"abab\"/5");
}

}  // namespace
}  // namespace zarn
