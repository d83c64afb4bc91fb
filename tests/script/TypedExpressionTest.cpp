// Expressions of INTEGER, REAL and BOOL operands that the interpreter decodes once and then
// computes without reading tokens must give what the full evaluation gives: each operator with
// each kind of right operand (variable, literal, element, a computed value), over values at the
// edges of the wrapping arithmetic, with quotients by 0 and indexes that fail between rounds.
// The full evaluation's result is that of the same expression made too long to be decoded.
#include <string>
#include <vector>

#include "InterpreterFixture.h"

namespace zarn::testing {
namespace {

// The targets, kept from run to run; the variables every case reads, and their values.
constexpr const char* kTargets = "VAR INTEGER r; REAL q; BOOL u;";
constexpr const char* kDeclarations =
    "VAR INTEGER i, a, b, c, m[3], g[2][3]; REAL x, y, w[3]; BOOL p, t;\n";
struct Values {
  const char* integers;  // a, b, c
  const char* reals;     // x, y
  const char* truths;    // p, t
};
const Values kValues[] = {
    {"a := -7; b := 2; c := -1;", "x := 1.5; y := -0.25;", "p := TRUE; t := FALSE;"},
    {"a := -2147483647 - 1; b := -1; c := 3;", "x := 3.0; y := 0.0;", "p := FALSE; t := FALSE;"},
    {"a := 5; b := 0; c := 0;", "x := -2.5; y := -2.5;", "p := TRUE; t := TRUE;"},
    {"a := 2147483647; b := 2; c := 1;", "x := 0.0; y := 1000000.0 * 1000000.0;", "p := FALSE; t := TRUE;"},
    // REALs whose low 32 bits are not 0, which a truth read from the wrong word would see.
    {"a := 3; b := -5; c := 7;", "x := 0.1; y := 0.3;", "p := TRUE; t := FALSE;"}};

// An expression and the variable of its result's type: r INTEGER, q REAL, u BOOL. Without
// parentheses: the full evaluation reads a parenthesis by the decoded forms again.
struct TypedCase {
  std::string expression;
  char target;
};

// The same value, but by an expression of more operands than any decoded form takes: the
// terms added bind looser than the expression's own operators, or leave its value as it is.
std::string Undecoded(const TypedCase& c) {
  const char* pad = c.target == 'r'   ? " + 0 * 0 * 0 * 0 * 0 * 0 * 0 * 0"
                    : c.target == 'q' ? " * 1.0 * 1.0 * 1.0 * 1.0 * 1.0 * 1.0 * 1.0 * 1.0"
                                      : " AND TRUE AND TRUE AND TRUE AND TRUE AND TRUE AND TRUE"
                                        " AND TRUE AND TRUE";
  return c.expression + pad;
}

std::vector<TypedCase> Cases() {
  struct Operator {
    const char* text;
    char target;
  };
  // Each right operand kind: a variable, a literal, elements of one and two indexes, a BOOL
  // variable, and a value computed before the operator applies.
  const Operator integerOps[] = {{"+", 'r'},  {"-", 'r'},  {"*", 'r'},  {"%", 'r'},  {"/", 'r'},
                                 {"<", 'u'},  {">", 'u'},  {"<=", 'u'}, {">=", 'u'}, {"=", 'u'},
                                 {"<>", 'u'}, {"AND", 'u'}, {"OR", 'u'}};
  const char* integerLefts[] = {"a", "m[2]", "-a", "7"};
  const char* integerRights[] = {"b", "3", "-1", "m[1]", "g[1][i]", "-b", "t"};
  const Operator realOps[] = {{"+", 'q'}, {"-", 'q'},  {"*", 'q'},  {"/", 'q'}, {"<", 'u'},
                              {">", 'u'}, {"<=", 'u'}, {">=", 'u'}, {"=", 'u'}, {"<>", 'u'}};
  const char* realLefts[] = {"x", "w[2]", "-x", "2.5"};
  const char* realRights[] = {"y", "0.5", "0.0", "w[1]", "-y"};
  const char* truthOps[] = {"=", "<>", "AND", "OR"};
  const char* truthLefts[] = {"p", "NOT p", "TRUE"};
  const char* truthRights[] = {"t", "TRUE", "FALSE", "NOT t", "a"};
  std::vector<TypedCase> cases;
  const auto add = [&cases](const char* left, const char* op, const char* right, char target) {
    cases.push_back({std::string(left) + " " + op + " " + right, target});
  };
  for (const Operator& op : integerOps) {
    for (const char* left : integerLefts) {
      for (const char* right : integerRights) add(left, op.text, right, op.target);
    }
  }
  for (const Operator& op : realOps) {
    for (const char* left : realLefts) {
      for (const char* right : realRights) add(left, op.text, right, op.target);
    }
  }
  for (const char* op : truthOps) {
    for (const char* left : truthLefts) {
      for (const char* right : truthRights) add(left, op, right, 'u');
    }
  }
  // Longer chains, where a value waits under the top while another of either kind is computed
  // above it.
  const TypedCase chains[] = {
      {"a - b * c", 'r'},
      {"-a * -b - c", 'r'},
      {"a + b * c - m[1] % 3", 'r'},
      {"a * b / c + g[1][2] * m[2]", 'r'},
      {"a - b - c * -m[2] + 5", 'r'},
      {"x + y * w[1] - w[2] / 0.5", 'q'},
      {"x * y - w[1] * x + -y", 'q'},
      {"a < b AND x < y OR p", 'u'},
      {"x < y = a > b", 'u'},
      {"p OR a + b * c > m[1] AND x * y <= w[2]", 'u'},
      {"a < b = x + y > w[1]", 'u'},
      {"NOT a AND NOT t", 'u'},
      {"NOT x < y OR a * b < c", 'u'},
  };
  cases.insert(cases.end(), std::begin(chains), std::end(chains));
  return cases;
}

class TypedExpressionTest : public InterpreterFixture {
 protected:
  std::string Assigned(const std::string& values, char target, const std::string& expression,
                       int rounds) {
    return Outcome(values, target, std::string(1, target) + " := " + expression + ";", rounds);
  }

