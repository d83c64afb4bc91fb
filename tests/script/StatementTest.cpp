// Programs, declarations and statements: VAR sections, procedures and functions with their
// checks, assignments, loops, conditions, RETURN, user calls and check mode.
#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "InterpreterFixture.h"

namespace zarn::testing {
namespace {

// A size of this process from /proc/self/status (VmRSS:, VmSize:), in KiB.
long StatusKilobytes(const char* field) {
  // Reads the file line by line until one starts with the field name. The caller passes the colon
  // too, so that a longer name with the same start does not match. The result is -1 when the file
  // can't be opened or has no such line, which a test must rule out before it compares
  // differences.
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) {
      // strtol skips the blanks after the colon and stops at the unit behind the number, so the
      // line needs no further splitting.
      kilobytes = std::strtol(line + std::strlen(field), nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kilobytes;
}

// Common base of the fixtures here. A test usually runs a program with Keep, then reads its
// globals from C++; a later run in the same test can use those globals again without declaring
// them.
class StatementTest : public InterpreterFixture {
 protected:
  // The pointer from Global is used unchecked, so the name must belong to a global that an earlier
  // run has kept.
  std::int32_t IntegerOf(const char* name) { return Global(name)->GetInteger(); }
  // Runs and keeps, so that the globals can be read afterwards.
  int Keep(const std::string& text) { return Run(text, true); }
};

// One row of the error tables: a whole program, the error it must stop with and the line its
// message must name. Lines count from 1 and are separated by the \n in the text, so adding a line
// to a program means changing the number as well.
struct ProgramError {
  const char* text;
  error_t error;
  std::uint32_t line;  // of the error box
};

// The error tables below share this one fixture and its single test body; a new group of programs
// needs only another instantiation with its own prefix.
class ProgramErrorTest : public StatementTest,
                         public ::testing::WithParamInterface<ProgramError> {};

// Checks an error in three ways: the result of the run, the number of message boxes and the full
// text of the box. The count is an ASSERT, so that LastBox is not asked for a box that was never
// shown, and it also catches an error that is reported twice.
TEST_P(ProgramErrorTest, StopsWithTheErrorAndItsLine) {
  const ProgramError& c = GetParam();
  EXPECT_EQ(Run(c.text), c.error) << c.text;
  ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
  std::string expected = "ZARN-PL Error: " + std::to_string(c.error) + " " +
                         GetErrorText(c.error) + " on or before line " +
                         std::to_string(c.line) + "\ntest";
  EXPECT_EQ(LastBox(), expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER print;", ERR_KEYWORD_AS_VARIABLE, 1},
        ProgramError{"VAR INTEGER BEGIN;", ERR_KEYWORD_AS_VARIABLE, 1},
        ProgramError{"VAR INTEGER a[0];", ERR_ARRAY_SUBSCRIPT, 1},
        ProgramError{"VAR INTEGER a[65536];", ERR_ARRAY_SUBSCRIPT, 1},
        ProgramError{"VAR INTEGER n, a[n];", ERR_ARRAY_SUBSCRIPT, 1},
        ProgramError{"VAR INTEGER a[1.5];", ERR_ARRAY_SUBSCRIPT, 1},
        ProgramError{"VAR INTEGER a[3;", ERR_EXPECTED_CLOSE_BRACKET, 1},
        ProgramError{"VAR INTEGER a[3][x];", ERR_ARRAY_SUBSCRIPT, 1},
        ProgramError{"VAR\nfoo x;", ERR_VARIABLE_TYPE, 2},
        ProgramError{"VAR INTEGER 5;", ERR_VARIABLE_NAME, 1},
        ProgramError{"VAR INTEGER a\nBEGIN END;", ERR_EXPECTED_TERMINATOR, 2},
        ProgramError{"VAR INTEGER a;\n  REAL a;", ERR_REDECLARED_VARIABLE, 2},
        ProgramError{"VAR INTEGER error_code;", ERR_REDECLARED_VARIABLE, 1},
        ProgramError{"FUNCTION f() INTEGER;\nBEGIN\nEND;", ERR_FUNCTION_WITHOUT_RETURN, 3},
        ProgramError{"FUNCTION f() INTEGER;\nBEGIN\n  RETURN;\nEND;", ERR_FUNCTION_WITHOUT_RETURN,
                     3},
        ProgramError{"FUNCTION f() INTEGER;\nBEGIN\n  RETURN 1.5;\nEND;", ERR_TYPE_MISMATCH, 3},
        ProgramError{"FUNCTION f();\nBEGIN\n  RETURN 1;\nEND;", ERR_RETURN_TYPE, 1},
        ProgramError{"PROCEDURE p();\nBEGIN\n  RETURN 1;\nEND;", ERR_PROCEDURE_RETURN, 3},
        ProgramError{"PROCEDURE p;\nBEGIN\nEND;", ERR_EXPECTED_OPEN_PAREN, 1},
        ProgramError{"PROCEDURE p(INTEGER a\n, INTEGER b);", ERR_EXPECTED_CLOSE_PAREN_ARGS, 2},
        ProgramError{"PROCEDURE p(foo a);", ERR_FORMAL_PARAMETER_TYPE, 1},
        ProgramError{"PROCEDURE p(INTEGER 1);", ERR_FORMAL_PARAMETER_NAME, 1},
        ProgramError{"PROCEDURE p(INTEGER VAR);", ERR_FORMAL_PARAMETER_NAME, 1},
        ProgramError{"PROCEDURE p(INTEGER a, REAL a);", ERR_REDECLARED_VARIABLE, 1},
        ProgramError{"PROCEDURE p()\nBEGIN\nEND;", ERR_EXPECTED_TERMINATOR, 2},
        ProgramError{"PROCEDURE p();\nx := 1;", ERR_EXPECTED_BEGIN, 2},
        ProgramError{"BEGIN\n  x := 1;\nEND;", ERR_UNDECLARED_NAME, 2},
        ProgramError{"BEGIN\nEND;\nBEGIN\nEND;", ERR_UNEXPECTED_SYMBOL, 3},
        ProgramError{"BEGIN\n  BEGIN\n  END;\nEND;", ERR_EXPECTED_END, 2},
        ProgramError{"BEGIN\nEND", ERR_EXPECTED_TERMINATOR, 2}));

// Several rows show that an expression ends with its line: THEN or DO on the next line is not
// accepted, and "1 +" followed by 2 on a new line is an invalid expression. Indexes start at 0, so
// a[2] is already outside an array of 2, and an open array refuses index 70000 too. In the last
// two rows a plain RETURN makes the next statement unreachable, while a RETURN under IF does not:
// there the undeclared z is the error.
INSTANTIATE_TEST_SUITE_P(
    Statements, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER x;\nBEGIN\n  IF x > 1\n  THEN x := 2;\nEND;", ERR_EXPECTED_THEN, 4},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  WHILE x > 1\n  DO x := 2;\nEND;", ERR_EXPECTED_DO, 4},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x := 1.5;\nEND;", ERR_TYPE_MISMATCH, 3},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x = 1;\nEND;", ERR_EXPECTED_ASSIGNMENT, 3},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x := 1\n  x := 2;\nEND;", ERR_EXPECTED_TERMINATOR,
                     4},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x := 1 +\n 2;\nEND;", ERR_INVALID_EXPRESSION, 4},
        ProgramError{"VAR INTEGER a[];\nBEGIN\n  a[70000] := 1;\nEND;", ERR_INDEX_OUT_OF_RANGE, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  a[2] := 1;\nEND;", ERR_INDEX_OUT_OF_RANGE, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  a[y] := 1;\nEND;", ERR_INVALID_INDEX_VALUE, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  a[1.0] := 1;\nEND;", ERR_INDEX_TYPE, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  a[1] := 1.0;\nEND;", ERR_TYPE_MISMATCH, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  a[1][1] := 1;\nEND;", ERR_DUAL_INDEX_NON_MATRIX,
                     3},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x[1] := 1;\nEND;", ERR_INDEX_NON_ARRAY, 3},
        ProgramError{"VAR INTEGER x;\nBEGIN\n  x.P := 1;\nEND;", ERR_PROPERTY_OF_NON_OBJECT, 3},
        ProgramError{"VAR OID o;\nBEGIN\n  o.A.B := 1;\nEND;", ERR_PROPERTY_REFERENCE, 3},
        ProgramError{"VAR OID o;\nBEGIN\n  o.1 := 1;\nEND;", ERR_PROPERTY_NAME, 3},
        ProgramError{"VAR BOOL b;\nBEGIN\n  FOR b := TRUE TO FALSE DO b := TRUE;\nEND;",
                     ERR_FOR_VARIABLE_TYPE, 3},
        ProgramError{"VAR INTEGER a[2];\nBEGIN\n  FOR a := 1 TO 2 DO a[0] := 1;\nEND;",
                     ERR_FOR_VARIABLE_TYPE, 3},
        ProgramError{"BEGIN\n  FOR print := 1 TO 2 DO print();\nEND;", ERR_FOR_VARIABLE_NAME, 2},
        ProgramError{"BEGIN\n  FOR z := 1 TO 2 DO z := 1;\nEND;", ERR_UNDECLARED_NAME, 2},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i = 1 TO 2 DO i := 1;\nEND;",
                     ERR_EXPECTED_ASSIGNMENT, 3},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i := 1 UPTO 2 DO i := 1;\nEND;",
                     ERR_EXPECTED_TO, 3},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i := 1 TO 2.0 DO i := 1;\nEND;",
                     ERR_TYPE_MISMATCH, 3},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i := 1 TO 2 STEP 'a' DO i := 1;\nEND;",
                     ERR_TYPE_MISMATCH, 3},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i := 1 TO 2 i := 1;\nEND;", ERR_EXPECTED_DO, 3},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  FOR i := 1 TO 2 DO\nEND;", ERR_STATEMENT, 4},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  RETURN;\n  i := 1;\nEND;", ERR_UNREACHABLE_CODE, 5},
        ProgramError{"VAR INTEGER i;\nBEGIN\n  IF TRUE THEN RETURN;\n  i := z;\nEND;",
                     ERR_UNDECLARED_NAME, 4}));

