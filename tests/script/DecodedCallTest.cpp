// Expressions with builtin calls among their operands, REAL and INTEGER operators that are
// computed on plain data, elements read and stored in place and conditions taken from typed
// steps are decoded once per position: each round must still give the value, error and error
// line of the full evaluation, across runs that declare the operands with other shapes and
// after a builtin's handler is replaced.
#include <string>

#include "InterpreterFixture.h"

namespace zarn::testing {
namespace {

struct DecodedCase {
  const char* statements;
  error_t error;
  const char* expected;  // the value of r, or a text of the error box
};

class DecodedCallTest : public InterpreterFixture,
                        public ::testing::WithParamInterface<DecodedCase> {};

TEST_P(DecodedCallTest, GivesTheValueAndErrorOfTheFullEvaluation) {
  const DecodedCase& c = GetParam();
  ASSERT_EQ(Run("VAR INTEGER i, j, r, a[4], m[3][3], o[]; REAL x; BOOL b; CHAR s[];", true), 0);
  std::string text = std::string("BEGIN\n  ") + c.statements + "\nEND;";
  EXPECT_EQ(Run(text), c.error) << c.statements << ": " << LastBox();
  if (c.error == ERR_NONE) {
    CScriptValue* r = Global("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::to_string(r->GetInteger()), c.expected) << c.statements;
  } else {
    EXPECT_NE(LastBox().find(c.expected), std::string::npos) << c.statements << ": " << LastBox();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodedCallTest,
    ::testing::Values(
        DecodedCase{"FOR i := 1 TO 3 DO r := r + abs(i - 5) * 2;", ERR_NONE, "18"},
        DecodedCase{"FOR i := 1 TO 3 DO r := r + int(real(i) / 2.0) % 7;", ERR_NONE, "2"},
        DecodedCase{"FOR i := 0 TO 3 DO a[i] := i * 3;\n"
                    "  FOR i := 1 TO 3 DO r := r + abs(a[i - 1] - a[i]) + a[i];",
                    ERR_NONE, "27"},
        DecodedCase{"FOR i := 0 TO 2 DO s := s + to_upper(mid(\"abc\", i, 1));\n"
                    "  IF s = \"ABC\" THEN r := sizeof(s);",
                    ERR_NONE, "4"},
        DecodedCase{"FOR i := 1 TO 3 DO b := abs(i - 2) = 1;\n  IF b THEN r := 1;", ERR_NONE,
                    "1"},
        // An error inside an argument, in a later round, at the argument's line.
        DecodedCase{"FOR i := 1 TO 3 DO\n    r := r + abs(10 / (i - 2));", ERR_DIVIDE_BY_ZERO,
                    "line 3"},
        DecodedCase{"FOR i := 1 TO 3 DO\n    r := abs(i) + int(real(i - 2) / real(i - 2));",
                    ERR_DIVIDE_BY_ZERO, "line 3"},
        DecodedCase{"FOR i := 1 TO 3 DO\n    r := abs(i) + abs(x);", ERR_PARAMETER_TYPE,
                    "line 3"},
        DecodedCase{"FOR i := 1 TO 3 DO\n    r := abs(i) + real(i);", ERR_TYPE_MISMATCH,
                    "line 3"},
        DecodedCase{"r := abs(1, 2) + 1;", ERR_PARAMETER_COUNT, "line 2"},
        DecodedCase{"r := r + print(1);", ERR_PROCEDURE_IN_EXPRESSION, "line 2"},
        // REAL and INTEGER operators on plain data: quotients, comparisons, wrapping.
        DecodedCase{"x := 7.0;\n  FOR i := 1 TO 3 DO x := x / 2.0 + x / 4.0;\n"
                    "  r := int(x * 1000.0);",
                    ERR_NONE, "2953"},
        DecodedCase{"x := 0.5;\n  FOR i := 1 TO 3 DO IF x * 2.0 = 1.0 THEN r := r + 1;\n"
                    "  FOR i := 1 TO 3 DO IF x <> 0.5 THEN r := r + 10;",
                    ERR_NONE, "3"},
        DecodedCase{"r := -2147483647 - 1;\n  FOR i := 1 TO 2 DO r := r / -1 + 0;", ERR_NONE,
                    "-2147483648"},
        DecodedCase{"FOR i := -3 TO 3 DO r := r * 2 + i / 2 - i % 2;", ERR_NONE, "-18"},
        DecodedCase{"x := 1.0;\n  FOR i := 1 TO 3 DO\n    x := x / (2.0 - real(i));",
                    ERR_DIVIDE_BY_ZERO, "line 4"},
        DecodedCase{"FOR i := 3 TO 5 DO\n    r := r + 8 / (4 - i);", ERR_DIVIDE_BY_ZERO,
                    "line 3"},
        // Elements read and stored where they stand: the array read while it is written, an
        // open array grown and read past its end, rows, and indexes out of range in a later
        // round, each at its line.
        DecodedCase{"FOR i := 1 TO 3 DO a[i] := a[i - 1] * 2 + i;\n  r := a[3];", ERR_NONE,
                    "11"},
        DecodedCase{"FOR i := 0 TO 3 DO o[i * 2] := o[i] + i + 1;\n"
                    "  r := o[6] * 100 + o[4] * 10 + o[3];",
                    ERR_NONE, "450"},
        DecodedCase{"FOR i := 0 TO 2 DO FOR j := 0 TO 2 DO m[i][j] := i * 3 + j;\n"
                    "  FOR i := 1 TO 2 DO FOR j := 1 TO 2 DO\n"
                    "    m[i][j] := (m[i - 1][j] + m[i][j - 1] + r) % 7;\n"
                    "  r := m[2][2] * 100 + m[1][2] * 10 + m[2][1];",
                    ERR_NONE, "263"},
        DecodedCase{"FOR i := 1 TO 5 DO\n    r := r + a[i] * 2;", ERR_INDEX_OUT_OF_RANGE,
                    "line 3"},
        DecodedCase{"FOR i := 1 TO 5 DO\n    a[i] := i * 2 + 1;", ERR_INDEX_OUT_OF_RANGE,
                    "line 3"},
        DecodedCase{"FOR i := 0 TO 3 DO\n    r := r + m[1][i] + 1;", ERR_INDEX_OUT_OF_RANGE,
                    "line 3"},
        DecodedCase{"FOR i := 0 TO 3 DO\n    m[i][1] := i + 1;", ERR_INDEX_OUT_OF_RANGE,
                    "line 3"},
        DecodedCase{"FOR i := 0 TO 2 DO\n    a[i] := x + 1.0;", ERR_TYPE_MISMATCH, "line 3"},
        // Conditions by their typed steps: a REAL is never true, an INTEGER is when nonzero,
        // AND and OR take BOOLs and INTEGERs, a zero divisor in a later round at its line.
        DecodedCase{"x := 0.1;\n  FOR i := 1 TO 3 DO IF x * 2.0 + x THEN r := r + 1;", ERR_NONE,
                    "0"},
        DecodedCase{"FOR i := 1 TO 6 DO IF i % 2 + 0 THEN r := r + 1;", ERR_NONE, "3"},
        DecodedCase{"FOR i := 1 TO 6 DO IF i AND i - 1 THEN r := r + i;", ERR_NONE, "20"},
        DecodedCase{"FOR i := 1 TO 6 DO IF i % 3 = 0 OR i > 5 AND NOT b THEN r := r + i;",
                    ERR_NONE, "9"},
        DecodedCase{"FOR i := 1 TO 3 DO\n    IF a[i] / (i - 2) > 0 THEN r := 1;",
                    ERR_DIVIDE_BY_ZERO, "line 3"}));

// The decoded expression at the same tokens follows what each run declares its operands as,
// and a handler registered between runs is the one called.
TEST_F(InterpreterFixture, ADecodedCallFollowsEachRunsDeclarationsAndHandlers) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* runs[][2] = {{"INTEGER", "0 66"}, {"REAL   ", "13 0"}, {"INTEGER", "0 66"},
                           {"CHAR   ", "13 0"}};
  auto run = [&](const char* type) {
    std::string text = std::string("VAR INTEGER i; ") + type +
                       " v;\nBEGIN\n  r := 0;\n"
                       "  FOR i := 1 TO 3 DO r := r + abs(i - v) * 10 + i;\nEND;";
    int result = Run(text);
    return std::to_string(result) + " " + std::to_string(Global("r")->GetInteger());
  };
  for (const auto& declared : runs) EXPECT_EQ(run(declared[0]), declared[1]) << declared[0];

  const BuiltinRegistration negated[] = {
      {"abs", [](CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
         std::size_t at = 0;
         std::int32_t n = interpreter.GetArgInt(arguments, at);
         if (interpreter.IsCheckMode()) {
           result.SetType(SV_INTEGER, 0, 0);
           return;
         }
         result.SetInteger(-n);
       }}};
  ASSERT_TRUE(interpreter.RegisterBuiltins(negated));
  EXPECT_EQ(run("INTEGER"), "0 -54");
}

// An argument decoded while the expression around it is being read may take the same slot
// of the decoded forms: over a range of text lengths one of them does, and every round still
// gives the sum.
TEST_F(InterpreterFixture, AnArgumentDecodedIntoTheSlotOfItsExpressionLeavesItsValue) {
  ASSERT_EQ(Run("VAR INTEGER i, r;", true), 0);
  for (std::size_t length = 220; length <= 280; ++length) {
    std::string text = "BEGIN\n  r := 0;\n  FOR i := 1 TO 3 DO r := r + sizeof(\"" +
                       std::string(length, 'x') + "\") + abs(i % 7 - 9);\nEND;";
    ASSERT_EQ(Run(text), 0) << length;
    EXPECT_EQ(Global("r")->GetInteger(), static_cast<std::int32_t>(3 * length + 24)) << length;
  }
}

}  // namespace
}  // namespace zarn::testing