  // The error and the target's value as text after rounds of the statements, the round in i.
  std::string Outcome(const std::string& values, char target, const std::string& statements,
                      int rounds) {
    std::string text = std::string(kDeclarations) + "BEGIN\n  " + values +
                       "\n  m[1] := b; m[2] := a; g[1][0] := c; g[1][1] := a; g[1][2] := b;\n"
                       "  w[1] := y; w[2] := x;\n  r := 11; q := 0.125; u := TRUE;\n"
                       "  FOR i := 0 TO " + std::to_string(rounds - 1) + " DO\n  BEGIN\n    " +
                       statements + "\n  END;\nEND;";
    const int error = Run(text);
    const char name[] = {target, '\0'};
    const CScriptValue& value = *Global(name);
    std::string shown = std::to_string(error) + " " + std::to_string(value.Type()) + " ";
    if (target == 'r') shown += std::to_string(value.GetInteger());
    else if (target == 'q') shown += std::to_string(value.GetReal());
    else shown += value.GetBool() ? "TRUE" : "FALSE";
    return shown;
  }
};

// Every operator with every kind of right operand, in every round, as the full evaluation.
TEST_F(TypedExpressionTest, EachOperatorAndOperandKindGivesTheFullEvaluationsResult) {
  ASSERT_EQ(Run(kTargets, true), 0);
  for (const TypedCase& c : Cases()) {
    for (const Values& values : kValues) {
      const std::string setup = std::string(values.integers) + " " + values.reals + " " +
                                values.truths;
      EXPECT_EQ(Assigned(setup, c.target, c.expression, 3),
                Assigned(setup, c.target, Undecoded(c), 3))
          << c.expression << " with " << setup;
    }
  }
}

// An index that goes past the end in a later round fails the decoded form after others have
// been read: the target keeps the previous round's value and the full evaluation reports it.
// Indexes of every shape are read as the full evaluation reads them.
TEST_F(TypedExpressionTest, AGuardFailingInALaterRoundLeavesThePreviousValue) {
  ASSERT_EQ(Run(kTargets, true), 0);
  const TypedCase cases[] = {{"r + a * b + g[1][i]", 'r'}, {"r + m[i] * 2", 'r'},
                             {"q + x * w[i]", 'q'},        {"r < a OR m[i] > b", 'u'},
                             {"r - a - m[i + 1] % b", 'r'}, {"q * y - w[i] / x", 'q'},
                             // Each shape of index: a term, a term and a literal either way
                             // round under + or -, and two variables or a product.
                             {"r + m[i - 1] * 2", 'r'},    {"r + m[3 - i] * 2", 'r'},
                             {"r + m[1 + i] * 2", 'r'},    {"r + m[i * 1] * 2", 'r'},
                             {"r + g[i - 2][2 - i] * 2", 'r'}, {"r + m[b + c] * 2", 'r'},
                             {"r + g[1 + 0][i * b] * 2", 'r'}, {"q + w[2 - 1] * x", 'q'}};
  const Values& values = kValues[0];
  const std::string setup = std::string(values.integers) + " " + values.reals + " " +
                            values.truths;
  for (const TypedCase& c : cases) {
    EXPECT_EQ(Assigned(setup, c.target, c.expression, 4),
              Assigned(setup, c.target, Undecoded(c), 4))
        << c.expression;
  }
}

// A decoded condition is true as the full evaluation's value is: a REAL never, an INTEGER when
// it is not 0.
TEST_F(TypedExpressionTest, ADecodedConditionHoldsAsTheFullEvaluationsValue) {
  ASSERT_EQ(Run(kTargets, true), 0);
  const TypedCase conditions[] = {{"x * y", 'q'},    {"-x", 'q'},       {"a * b + c", 'r'},
                                  {"a - a + c", 'r'}, {"m[1] - b", 'r'}, {"NOT x < y", 'u'},
                                  {"-a < b AND t", 'u'}};
  for (const TypedCase& c : conditions) {
    for (const Values& values : kValues) {
      const std::string setup = std::string(values.integers) + " " + values.reals + " " +
                                values.truths;
      const auto outcome = [&](const std::string& condition) {
        return Outcome(setup, 'r',
                       "r := r + 1;\n    IF " + condition + " THEN r := r * 2;\n    ELSE r := r - 3;", 3);
      };
      EXPECT_EQ(outcome(c.expression), outcome(Undecoded(c))) << c.expression << " with " << setup;
    }
  }
}

}  // namespace
}  // namespace zarn::testing