INSTANTIATE_TEST_SUITE_P(
    Calls, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"PROCEDURE p(INTEGER a, INTEGER b);\nBEGIN\nEND;\nBEGIN\n  p(1, 2, 3);\nEND;",
                     ERR_FORMAL_PARAMETER_COUNT, 5},
        ProgramError{"PROCEDURE p(INTEGER a, INTEGER b);\nBEGIN\nEND;\nBEGIN\n  p(1);\nEND;",
                     ERR_FORMAL_PARAMETER_COUNT, 5},
        ProgramError{"PROCEDURE p();\nBEGIN\nEND;\nBEGIN\n  p(1);\nEND;",
                     ERR_FORMAL_PARAMETER_COUNT, 5},
        ProgramError{"PROCEDURE p(INTEGER a);\nBEGIN\nEND;\nBEGIN\n  p;\nEND;",
                     ERR_EXPECTED_OPEN_PAREN, 5},
        ProgramError{"PROCEDURE p(INTEGER a);\nBEGIN\nEND;\nBEGIN\n  p(1.5);\nEND;",
                     ERR_TYPE_MISMATCH, 5},
        ProgramError{"VAR INTEGER a[2];\nPROCEDURE p(INTEGER VAR x);\nBEGIN\nEND;\nBEGIN\n"
                     "  p(a);\nEND;",
                     ERR_ARRAY_BY_REFERENCE, 6},
        ProgramError{"FUNCTION f() INTEGER;\nBEGIN\n  RETURN 1;\nEND;\nPROCEDURE p(INTEGER VAR x);\n"
                     "BEGIN\nEND;\nBEGIN\n  p(f);\nEND;",
                     ERR_RESULT_BY_REFERENCE, 9},
        ProgramError{"PROCEDURE p(INTEGER VAR x);\nBEGIN\nEND;\nBEGIN\n  p(abs);\nEND;",
                     ERR_RESULT_BY_REFERENCE, 5},
        ProgramError{"PROCEDURE p(INTEGER VAR x);\nBEGIN\nEND;\nBEGIN\n  p(p);\nEND;",
                     ERR_PROCEDURE_IN_EXPRESSION, 5},
        ProgramError{"PROCEDURE p(INTEGER VAR x);\nBEGIN\nEND;\nBEGIN\n  p(1);\nEND;",
                     ERR_INVALID_EXPRESSION, 5},
        ProgramError{"VAR INTEGER x;\nPROCEDURE p(INTEGER VAR y);\nBEGIN\nEND;\nBEGIN\n"
                     "  p(x + 1);\nEND;",
                     ERR_EXPECTED_CLOSE_PAREN_ARGS, 6},
        ProgramError{"VAR INTEGER x;\nPROCEDURE p(INTEGER VAR y, INTEGER z);\nBEGIN\nEND;\n"
                     "BEGIN\n  p(x + 1, 2);\nEND;",
                     ERR_FORMAL_PARAMETER_COUNT, 6},
        ProgramError{"VAR REAL r;\nPROCEDURE p(INTEGER VAR y);\nBEGIN\nEND;\nBEGIN\n  p(r);\nEND;",
                     ERR_TYPE_MISMATCH, 6},
        ProgramError{"FUNCTION f(BOOL b) INTEGER;\nBEGIN\n  IF b THEN RETURN 1;\nEND;\n"
                     "VAR INTEGER x;\nBEGIN\nEND;",
                     ERR_UNEXPECTED_SYMBOL, 5},
        ProgramError{"VAR INTEGER x;\nFUNCTION f(BOOL b) INTEGER;\nBEGIN\n  IF b THEN RETURN 1;\n"
                     "END;\nBEGIN\n  x := f(FALSE) + 1;\nEND;",
                     ERR_NO_VALUE_RETURNED, 7},
        ProgramError{"VAR INTEGER x;\nPROCEDURE p();\nBEGIN\nEND;\nBEGIN\n  x := p();\nEND;",
                     ERR_PROCEDURE_IN_EXPRESSION, 6}));

// Errors inside loop bodies whose expressions and skipped branches are decoded after the first
// round: each stops the run at its own line, in the round that meets it.
INSTANTIATE_TEST_SUITE_P(
    DecodedBodies, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER i, s, a[5], m[3][4];\nBEGIN\n  i := 0;\n  WHILE i < 9 DO\n  BEGIN\n"
                     "    IF i > 7 THEN s := 1;\n    s := s + a[i] * 2 + m[1][i] - i % 3;\n"
                     "    i := i + 1;\n  END;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 7},
        ProgramError{"VAR INTEGER i, s, a[5];\nBEGIN\n  i := 0;\n  WHILE i < 3 AND s < 100 DO\n"
                     "  BEGIN\n    s := s + a[i] * 2 + 1;\n    s := s + a[i] / (i - 2);\n"
                     "    i := i + 1;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 7},
        ProgramError{"VAR INTEGER i, s; REAL r;\nBEGIN\n  FOR i := 0 TO 3 DO\n  BEGIN\n"
                     "    IF i = 2 THEN s := s + i * 2 + 1;\n    ELSE IF i = 3 THEN s := r + 1.0 * 2.0;\n"
                     "  END;\nEND;",
                     ERR_TYPE_MISMATCH, 6},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    s := s + 7 % i;\n    s := 7 % i;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 5},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    s := 7 % (i + 1);\n    s := 7 % i;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 6}));

