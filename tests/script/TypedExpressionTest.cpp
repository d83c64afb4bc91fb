// Expressions of INTEGER, REAL and BOOL operands that the interpreter decodes once and then
// computes without reading tokens must give what the full evaluation gives: each operator with
// each kind of right operand (variable, literal, element, a computed value), over values at the
// edges of the wrapping arithmetic, with quotients by 0 and indexes that fail between rounds.
// The full evaluation's result is that of the same expression made too long to be decoded.
// Calls of real, int and abs among the operands must give what their handlers give, called
// through forwarders that the interpreter does not know.
#include <string>
#include <string_view>
#include <vector>

#include "InterpreterFixture.h"
#include "script/GeneralBuiltins.h"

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

// The conversion handlers as registered, and forwarders to them: with the forwarders in their
// slots every call of real, int and abs goes through the argument list to the handler.
BuiltinHandler Registered(std::string_view name) {
  for (const BuiltinRegistration& entry : ConversionBuiltins()) {
    if (name == entry.name) return entry.handler;
  }
  return nullptr;
}
const BuiltinRegistration kForwarders[] = {
    {"real", [](CScriptInterpreter& i, CArgList& a, CScriptValue& r) { Registered("real")(i, a, r); }},
    {"int", [](CScriptInterpreter& i, CArgList& a, CScriptValue& r) { Registered("int")(i, a, r); }},
    {"abs", [](CScriptInterpreter& i, CArgList& a, CScriptValue& r) { Registered("abs")(i, a, r); }},
};

class TypedCallTest : public TypedExpressionTest {
 protected:
  // What `outcome` gives with the registered handlers and what it gives through forwarders.
  template <typename Outcome>
  void ExpectHandlersOutcome(Outcome outcome, const std::string& what) {
    ui.boxes.clear();
    const std::string typed = outcome();
    ASSERT_TRUE(interpreter.RegisterBuiltins(kForwarders));
    ui.boxes.clear();
    const std::string called = outcome();
    ASSERT_TRUE(interpreter.RegisterBuiltins(ConversionBuiltins()));
    EXPECT_EQ(typed, called) << what;
  }

  // The least step budget with which the text runs through (0: none up to a bound).
  std::uint64_t LeastStepBudget(const std::string& text) {
    std::uint64_t low = 1, high = 1000;
    interpreter.SetStepBudget(high);
    if (Run(text) != 0) low = high = 0;
    while (low < high) {
      const std::uint64_t middle = (low + high) / 2;
      interpreter.SetStepBudget(middle);
      if (Run(text) == 0) high = middle; else low = middle + 1;
    }
    interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
    return low;
  }
};

// Values where the conversions' rules show: INT_MIN, whose magnitude wraps; REALs past the
// INTEGER range, infinite and NaN, which int makes INT_MIN; halves, which it truncates.
const Values kConversionValues[] = {
    {"a := -2147483647 - 1; b := -1; c := 2147483647;", "x := -0.5; y := 2147483647.5;",
     "p := TRUE; t := FALSE;"},
    {"a := 5; b := 0; c := -7;", "x := -2147483648.9; y := 2147483648.0;",
     "p := FALSE; t := TRUE;"},
    {"a := 2147483647; b := 13; c := 0;",
     "x := 1000000.0 * 1000000.0; x := x * x * x * x * x * x * x * x * x * x * x * x * x * x "
     "* x * x * x * x * x * x * x * x * x * x * x * x * x * x * x * x; y := x - x;",
     "p := TRUE; t := TRUE;"},
    {"a := -6; b := 7; c := 1000;", "x := 2.5; y := -2.5;", "p := FALSE; t := FALSE;"}};