// Errors met in a round after several that ran their bodies' statements by their decoded
// forms, in a WHILE's condition (whose AND and OR read both operands) or in a body block's
// statement, of a WHILE or of an INTEGER FOR: each stops the run at its own line.
INSTANTIATE_TEST_SUITE_P(
    DecodedRounds, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  WHILE i < 4 AND 10 / (4 - i) > 0 DO\n  BEGIN\n"
                     "    i := i + 1;\n    s := s + 1;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 3},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  WHILE i < 9 OR 10 % (4 - i) > 9 DO\n  BEGIN\n"
                     "    i := i + 1;\n    s := s + 1;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 3},
        ProgramError{"VAR INTEGER i, s; BOOL b;\nBEGIN\n  b := TRUE;\n  WHILE b AND s < 90 DO\n"
                     "  BEGIN\n    i := i + 1;\n    s := s + 12 / (5 - i);\n    b := i < 50;\n"
                     "  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 7},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  WHILE i < 9 DO\n  BEGIN\n    i := i + 1;\n"
                     "    IF i = 6 THEN s := s + 1 / 0;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 6},
        ProgramError{"VAR INTEGER i, s; REAL x;\nBEGIN\n  FOR i := 1 TO 9 DO\n  BEGIN\n"
                     "    s := s + i;\n    IF i > 4 THEN x := s;\n  END;\nEND;",
                     ERR_TYPE_MISMATCH, 6},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 1 TO 9 DO\n  BEGIN\n"
                     "    s := s + i;\n    s := s % (6 - i);\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 6}));

// Errors inside the levels of an ELSE IF chain, in a RETURN that ends a block nested in an IF,
// and in the condition of an IF without ELSE that held in no round before, met in a round or
// call after the first: each stops the run at its own line.
INSTANTIATE_TEST_SUITE_P(
    DecodedChains, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF i = 9 THEN s := 1;\n    ELSE IF i = 8 THEN s := 2;\n"
                     "    ELSE IF 7 % i = 1 THEN s := 3;\n    ELSE s := 4;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 7},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF i = 9 THEN s := 1;\n    ELSE IF 7 % i = 8 THEN s := 2;\n"
                     "    ELSE IF i = 7 THEN s := 3;\n    ELSE s := 4;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 6},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF i = 9 THEN s := 1;\n    ELSE IF i = 8 THEN s := 2;\n"
                     "    ELSE IF i < 2 THEN s := 6 / i;\n    ELSE s := 4;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 7},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF i = 9 THEN s := 1;\n    ELSE IF i = 8 THEN s := 2;\n"
                     "    ELSE IF i > 2 THEN s := 3;\n    ELSE s := 6 / i;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 8},
        ProgramError{"VAR INTEGER i, s;\nFUNCTION f(INTEGER n) INTEGER;\nBEGIN\n"
                     "  IF n > 0 THEN\n  BEGIN\n    RETURN 10 / (n - 1);\n  END;\n"
                     "  RETURN 0;\nEND;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO s := s + f(i);\nEND;",
                     ERR_DIVIDE_BY_ZERO, 6},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF 7 % i = 4 THEN s := 1;\n    s := s + 1;\n  END;\nEND;",
                     ERR_MODULUS_BY_ZERO, 5},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 3 TO 0 STEP -1 DO\n  BEGIN\n"
                     "    IF i = 9 THEN s := 1;\n    IF s + 6 / i > 9 THEN s := 2;\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 6}));

// Parenthesised and negated operands, indexes of two terms and element targets, decoded after
// the first round: each error stops the run at its own line, in the round that meets it, as the
// full evaluation gives it.
INSTANTIATE_TEST_SUITE_P(
    DecodedShapes, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER i, a[3];\nBEGIN\n  FOR i := 0 TO 5 DO\n    a[i + 1] := -i;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 4},
        ProgramError{"VAR INTEGER i, s, a[3];\nBEGIN\n  FOR i := 2 TO 0 STEP -1 DO\n"
                     "    s := s + a[i - 1] * 2;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 4},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  FOR i := 0 TO 5 DO\n  BEGIN\n    s := s + 1;\n"
                     "    s := -(s + 1) / (2 - i);\n  END;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 6},
        ProgramError{"VAR INTEGER i, m[3][3]; REAL r;\nBEGIN\n  FOR i := 0 TO 2 DO\n"
                     "    m[i][i] := (m[i][i] + 1);\n  m[1][1] := (m[1][1] + r);\nEND;",
                     ERR_TYPE_MISMATCH, 5},
        ProgramError{"VAR INTEGER i, a[3]; REAL x;\nBEGIN\n  FOR i := 0 TO 2 DO\n    a[i] := i;\n"
                     "  a[x] := 1;\nEND;",
                     ERR_INDEX_TYPE, 5},
        ProgramError{"VAR INTEGER i, m[3][3]; REAL x;\nBEGIN\n  FOR i := 0 TO 2 DO\n"
                     "    m[i][2 - i] := x;\nEND;",
                     ERR_TYPE_MISMATCH, 4},
        ProgramError{"VAR INTEGER i, a[3];\nBEGIN\n  FOR i := 0 TO 2 DO\n    a[i][i] := 1;\nEND;",
                     ERR_DUAL_INDEX_NON_MATRIX, 4}));

// Element operands in conditions and element targets in blocks and IF bodies, single
// quotients in IF bodies and typed FOR bodies, decoded after the first round: an index out
// of range or of another type, an element of the wrong type and a quotient by 0 met in a later
// round stop the run at their own line.
INSTANTIATE_TEST_SUITE_P(
    DecodedElementsInTrees, ProgramErrorTest,
    ::testing::Values(
        ProgramError{"VAR INTEGER i, s, a[3];\nBEGIN\n  FOR i := 0 TO 5 DO\n  BEGIN\n    s := i;\n"
                     "    IF a[s] > a[s + 1] THEN s := 0;\n  END;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 6},
        ProgramError{"VAR INTEGER i, s, a[3];\nBEGIN\n  FOR i := 0 TO 5 DO\n  BEGIN\n    s := i;\n"
                     "    a[s + 1] := a[s] + 1;\n  END;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 6},
        ProgramError{"VAR INTEGER i, a[3]; REAL x;\nBEGIN\n  FOR i := 0 TO 2 DO\n"
                     "    IF i = 2 THEN a[i] := x * 2.0;\n    ELSE a[i] := i;\nEND;",
                     ERR_TYPE_MISMATCH, 4},
        ProgramError{"VAR INTEGER i, a[3]; REAL x;\nBEGIN\n  FOR i := 0 TO 2 DO\n  BEGIN\n"
                     "    a[i] := i;\n    IF i = 2 THEN a[x] := 1;\n  END;\nEND;",
                     ERR_INDEX_TYPE, 6},
        ProgramError{"VAR INTEGER i, m[2][2];\nBEGIN\n  FOR i := 0 TO 3 DO\n"
                     "    IF i >= 0 THEN m[i][1] := m[0][0] + i;\nEND;",
                     ERR_INDEX_OUT_OF_RANGE, 4},
        ProgramError{"VAR INTEGER i, n;\nBEGIN\n  n := 8;\n  FOR i := 3 TO 0 STEP -1 DO\n"
                     "    IF n > 0 THEN n := n / i;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 5},
        ProgramError{"VAR INTEGER i, s;\nBEGIN\n  s := 1;\n  FOR i := -2 TO 2 DO\n"
                     "    s := s + 12 / i * 2;\nEND;",
                     ERR_DIVIDE_BY_ZERO, 5}));

// One row of the value table: statements for the body of a FOR loop, the global to look at and the
// text it must have after the third round. Values carry over between rounds, so the expected text
// can depend on all three.
struct DecodedCase {
  const char* statements;  // run in each of three rounds, i from 1 to 3
  const char* variable;
  const char* text;  // its display text afterwards
};

// Kept apart from ProgramErrorTest because these programs must succeed and are judged by a
// variable's value, not by a message.
class DecodedValueTest : public StatementTest,
                         public ::testing::WithParamInterface<DecodedCase> {};

// What the decoded forms compute, in the rounds after the first, is what the full evaluation
// computes in the first: each operand read anew in each round.
TEST_P(DecodedValueTest, GivesTheFullEvaluationsValue) {
  // The body is run with Keep, because the variable is read after the program has ended.
  const DecodedCase& c = GetParam();
  // Wraps the row's statements in a fixed program. Before the loop a is 3, b is 4, c is 2, x is
  // 1.5, v[1] is 10, v[2] is 20 and m[1][2] is 7; the expected texts rely on the other globals
  // still being zero or false. fib gives the rows a double recursion, and first gives them a
  // RETURN from a block nested in an endless loop. Changing a starting value here changes expected
  // texts in the table.
  const std::string text =
      std::string("VAR INTEGER i, a, b, c, r, v[5], m[4][4]; REAL x, q; BOOL p;\n"
                  "FUNCTION fib(INTEGER n) INTEGER;\nBEGIN\n  IF n < 2 THEN RETURN n;\n"
                  "  RETURN fib(n - 1) + fib(n - 2);\nEND;\n"
                  "FUNCTION first(INTEGER n) INTEGER;\nVAR INTEGER k;\nBEGIN\n  WHILE TRUE DO\n"
                  "  BEGIN\n    k := k + 1;\n    IF k >= n THEN\n    BEGIN\n      RETURN k * 10;\n"
                  "    END;\n  END;\n  RETURN -1;\nEND;\n"
                  "BEGIN\n  a := 3;\n  b := 4;\n  c := 2;\n  x := 1.5;\n  v[1] := 10;\n"
                  "  v[2] := 20;\n  m[1][2] := 7;\n  FOR i := 1 TO 3 DO\n  BEGIN\n    ") +
      c.statements + "\n  END;\nEND;";
  // An ASSERT, since after a failed run the variable may hold a value from a round that was cut
  // short; the message box says why it failed.
  ASSERT_EQ(Keep(text), 0) << c.statements << ": " << LastBox();
  EXPECT_EQ(Global(c.variable)->ToString(), c.text) << c.statements;
}

// Many rows need all three rounds. "r := (r + i) * 2 - (i)" gives 1, then 4, then 11. The exchange
// of neighbours turns v from 0, 10, 20 into 10, 0, 20 and then 10, 20, 0, which reads as 102000.
// Other rows fix the arithmetic: negating the lowest INTEGER wraps to itself, so adding 1 gives
// -2147483647; -7 % 2 is -1, keeping the sign of the left operand; and -7 / 2 is -3, cut towards
// zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodedValueTest,
    ::testing::Values(
        DecodedCase{"r := -(a + b) * c;", "r", "-14"},
        DecodedCase{"r := (a + b) % c - (i);", "r", "-2"},
        DecodedCase{"r := - -a + (b);", "r", "7"},
        DecodedCase{"r := (r + i) * 2 - (i);", "r", "11"},
        DecodedCase{"p := NOT (a < b) OR b < c;", "p", "false"},
        DecodedCase{"p := NOT p AND a < b;", "p", "true"},
        DecodedCase{"q := -x * (x + 0.5);", "q", "-3.000000"},
        DecodedCase{"r := v[c - 1] + v[a - 1] * 2;", "r", "50"},
        DecodedCase{"r := m[a - 2][c] + (m[1][i] - 1);", "r", "6"},
        DecodedCase{"v[i] := v[i - 1] + i;\n    r := v[3];", "r", "6"},
        DecodedCase{"m[i - 1][i] := (m[i - 1][i - 1] + i) * 2;\n    r := m[1][2] + m[2][3];",
                    "r", "10"},
        DecodedCase{"p := (a AND b) AND NOT (c - 2);", "p", "true"},
        DecodedCase{"p := x * 2.0 >= 3.0 AND x < 1.6 AND NOT (x > 2.0);", "p", "true"},
        DecodedCase{"r := -(a - a - 2147483647 - 1) + 1;", "r", "-2147483647"},
        DecodedCase{"r := (7 % -1) + (-7 % c) * 10;", "r", "-10"},
        DecodedCase{"r := r + first(i);", "r", "60"},
        DecodedCase{"r := fib(i * 5);", "r", "610"},
        DecodedCase{"IF v[i - 1] < v[i] THEN\n    BEGIN\n      a := v[i - 1];\n"
                    "      v[i - 1] := v[i];\n      v[i] := a;\n    END;\n"
                    "    r := v[0] * 10000 + v[1] * 100 + v[2];", "r", "102000"},
        DecodedCase{"IF m[1][i - 1] < m[1][i] THEN m[i][i - 1] := m[1][2] * i;\n"
                    "    ELSE m[i - 1][i] := m[i - 1][i] - i;\n"
                    "    r := m[2][1] + m[3][2] * 10 + m[0][1] * 100 + m[2][3] * 1000;",
                    "r", "-3086"},
        DecodedCase{"a := i - 10;\n    IF a < 0 THEN r := a / c;\n    ELSE r := a;", "r", "-3"}));

// Declares variables without any statements, so the shapes seen are those made by the declarations
// alone.
TEST_F(StatementTest, VariablesGetTheirShapes) {
  ASSERT_EQ(Keep("VAR INTEGER i, a[3];\n  CHAR s[], m[2][4];\n  REAL grid[][];\n"
                 "  DATE d;\n  OID o;\n  POS p;\n  BOOL b;"),
            0);
  EXPECT_EQ(Global("i")->Type(), SV_INTEGER);
  // A fixed array carries its element type in the array bits and no SV_OPEN flag. An open CHAR
  // array, tested two lines below, has the string type.
  EXPECT_EQ(Global("a")->Type(), SV_INTEGER << SV_ARRAY_SHIFT);
  EXPECT_EQ(Global("a")->Count(), 3u);
  EXPECT_EQ(Global("s")->Type(), SV_STRING);
  EXPECT_EQ(Global("m")->Type(), (SV_CHAR << SV_ARRAY_SHIFT) | SV_TWO_DIMENSIONS);
  EXPECT_EQ(Global("m")->Count(), 2u);
  // The second size of a matrix is the count of its rows: m[2][4] has a count of 2, and its row 0
  // has a count of 4.
  EXPECT_EQ(Global("m")->Row(0)->Count(), 4u);
  EXPECT_EQ(Global("grid")->Type(), (SV_REAL << SV_ARRAY_SHIFT) | SV_OPEN | SV_TWO_DIMENSIONS);
  EXPECT_EQ(Global("d")->Type(), SV_DATE);
  EXPECT_EQ(Global("p")->Type(), SV_POS);
}

TEST_F(StatementTest, AssignmentsStoreWholeValuesElementsAndRows) {
  // Covers a store past the end of an empty open array, a store into a matrix cell, the copy of a
  // whole string and a change to one character of that copy.
  ASSERT_EQ(Keep("VAR INTEGER a[], m[2][3]; CHAR s[], t[];\nBEGIN\n  a[10] := 5;\n"
                 "  m[1][2] := 7;\n  s := \"abc\";\n  t := s;\n  t[0] := 'X';\nEND;"),
            0);
  // Storing at index 10 grows the open array to 11 elements, since indexes start at 0.
  EXPECT_EQ(Global("a")->Count(), 11u);
  CScriptValue element;
  Global("m")->GetElement(element, 1, 2);
  EXPECT_EQ(element.GetInteger(), 7);
  // The assignment t := s gives t a value of its own: changing t[0] leaves s as it was.
  EXPECT_STREQ(Global("s")->GetString(), "abc");
  EXPECT_STREQ(Global("t")->GetString(), "Xbc");
}

// Every row made at once would be 16 GiB each; a row is made by its first store, and reads,
// copies, comparisons and sizeof see the declared shape as before.
TEST_F(StatementTest, AHugeMatrixTakesMemoryOnlyForTheRowsWrittenTo) {
  // The sizes are taken before the script runs, and the checks below compare differences, because
  // the test process already uses memory of its own.
  const long resident = StatusKilobytes("VmRSS:"), mapped = StatusKilobytes("VmSize:");
  ASSERT_GT(resident, 0);
  // ValueMemoryInUse counts across runs, so what is already held has to be subtracted as well.
  const std::size_t held = ValueMemoryInUse();
  ASSERT_EQ(Keep("VAR INTEGER m[65535][65535], n[65535][65535], count, last, zero;\n"
                 "  BOOL same, differs;"),
            0);
  // The limits are far below the cost of one full matrix but leave room for allocator overhead.
  // Address space is checked besides resident memory, because a large block that was reserved but
  // never touched would not show in VmRSS.
  EXPECT_LT(StatusKilobytes("VmRSS:") - resident, 32 * 1024);
  EXPECT_LT(StatusKilobytes("VmSize:") - mapped, 256 * 1024);
  // 8 MiB spread over the 131070 rows of the two matrices is about 64 bytes a row, so the
  // bookkeeping for a row that was never written must stay below that.
  EXPECT_LT(ValueMemoryInUse() - held, std::size_t{8} << 20);
  // Uses the matrices kept by the first run. Writing 0 to n[7][1] makes a row in n that m has
  // never made, and the two must still compare equal; writing 1 to n[8][2] must make them differ.
  // The sum for zero reads two rows that were never written and an untouched cell of a written
  // one.
  ASSERT_EQ(Keep("BEGIN\n  m[65534][65534] := 5;\n  n := m;\n  same := n = m;\n  n[7][1] := 0;\n"
                 "  same := same AND n = m;\n  count := sizeof(m) + sizeof(m[3]);\n"
                 "  last := n[65534][65534];\n  zero := m[3][9] + n[9][3] + m[65534][3];\n"
                 "  n[8][2] := 1;\n  differs := NOT (n = m);\nEND;"),
            0);
  EXPECT_TRUE(Global("same")->GetBool());
  EXPECT_TRUE(Global("differs")->GetBool());
  // sizeof gives 65535 for the matrix and 65535 again for row 3, although nothing was ever stored
  // in that row.
  EXPECT_EQ(IntegerOf("count"), 2 * 65535);
  EXPECT_EQ(IntegerOf("last"), 5);
  EXPECT_EQ(IntegerOf("zero"), 0);
  // The few rows written take about 256 KiB each, 65535 elements of 4 bytes, so the earlier limit
  // still holds after the copy and the comparisons. A copy or comparison that made the missing
  // rows would go far past it.
  EXPECT_LT(ValueMemoryInUse() - held, std::size_t{8} << 20);
  EXPECT_LT(StatusKilobytes("VmRSS:") - resident, 32 * 1024);
}

TEST_F(StatementTest, GrowingPastTheValueMemoryLimitStopsTheScriptWithAMemoryError) {
  // Taken before the run, so that the last check can show that a script stopped halfway through
  // filling its matrix leaves nothing allocated.
  const std::size_t held = ValueMemoryInUse();
  // Each row written takes its 256 KiB; the limit is reached long before the last row.
  EXPECT_EQ(Run("VAR INTEGER m[65535][65535], i;\nBEGIN\n"
                "  FOR i := 0 TO 65534 DO m[i][0] := i;\nEND;"),
            ERR_MEMORY);
  // Looks for the wording only, since the return value already gives the error.
  EXPECT_NE(LastBox().find("Memory Error"), std::string::npos) << LastBox();
  // The dropped program gave everything back.
  EXPECT_EQ(ValueMemoryInUse(), held);
}

TEST_F(StatementTest, ProceduresMayBeCalledBeforeTheyAreDeclaredAndMayRecurse) {
  // Each routine calls one that is declared further down, and fact calls itself. first(3) calls
  // second(6), which stores fact(6), that is 720.
  ASSERT_EQ(Keep("VAR INTEGER result;\n"
                 "PROCEDURE first(INTEGER n);\nBEGIN\n  second(n * 2);\nEND;\n"
                 "PROCEDURE second(INTEGER n);\nBEGIN\n  result := fact(n);\nEND;\n"
                 "FUNCTION fact(INTEGER n) INTEGER;\nBEGIN\n  IF n <= 1 THEN RETURN 1;\n"
                 "  RETURN n * fact(n - 1);\nEND;\n"
                 "BEGIN\n  first(3);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("result"), 720);
}

// A routine of n INTEGER parameters p0 .. p(n-1) returning their sum, and a call of it with 1 .. n.
std::string SumOfParameters(int n) {
  // The sum starts as "0", so that each parameter can be added in the same way with " + p" in
  // front. For n = 2 the function returns "0 + p0 + p1" and is called as f(1, 2), which gives 3.
  std::string list, arguments, sum = "0";
  for (int i = 0; i < n; ++i) {
    // The separator is left out for the first entry, as a leading comma would be a syntax error in
    // the script.
    list += std::string(i ? ", " : "") + "INTEGER p" + std::to_string(i);
    arguments += std::string(i ? ", " : "") + std::to_string(i + 1);
    sum += " + p" + std::to_string(i);
  }
  return "VAR INTEGER total;\nFUNCTION f(" + list + ") INTEGER;\nBEGIN\n  RETURN " + sum +
         ";\nEND;\nBEGIN\n  total := f(" + arguments + ");\nEND;";
}

// Tests both sides of the limit: 33 parameters fail and 32 work.
TEST_F(StatementTest, ARoutineTakesAtMost32FormalParameters) {
  EXPECT_EQ(Run(SumOfParameters(33)), ERR_TOO_MANY_FORMAL_PARAMETERS);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 64 Maximum Number of Formal Parameters Exceeded on or "
                       "before line 2\ntest");
  ASSERT_EQ(Keep(SumOfParameters(32)), 0);
  // The sum of 1 to 32 is 528. It comes out only if each argument reached a parameter and none was
  // dropped or passed twice.
  EXPECT_EQ(Global("total")->GetInteger(), 32 * 33 / 2);
}

TEST_F(StatementTest, VarParametersChangeTheCallersVariable) {
  // add(3, total) turns 5 into 8. In twice, the same variable is passed both by value and by
  // reference: n is a copy holding 2, sum is the caller's variable, which becomes 4. Setting n to
  // 0 afterwards must not reach it, and the reference has to hold through two levels of calls.
  ASSERT_EQ(Keep("VAR INTEGER total, other;\n"
                 "PROCEDURE add(INTEGER n, INTEGER VAR sum);\nVAR INTEGER unused;\n"
                 "BEGIN\n  sum := sum + n;\n  n := 0;\nEND;\n"
                 "PROCEDURE twice(INTEGER VAR x);\nBEGIN\n  add(x, x);\nEND;\n"
                 "BEGIN\n  total := 5;\n  add(3, total);\n  other := 2;\n  twice(other);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("total"), 8);
  EXPECT_EQ(IntegerOf("other"), 4);
}

// Four calls are made, with depth 3 down to 0, and each adds its local to seen before setting it
// to 100. If a local kept its value or were shared with the caller, seen would be 300 and not 0.
TEST_F(StatementTest, LocalVariablesAreFreshInEveryCall) {
  ASSERT_EQ(Keep("VAR INTEGER seen;\nPROCEDURE p(INTEGER depth);\nVAR INTEGER local;\nBEGIN\n"
                 "  seen := seen + local;\n  local := 100;\n  IF depth > 0 THEN p(depth - 1);\n"
                 "END;\nBEGIN\n  p(3);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("seen"), 0);
}

TEST_F(StatementTest, ReturnInsideWhileEndsTheLoopAndTheCall) {
  // The loop has no other way out than the RETURN in its third round. Were the loop left but not
  // the call, the RETURN 0 behind it would give the wrong result.
  ASSERT_EQ(Keep("VAR INTEGER rounds, r;\n"
                 "FUNCTION f() INTEGER;\nBEGIN\n  WHILE TRUE DO\n  BEGIN\n"
                 "    rounds := rounds + 1;\n    IF rounds = 3 THEN RETURN 42;\n  END;\n"
                 "  RETURN 0;\nEND;\n"
                 "BEGIN\n  r := f();\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("rounds"), 3);
  EXPECT_EQ(IntegerOf("r"), 42);
}

// The result 0 covers both passes over the routine: the check of its declaration, and the real
// call, where the RETURN ends the loop in its first round.
TEST_F(StatementTest, ACheckedWhileTrueWithReturnDoesNotLoop) {
  // In check mode (the declaration check) the body is read once.
  EXPECT_EQ(Run("PROCEDURE p();\nBEGIN\n  WHILE TRUE DO RETURN;\nEND;\nBEGIN\n  p();\nEND;"), 0);
}

// The assignment stands under IF FALSE and never runs, so the error can only come from checking
// the skipped branch. That check has to use the declared result type of f, INTEGER, against the
// REAL variable, since no value is computed.
TEST_F(StatementTest, AFunctionsResultIsCheckedAgainstItsUse) {
  EXPECT_EQ(Run("VAR REAL r;\nFUNCTION f() INTEGER;\nBEGIN\n  RETURN 1;\nEND;\n"
                "BEGIN\n  IF FALSE THEN r := f();\nEND;"),
            ERR_TYPE_MISMATCH);
}

TEST_F(StatementTest, IfRunsOneBranchAndChecksTheOther) {
  // Covers an INTEGER as the condition, and a skipped THEN branch followed by an ELSE with a
  // block. Each variable is set in both branches, so a wrong choice shows in its value.
  ASSERT_EQ(Keep("VAR INTEGER x, y;\nBEGIN\n  IF 1 THEN x := 1;\n  ELSE x := 2;\n"
                 "  IF FALSE THEN\n    y := 1;\n  ELSE\n  BEGIN\n    y := 2;\n  END;\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("x"), 1);
  EXPECT_EQ(IntegerOf("y"), 2);
  // The ELSE branch is not run, yet its undeclared name stops the program: a skipped branch is
  // still read and checked.
  EXPECT_EQ(Run("VAR INTEGER z;\nBEGIN\n  IF TRUE THEN z := 1;\n  ELSE z := undeclared;\nEND;"),
            ERR_UNDECLARED_NAME);
}

TEST_F(StatementTest, ConditionsAreTrueOnlyForTrueAndNonZeroIntegersAndChars) {
  // Each condition adds a different power of ten, so the sum tells which ones held. The REAL 1.0
  // does not count as true and adds nothing; 'a' adds 10 and -1 adds 100.
  ASSERT_EQ(Keep("VAR INTEGER n; REAL r;\nBEGIN\n  r := 1.0;\n  IF r THEN n := n + 1;\n"
                 "  IF 'a' THEN n := n + 10;\n  IF -1 THEN n := n + 100;\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("n"), 110);
}

// Uses the default step of 1, a negative step, a step that misses the end value, and REAL and CHAR
// loop variables.
TEST_F(StatementTest, ForCountsUpDownAndByStep) {
  ASSERT_EQ(Keep("VAR INTEGER i, up, down, by; REAL x, sum; CHAR c, count;\nBEGIN\n"
                 "  FOR i := 1 TO 5 DO up := up + i;\n"
                 "  FOR i := 5 TO 1 STEP -1 DO down := down * 10 + i;\n"
                 "  FOR i := 0 TO 10 STEP 3 DO by := by + 1;\n"
                 "  FOR x := 0.5 TO 2.0 DO sum := sum + x;\n"
                 "  FOR c := 'a' TO 'e' DO count := count + ('b' - 'a');\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("up"), 15);
  // Multiplying by 10 before adding writes the values down as digits, so 54321 proves the order of
  // the rounds as well as their number.
  EXPECT_EQ(IntegerOf("down"), 54321);
  // The rounds have i at 0, 3, 6 and 9. The next value, 12, is past 10 and ends the loop, but
  // stays in the variable, as the following check shows.
  EXPECT_EQ(IntegerOf("by"), 4);
  EXPECT_EQ(IntegerOf("i"), 12) << "the variable ends one step past the end";
  // The REAL loop runs with 0.5 and 1.5. These values and their sum have exact binary forms, so
  // comparing for equality is sound here.
  EXPECT_EQ(Global("sum")->GetReal(), 2.0);
}

TEST_F(StatementTest, AForThatIsOverAtOnceChecksItsBodyButNeverRunsIt) {
  // Both loops are over before their first round, one with its start above its end and one with a
  // step pointing away from the end.
  ASSERT_EQ(Keep("VAR INTEGER i, runs;\nBEGIN\n  FOR i := 5 TO 1 DO runs := runs + 1;\n"
                 "  FOR i := 1 TO 5 STEP -1 DO runs := runs + 1;\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("runs"), 0);
  // The loop has no rounds, but its body is still checked, so the undeclared name is found.
  EXPECT_EQ(Run("VAR INTEGER j;\nBEGIN\n  FOR j := 5 TO 1 DO j := nothing;\nEND;"),
            ERR_UNDECLARED_NAME);
}

TEST_F(StatementTest, AForOverADateStepsOneDayAtATime) {
  // Only the distance between the two dates matters. Going up, 0 to 4 days after first gives 5
  // rounds; going down by 2 gives last, last - 2 and first, 3 rounds that add 10 each. Both ends
  // are included, which makes 35.
  ASSERT_EQ(Keep("VAR DATE d, first, last; INTEGER days;\nBEGIN\n  last := first + 4;\n"
                 "  FOR d := first TO last DO days := days + 1;\n"
                 "  FOR d := last TO first STEP -2 DO days := days + 10;\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("days"), 35);
}

TEST_F(StatementTest, ReturnInsideForEndsTheLoop) {
  // The RETURN comes in the fourth round after n was raised, so n is 4. A RETURN that left only
  // the block would let the loop run on to 100.
  ASSERT_EQ(Keep("VAR INTEGER i, n;\nPROCEDURE p();\nBEGIN\n  FOR i := 1 TO 100 DO\n  BEGIN\n"
                 "    n := n + 1;\n    IF i = 4 THEN RETURN;\n  END;\nEND;\nBEGIN\n  p();\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("n"), 4);
}

// One row for loops at the edge of a type's range: the loop head up to and including DO, and the
// number of rounds it must make. The test supplies the body and the declarations.
struct EndlessFor {
  const char* loop;
  std::int32_t rounds;
};

// A loop here that failed to end would hang the test run and not give a failed check, which is why
// these cases are kept in a group of their own.
class ForAlwaysEndsTest : public StatementTest, public ::testing::WithParamInterface<EndlessFor> {};

TEST_P(ForAlwaysEndsTest, StopsAtTheEdgeOfItsRange) {
  // The script has no literal for infinity or NaN, so they are computed. 1 followed by 308 zeros
  // still fits a double, and ten times that overflows to infinity; huge - huge is then NaN.
  std::string text = std::string("VAR INTEGER i, rounds; CHAR c; REAL r, huge; DATE d, e;\nBEGIN\n") +
                     "  huge := 1" + std::string(308, '0') + ".0 * 10.0;\n  " +
                     GetParam().loop + " rounds := rounds + 1;\nEND;";
  // Keep is needed to read rounds afterwards. Printing the loop head tells the rows apart, as the
  // rest of the program is the same for each.
  ASSERT_EQ(Keep(text), 0) << GetParam().loop;
  EXPECT_EQ(IntegerOf("rounds"), GetParam().rounds) << GetParam().loop;
}

// Adding the step after the last round would overflow in the first four rows, so the end has to be
// noticed without relying on the sum. In the CHAR row with '\x82' the values are signed: -126 down
// to -128 with step -1 makes 3 rounds. A step of 0 gives one round and not an endless loop. A NaN
// bound gives none, since comparisons with NaN are false. From infinity to infinity there is one
// round, as adding 1 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ForAlwaysEndsTest,
    ::testing::Values(EndlessFor{"FOR i := 2147483645 TO 2147483647 DO", 3},
                      EndlessFor{"FOR i := -2147483646 TO -2147483647 - 1 STEP -1 DO", 3},
                      EndlessFor{"FOR i := 2147483600 TO 2147483647 STEP 1000 DO", 1},
                      EndlessFor{"FOR c := '}' TO '\x7f' DO", 3},
                      EndlessFor{"FOR c := '\x82' TO '\x80' STEP '\xff' DO", 3},
                      EndlessFor{"FOR i := 1 TO 10 STEP 0 DO", 1},
                      EndlessFor{"FOR r := 0.0 TO huge - huge DO", 0},
                      EndlessFor{"FOR r := huge - huge TO 1.0 DO", 0},
                      EndlessFor{"FOR r := huge TO huge DO", 1}));

TEST_F(StatementTest, WhileRepeatsWhileItsConditionHolds) {
  // n takes the values 3, 6, 9 and 12; the condition is tested before each round, so the loop ends
  // at the first value that is not below 10. For the same reason the second loop never runs its
  // body.
  ASSERT_EQ(Keep("VAR INTEGER n, skipped;\nBEGIN\n  WHILE n < 10 DO n := n + 3;\n"
                 "  WHILE FALSE DO skipped := 1;\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("n"), 12);
  EXPECT_EQ(IntegerOf("skipped"), 0);
}

TEST_F(StatementTest, DeepRecursionIsAMemoryErrorNotACrash) {
  // The recursion has no end condition, so it must be stopped by the interpreter's own stack guard
  // and not by the operating system. The error names the line of the inner call, 3 here and 4 in
  // the function below.
  EXPECT_EQ(Run("PROCEDURE down(INTEGER n);\nBEGIN\n  down(n + 1);\nEND;\nBEGIN\n  down(0);\nEND;"),
            ERR_MEMORY);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 1 Memory Error on or before line 3\ntest");
  // The same with the call among an expression's operands.
  EXPECT_EQ(Run("VAR INTEGER r;\nFUNCTION down(INTEGER n) INTEGER;\nBEGIN\n"
                "  RETURN 1 + down(n + 1) * 2;\nEND;\nBEGIN\n  r := down(0);\nEND;"),
            ERR_MEMORY);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 1 Memory Error on or before line 4\ntest");
  // Moderate depths work.
  EXPECT_EQ(Run("VAR INTEGER deepest;\nPROCEDURE down(INTEGER n);\nBEGIN\n  deepest := n;\n"
                "  IF n < 200 THEN down(n + 1);\nEND;\nBEGIN\n  down(0);\nEND;"),
            0);
}

// A recursion `levels` deep: its result is `levels` when every level ran.
std::string Descent(int levels) {
  // Adds 1 on the way back from each level and 0 at the bottom, so Descent(3) leaves 3 in deepest.
  // A level that was skipped or run twice would change the result, which a bare success code would
  // not show.
  return "VAR INTEGER deepest;\nFUNCTION depth(INTEGER n) INTEGER;\nBEGIN\n"
         "  IF n = 0 THEN RETURN 0;\n  RETURN depth(n - 1) + 1;\nEND;\n"
         "BEGIN\n  deepest := depth(" + std::to_string(levels) + ");\nEND;";
}

TEST_F(StatementTest, RecursionRunsThousandsOfLevelsOnTheMainThread) {
  // The number of levels that fit depends on the stack the process was started with, so the test
  // first asks for the limit in force and skips itself when that is below 8 MiB.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (8u << 20)) {
    GTEST_SKIP() << "the main thread's stack is below the usual 8 MiB";
  }
  // AddressSanitizer's frames are larger: the same stack holds fewer levels.
  const int levels = kSanitizedFrames ? 2000 : 4000;
  // The box text is added to the failure message, because it tells a memory error from the guard
  // apart from a mistake in the generated program.
  ASSERT_EQ(Keep(Descent(levels)), 0) << LastBox();
  EXPECT_EQ(IntegerOf("deepest"), levels);
}

// Runs `text` on a thread of its own with a stack of `stackBytes`; the run's result.
int RunOnThread(CScriptInterpreter& interpreter, CScriptProgram& program, std::string text,
                std::size_t stackBytes) {
  // Bundles what the thread needs, since a thread function takes a single pointer. The interpreter
  // and program are references to the fixture's own, so what a run leaves behind in them is seen
  // by later runs. The result starts at -1 to stand out if the body never ran.
  struct Job {
    CScriptInterpreter& interpreter;
    CScriptProgram& program;
    std::string text;
    int result = -1;
  } job{interpreter, program, std::move(text)};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The stack size must be set in the attributes before the thread is created; it can't be changed
  // afterwards.
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  // The lambda captures nothing, which lets it convert to the plain function pointer that
  // pthread_create takes. Everything it uses comes in through data.
  auto body = [](void* data) -> void* {
    auto* job = static_cast<Job*>(data);
    job->result = job->interpreter.RunScript(job->text.c_str(), "thread", job->program, false);
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, &attributes, body, &job), 0);
  pthread_attr_destroy(&attributes);
  // The join must come before the return: job lives on this function's stack and the thread writes
  // to it. It also means that just one thread uses the interpreter at a time, and that the result
  // is complete when it is read.
  pthread_join(thread, nullptr);
  return job.result;
}

TEST_F(StatementTest, OnAThreadOfItsOwnRecursionStopsWithinThatThreadsStack) {
  // A stack smaller than the reserve keeps half of itself instead.
  for (std::size_t stack : {std::size_t{1} << 20, CScriptInterpreter::kStackReserve + (2u << 20)}) {
    // Endless recursion must end in a memory error at both sizes, 1 MiB and the reserve plus 2
    // MiB. A guard that measured against the main thread's stack would let the smaller one
    // overflow.
    EXPECT_EQ(RunOnThread(interpreter, program,
                          "PROCEDURE down();\nBEGIN\n  down();\nEND;\nBEGIN\n  down();\nEND;",
                          stack),
              ERR_MEMORY)
        << stack;
    // Runs on the same interpreter after the failure, and so shows both that 100 levels fit the
    // stack and that the stopped run left no state that spoils the next one.
    EXPECT_EQ(RunOnThread(interpreter, program, Descent(100), stack), 0) << stack << LastBox();
  }
}

// A recursion of guarded sums of calls, whose levels call each other without the general
// call, stops at the stack's room with a memory error at its line, on the main thread and on
// one with a small stack, and leaves no level or check behind for the runs that follow.
TEST_F(StatementTest, CodedRecursionStopsAtTheStackRoomAndLeavesNoLevelBehind) {
  const char* endless = "VAR INTEGER r;\nFUNCTION d(INTEGER n) INTEGER;\nBEGIN\n"
                        "  IF n < 0 THEN RETURN 0; RETURN d(n + 1) + d(n + 2);\nEND;\n"
                        "BEGIN\n  r := d(0);\nEND;";
  // Each size runs the endless program first and a short recursion after it. Levels still counted
  // from the stopped run would make the second one fail.
  for (std::size_t stack : {std::size_t{1} << 20, CScriptInterpreter::kStackReserve + (2u << 20)}) {
    EXPECT_EQ(RunOnThread(interpreter, program, endless, stack), ERR_MEMORY) << stack;
    EXPECT_EQ(RunOnThread(interpreter, program, Descent(100), stack), 0) << stack << LastBox();
  }
  // The same program on the main thread comes after the thread runs, so the limit must be worked
  // out for the thread now running and not kept from an earlier one.
  EXPECT_EQ(Run(endless), ERR_MEMORY);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 1 Memory Error on or before line 4\ntest");
  // Checks the value as well as the success of the run, since a check left switched on could read
  // the program without computing anything.
  ASSERT_EQ(Keep(Descent(300)), 0) << LastBox();
  EXPECT_EQ(IntegerOf("deepest"), 300);
}

TEST_F(StatementTest, AStepBudgetEndsEndlessRunsWithAMemoryError) {
  // Three ways to run practically forever: a WHILE that never ends, a FOR with more than two
  // thousand million rounds, and calls that double at each level. The last shows that calls use up
  // the budget too, as its depth of 40 would not trouble the stack guard.
  const char* endless[] = {
      "BEGIN\n  WHILE TRUE DO BEGIN END;\nEND;",
      "VAR INTEGER i;\nBEGIN\n  FOR i := 1 TO 2147483647 DO BEGIN END;\nEND;",
      // 2^40 calls, none deeper than 40.
      "PROCEDURE twice(INTEGER n);\nBEGIN\n  IF n > 0 THEN BEGIN\n    twice(n - 1);\n"
      "    twice(n - 1);\n  END;\nEND;\nBEGIN\n  twice(40);\nEND;",
  };
  for (const char* text : endless) {
    // Set again for each program, because the run before has used up its budget.
    interpreter.SetStepBudget(10000);
    EXPECT_EQ(Run(text), ERR_MEMORY) << text;
  }
  // What is spent stays spent for the runs that follow, until the budget is lifted.
  const char* small = "VAR INTEGER x;\nBEGIN\n  x := 1;\nEND;";
  // Even a single assignment fails now, since a new run does not refill the budget. Code that
  // reuses an interpreter after such a stop has to set or lift the budget first.
  EXPECT_EQ(Run(small), ERR_MEMORY);
  interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
  EXPECT_EQ(Run(small), 0);
}

TEST_F(StatementTest, AStepBudgetStopsEveryShortLoopBodyAfterTheSameRounds) {
  // An INTEGER sum is run in place of the general rounds, a REAL one is not.
  const char* bodies[] = {"x := x + 1;", "q := q + 1.5;"};
  // Holds the value of i at which each of the two loops was stopped.
  std::int32_t rounds[2] = {};
  // Declares the variables in a run of their own and keeps them. The loops below are then bare
  // BEGIN blocks on the same globals, which can still be read after the memory error.
  ASSERT_EQ(Run("VAR INTEGER x, i; REAL q;", true), 0);
  for (int n = 0; n < 2; ++n) {
    interpreter.SetStepBudget(1000);
    std::string text = std::string("BEGIN\n  FOR i := 1 TO 2147483647 DO ") + bodies[n] + "\nEND;";
    EXPECT_EQ(Run(text), ERR_MEMORY) << bodies[n];
    // Lifted before the next pass, which sets a full budget of its own, so the two bodies start
    // from equal terms.
    interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
    // The program was stopped inside the loop, so i still shows the round it had reached.
    rounds[n] = IntegerOf("i");
  }
  // The faster way of running a short body must spend steps at the same rate as the general one,
  // or the budget would mean different things for different bodies.
  EXPECT_EQ(rounds[0], rounds[1]);
  // The stop comes after i has moved on but before the body of that round: with i at k, the sum
  // has been made k - 1 times. A body run twice or dropped at the stop would break this.
  EXPECT_EQ(IntegerOf("x"), rounds[0] - 1);
  // Without this the test would also pass if both loops stopped in their first round.
  EXPECT_GT(rounds[0], 1);
}

TEST_F(StatementTest, DeeplyNestedStatementsAreAMemoryErrorNotACrash) {
  // Builds one statement nested a million levels deep, about 13 MB of text. Nesting costs stack
  // when a statement is read, even without any call in the script, so the guard has to cover this
  // path too.
  std::string text = "VAR INTEGER x;\nBEGIN\n";
  // Deeper than the largest stack the guard ever counts on.
  for (int n = 0; n < 1000000; ++n) text += "IF TRUE THEN ";
  text += "x := 1;\nEND;";
  // The innermost assignment is never reached; the error has to come while going down the nested
  // statements.
  EXPECT_EQ(Run(text), ERR_MEMORY);
}

TEST_F(StatementTest, ATraceLevelAboveOneTracesUserCalls) {
  UseModel();
  // The level is set before the run, and the traced lines go to the fixture's sink, where the test
  // can compare them.
  interpreter.SetTraceLevel(2);
  ASSERT_EQ(Run("VAR INTEGER x;\nFUNCTION f(INTEGER n, CHAR s[], REAL r) INTEGER;\nBEGIN\n"
                "  RETURN n;\nEND;\nPROCEDURE p(INTEGER VAR v);\nBEGIN\nEND;\n"
                "BEGIN\n  x := f(1, \"a\", 0.5);\n  p(x);\n  f(2, \"\", 1.0);\nEND;"),
            0);
  // The lines come in call order and show argument values: strings in quotes, REALs with six
  // decimals, and for the VAR parameter of p the value of x at that moment, which is 1. The call
  // of f as a statement, with its result unused, is traced like the one in the assignment. The
  // list also fixes the empty line at the end.
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"executing function  - f(1, \"a\", 0.500000);",
                                      "executing procedure - p(1);",
                                      "executing function  - f(2, \"\", 1.000000);", ""}));
}

// Groups the assignments to properties of objects, where the effect is seen in the log of a model
// and not in a script variable.
class PropertyAssignmentTest : public StatementTest {
 protected:
  // The object the script variables refer to; it is null until a test adds it to the model.
  void* node_ = nullptr;
};

TEST_F(PropertyAssignmentTest, InTmlThePropertyIsSetAndTheInstanceNotified) {
  UseModel();
  node_ = model.AddObject("node");
  void* owner = model.AddObject("owner");
  // Gives node an Owner property that holds the OID of owner, so that n.Owner.Name has to follow
  // one object to reach the other.
  CScriptValue link;
  link.SetOid(owner);
  model.Set(node_, "Owner", link);
  // The variables are declared in a first run, because a script has no literal for an object: the
  // test puts the pointers in from C++ before the statements run.
  ASSERT_EQ(Keep("VAR OID n, list[2];"), 0);
  Global("n")->SetOid(node_);
  // Only list[1] gets the node. list[0] stays without an object, which one of the error checks
  // below depends on.
  Global("list")->SetElement(*Global("n"), 1);
  ASSERT_EQ(Run("BEGIN\n  n.Weight := 3;\n  n.Owner.Name := \"Ann\";\n  list[1].Size := 2;\nEND;"),
            0);
  // Each assignment logs the store first and the change notice after it. The notice goes to the
  // object that holds the property: for n.Owner.Name that is owner, not the node the path started
  // from. list[1].Size ends at node, since the element refers to the same object as n.
  EXPECT_EQ(model.log, (std::vector<std::string>{"node.Weight := 3", "changed node",
                                                 "owner.Name := Ann", "changed owner",
                                                 "node.Size := 2", "changed node"}));
  // Three ways for the path to fail: an array used without an index, an element that holds no
  // object, and a property in the middle of the path that the node does not have. The first is
  // reported as an index error.
  EXPECT_EQ(Run("BEGIN\n  list.Size := 2;\nEND;"), ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(Run("BEGIN\n  list[0].Size := 2;\nEND;"), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(Run("BEGIN\n  n.Missing.Name := 2;\nEND;"), ERR_INVALID_PROPERTY_NAME);
}

TEST_F(PropertyAssignmentTest, PropertyAssignmentsAreNotCheckedWhereTheyDoNotRun) {
  UseModel();
  // n holds no object and the path A.B.C does not exist, yet the program succeeds. Other skipped
  // statements are checked for types, but what a property path leads to depends on the objects
  // present when it runs.
  ASSERT_EQ(Run("VAR OID n;\nBEGIN\n  IF FALSE THEN n.A.B.C := 1.5;\nEND;"), 0);
  // Reading the skipped branch must not touch the model either, neither storing a value nor
  // sending a notice.
  EXPECT_TRUE(model.log.empty());
}

TEST_F(PropertyAssignmentTest, InTdlTheMetaTypesPropertyIsSetThroughTheMetaModel) {
  // Giving the program a meta-model, without calling UseModel, is what sends the property
  // assignment to the meta-model here.
  program.SetMetaModel(&metaModel);
  ASSERT_EQ(Keep("VAR OID type;"), 0);
  // The integer is there just for its address, which serves as a non-null OID for the script
  // variable.
  int object = 0;
  Global("type")->SetOid(&object);
  ASSERT_EQ(Run("BEGIN\n  type.OnCreate := \"count(this);\";\nEND;"), 0);
  // The text is stored as it stands: the script code inside the string is not run by the
  // assignment.
  EXPECT_EQ(metaModel.log, std::vector<std::string>{"type property OnCreate := count(this);"});
  // With the OID set back to null the same kind of statement must fail before anything reaches the
  // meta-model.
  Global("type")->SetOid(nullptr);
  EXPECT_EQ(Run("BEGIN\n  type.OnCreate := 1;\nEND;"), ERR_ILLEGAL_META_TYPE);
}

TEST_F(PropertyAssignmentTest, InTdlWithoutAMetaModelTheAssignmentFailsVisibly) {
  // Neither a model nor a meta-model is set in this test, and type is declared but never given an
  // object.
  ASSERT_EQ(Keep("VAR OID type;"), 0);
  // The null OID would give ERR_ILLEGAL_META_TYPE if a meta-model were present, as in the test
  // above. Here its absence is what gets reported, as an exception whose text names the
  // meta-model, so the assignment is not silently dropped.
  EXPECT_EQ(Run("BEGIN\n  type.Name := 1;\nEND;"), ERR_EXCEPTION);
  EXPECT_NE(LastBox().find("meta-model"), std::string::npos);
}

}  // namespace
}  // namespace zarn::testing