// Each conversion on each argument type it takes, nested, with elements in the arguments and
// in the expression, under conditions and into elements, in every round.
TEST_F(TypedCallTest, ConversionsInExpressionsGiveTheirHandlersResults) {
  ASSERT_EQ(Run(kTargets, true), 0);
  const TypedCase cases[] = {
      {"abs(a)", 'r'},          {"abs(b - a)", 'r'},        {"abs(a) + abs(c) * 2", 'r'},
      {"int(x)", 'r'},          {"int(y) - a", 'r'},        {"int(x * y)", 'r'},
      {"int(p) + int(t)", 'r'}, {"int(a) - b", 'r'},        {"int(-x)", 'r'},
      {"real(a)", 'q'},         {"real(p) + x", 'q'},       {"real(x) * y", 'q'},
      {"real(a) + real(c)", 'q'},
      {"int(real(a) / 1000.0) % 7", 'r'},
      {"r + abs(a % 13 - 6) + int(real(c) / 1000.0) % 7", 'r'},
      {"abs(m[1]) + m[2]", 'r'},   {"int(w[1] * x) - a", 'r'}, {"abs(int(x) - a)", 'r'},
      {"abs(g[1][i] - m[2] * 2)", 'r'}, {"real(m[1] + a) - w[2]", 'q'},
      {"real(a) < x", 'u'},     {"abs(a) > b AND p", 'u'},  {"int(x) = int(y)", 'u'},
      {"abs(a / b)", 'r'},      {"int(x / y) + a % b", 'r'}};
  for (const TypedCase& c : cases) {
    for (const Values& values : kConversionValues) {
      const std::string setup = std::string(values.integers) + " " + values.reals + " " +
                                values.truths;
      ExpectHandlersOutcome([&] { return Assigned(setup, c.target, c.expression, 3); },
                            c.expression + " with " + setup);
      if (c.target != 'q') {
        ExpectHandlersOutcome(
            [&] {
              return Outcome(setup, 'r',
                             "r := r + 1;\n    IF " + c.expression +
                                 " THEN r := r * 2;\n    ELSE r := r - 3;",
                             3);
            },
            "IF " + c.expression + " with " + setup);
      }
      if (c.target == 'r') {
        ExpectHandlersOutcome(
            [&] { return Outcome(setup, 'r', "m[i % 2] := " + c.expression + "; r := m[0];", 3); },
            "m[i % 2] := " + c.expression + " with " + setup);
      }
    }
  }
}

// A call resets `error_code` before the operands after it are read, and before a result is
// stored into it; a call of another builtin among the arguments, or a wrong argument's error,
// stands as the handlers leave it.
TEST_F(TypedCallTest, CallsLeaveErrorCodeAndErrorsAsTheirHandlers) {
  ASSERT_EQ(Run(kTargets, true), 0);
  const std::string setup = std::string(kConversionValues[3].integers) + " " +
                            kConversionValues[3].reals + " " + kConversionValues[3].truths;
  const char* statements[] = {
      "error_code := 4; r := abs(a - b) * 10 + error_code;",
      "error_code := 4; r := error_code + abs(a - b) * 10;",
      "error_code := 4; r := abs(a - b + error_code);",
      "error_code := 4; m[0] := 7; r := abs(a) + m[error_code - 3];",
      "error_code := 4; m[error_code - 3] := abs(a) + b; r := m[1] * 10 + error_code;",
      "error_code := 4; error_code := abs(a) + 1; r := error_code;",
      "error_code := 4; IF abs(a) > 5 THEN r := error_code; ELSE r := 9;",
      "error_code := 4; r := abs(a) + sizeof(\"abc\") + error_code;",
      "r := abs(x) + a;",
      "r := abs(p) + a;",
      "r := int(a, b) + a;",
      "r := abs() + a;",
      "r := r + int(x / 0.0);",
      "r := r + abs(a % b) + abs(a % (i - 1));"};
  for (const char* statement : statements) {
    ExpectHandlersOutcome([&] { return Outcome(setup, 'r', statement, 3) + " " + LastBox(); },
                          statement);
  }
}

// A variable whose type differs between runs at the same tokens is converted as its handler
// converts it in each run; and each expression pays the steps the calls pay.
TEST_F(TypedCallTest, ConversionsFollowEachRunsTypesAndPayTheHandlersSteps) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* types[] = {"INTEGER", "REAL   ", "BOOL   ", "CHAR   ", "INTEGER", "REAL   "};
  const char* expressions[] = {"r + int(v) * 10 + i", "r + abs(v) + i", "int(real(v) * 2.0) + r",
                               "r + abs(i - 2) + int(real(i) / 2.0) % 7"};
  for (const char* expression : expressions) {
    for (const char* type : types) {
      const std::string text = std::string("VAR INTEGER i; ") + type +
                               " v;\nBEGIN\n  r := 0;\n  v := " +
                               (type[0] == 'C' ? "'A'" : type[0] == 'B' ? "TRUE" : "3") +
                               ";\n  FOR i := 1 TO 3 DO r := " + expression + ";\nEND;";
      ExpectHandlersOutcome(
          [&] {
            const int error = Run(text);
            const std::string ran = std::to_string(error) + " " +
                                    std::to_string(Global("r")->GetInteger()) + " " + LastBox();
            return ran + " " + std::to_string(LeastStepBudget(text));
          },
          std::string(expression) + " with " + type);
    }
  }
}

}  // namespace
}  // namespace zarn::testing
