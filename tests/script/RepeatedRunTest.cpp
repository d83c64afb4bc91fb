// What the interpreter keeps from one evaluation to the next (call frames per call level,
// decoded simple expressions, texts appended where they stand) must follow the tokens and
// scopes of each run: kept, dropped and event runs that reuse token positions, routines
// redefined between runs, names shadowed by locals, VAR parameters bound to other variables,
// recursion, and nested runs started from inside a call.
#include <string>
#include <vector>

#include "InterpreterFixture.h"

namespace zarn::testing {
namespace {

// "spawn": runs its text as an event text of the running program.
void RunEvent(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  std::size_t at = 0;
  std::string text = interpreter.GetArgString(arguments, at);
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_INTEGER, 0, 0);
    return;
  }
  result.SetInteger(interpreter.RunEventScript(text.c_str(), *interpreter.GetCurrentProgram(),
                                               "inner event"));
}

const BuiltinRegistration kHandlers[] = {{"spawn", RunEvent}};

// A statement put into one routine's text, run with k of the given type: its error, and r's
// value or the line that the error box names.
struct StatementCase {
  const char* type;  // of k
  const char* statement;
  int error;
  const char* outcome;
};

class RepeatedRunTest : public InterpreterFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(interpreter.RegisterBuiltins(kHandlers)); }
  std::int32_t IntegerOf(const char* name) { return Global(name)->GetInteger(); }

  // Each case's text as `text` makes it, run in turn after r is declared by a kept run.
  template <std::size_t N, typename Text>
  void ExpectOutcomes(const StatementCase (&cases)[N], Text text) {
    ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
    for (const StatementCase& c : cases) {
      EXPECT_EQ(Run(text(c)), c.error) << c.type << " " << c.statement << ": " << LastBox();
      if (c.error == 0) {
        EXPECT_EQ(std::to_string(IntegerOf("r")), c.outcome) << c.statement;
      } else {
        EXPECT_NE(LastBox().find(c.outcome), std::string::npos) << c.statement << ": " << LastBox();
      }
    }
  }

  // The text's run as its error and line, or r where it runs through.
  std::string Outcome(const std::string& text) {
    const int error = Run(text);
    if (error == 0) return "0 r=" + std::to_string(IntegerOf("r"));
    const std::string box = LastBox();
    const std::size_t at = box.find("line ");
    if (at == std::string::npos) return std::to_string(error) + " " + box;
    return std::to_string(error) + " " +
           box.substr(at, box.find_first_not_of("0123456789", at + 5) - at);
  }

  // For each type of k, text's outcome with condition as given against its outcome with the
  // condition as wrap makes it, which reads it the general way; all of the first run first.
  template <std::size_t N, typename Text, typename Wrap>
  void ExpectSameOutcomes(const char* const (&types)[N], Text text, const char* condition,
                          Wrap wrap) {
    std::string given[N], general[N];
    for (std::size_t type = 0; type < N; ++type) {
      given[type] = Outcome(text(types[type], condition));
    }
    for (std::size_t type = 0; type < N; ++type) {
      general[type] = Outcome(text(types[type], wrap(condition)));
    }
    for (std::size_t type = 0; type < N; ++type) {
      EXPECT_EQ(given[type], general[type]) << types[type] << " k: " << condition;
    }
  }

  // The least step budget with which the text runs through; one step less runs out of memory.
  std::uint64_t LeastStepBudget(const std::string& text) {
    std::uint64_t low = 1, high = 100000;
    while (low < high) {
      const std::uint64_t middle = (low + high) / 2;
      interpreter.SetStepBudget(middle);
      if (Run(text) == 0) high = middle; else low = middle + 1;
    }
    interpreter.SetStepBudget(low - 1);
    EXPECT_EQ(Run(text), ERR_MEMORY) << text;
    interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
    return low;
  }
};

TEST_F(RepeatedRunTest, ARoutineRedefinedAtTheSameTokensBetweenDroppedRunsTakesItsNewLayout) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  // Both texts have the same length, so the second is tokenized where the first was.
  ASSERT_EQ(Run("PROCEDURE p(INTEGER a, INTEGER b);\nBEGIN\n  r := a - b;\nEND;\n"
                "BEGIN\n  p(10, 3);\n  p(10, 3);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("r"), 7);
  ASSERT_EQ(Run("PROCEDURE p(INTEGER b, INTEGER a);\nBEGIN\n  r := a - b;\nEND;\n"
                "BEGIN\n  p(10, 3);\n  p(10, 3);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("r"), -7);
  // A parameter of another type at the same place is checked against the new declaration.
  EXPECT_EQ(Run("PROCEDURE p(REAL    b, INTEGER a);\nBEGIN\n  r := a;\nEND;\n"
                "BEGIN\n  p(10, 3);\n  p(10, 3);\nEND;"),
            ERR_TYPE_MISMATCH);
}

TEST_F(RepeatedRunTest, EventTextsAtTheSameTokensEvaluateTheirOwnExpressions) {
  ASSERT_EQ(Run("VAR INTEGER a, b, r;\nBEGIN\n  a := 10;\n  b := 4;\nEND;", true), 0);
  const char* texts[][2] = {{"r := a + b;", "14"}, {"r := b - a;", "-6"}, {"r := a * 3;", "30"},
                            {"r := b;", "4"},      {"r := a + b;", "14"}};
  for (const auto& text : texts) {
    ASSERT_EQ(Event(text[0]), 0) << text[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), text[1]) << text[0];
  }
  // A name that a dropped run declared is gone for the same expression afterwards.
  ASSERT_EQ(Run("VAR INTEGER c;\nBEGIN\n  c := 1;\n  r := a + c;\nEND;"), 0);
  EXPECT_EQ(IntegerOf("r"), 11);
  EXPECT_EQ(Event("r := a + c;"), ERR_UNDECLARED_NAME);
}

TEST_F(RepeatedRunTest, KeptProceduresServeEventTextsAroundADroppedRunWithItsOwnCalls) {
  ASSERT_EQ(Run("VAR INTEGER total;\nPROCEDURE add(INTEGER n);\nBEGIN\n  total := total + n;\n"
                "END;",
                true),
            0);
  ASSERT_EQ(Event("add(2);\nadd(3);"), 0);
  EXPECT_EQ(IntegerOf("total"), 5);
  // The dropped run's routine takes the same call level as the kept one, in turn.
  ASSERT_EQ(Run("VAR INTEGER extra;\nPROCEDURE tenfold(INTEGER n);\nVAR INTEGER total;\n"
                "BEGIN\n  total := n * 10;\n  add(total);\nEND;\n"
                "BEGIN\n  tenfold(1);\n  add(1);\n  tenfold(2);\nEND;"),
            0);
  EXPECT_EQ(IntegerOf("total"), 36);
  ASSERT_EQ(Event("add(4);"), 0);
  EXPECT_EQ(IntegerOf("total"), 40);
  EXPECT_EQ(Event("tenfold(1);"), ERR_UNDECLARED_NAME);
}

TEST_F(RepeatedRunTest, LocalsShadowGlobalsOnlyInsideTheirCalls) {
  ASSERT_EQ(Run("VAR INTEGER x, y, z;\n"
                "PROCEDURE byParameter(INTEGER x);\nBEGIN\n  y := x + 1;\nEND;\n"
                "PROCEDURE byLocal();\nVAR INTEGER x;\nBEGIN\n  x := 5;\n  z := x + 1;\nEND;\n"
                "BEGIN\n  x := 100;\n  byParameter(1);\n  byLocal();\n  byParameter(2);\n"
                "  byLocal();\n  x := x + 1;\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("x"), 101);
  EXPECT_EQ(IntegerOf("y"), 3);
  EXPECT_EQ(IntegerOf("z"), 6);
}

TEST_F(RepeatedRunTest, LocalsStartFreshOnEveryCall) {
  ASSERT_EQ(Run("VAR INTEGER seen; CHAR text[];\n"
                "PROCEDURE p();\nVAR INTEGER count; CHAR piece[]; INTEGER row[3];\n"
                "BEGIN\n  seen := seen * 1000 + count * 100 + sizeof(piece) * 10 + row[1];\n"
                "  count := count + 1;\n  piece := piece + \"ab\";\n  row[1] := 7;\n"
                "  text := piece;\nEND;\n"
                "BEGIN\n  p();\n  p();\n  p();\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("seen"), 10010010);
  EXPECT_EQ(Global("text")->ToString(), "ab");
}

TEST_F(RepeatedRunTest, AVarParameterFollowsTheVariableOfEachCall) {
  ASSERT_EQ(Run("VAR INTEGER a, b;\nPROCEDURE bump(INTEGER VAR v);\nBEGIN\n  v := v + 1;\nEND;\n"
                "BEGIN\n  bump(a);\n  bump(b);\n  bump(a);\n  bump(a);\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("a"), 3);
  EXPECT_EQ(IntegerOf("b"), 1);
}

TEST_F(RepeatedRunTest, AVarParameterLetsItsVariableGoWhenTheCallEnds) {
  // The REAL parameter sends each call through the full binding, which resets the parameters
  // first: a parameter still bound to the last call's variable would reset that variable.
  ASSERT_EQ(Run("VAR INTEGER a, b;\nPROCEDURE bump(INTEGER VAR v, REAL by);\nBEGIN\n"
                "  v := v + 1;\nEND;\n"
                "BEGIN\n  a := 5;\n  b := 7;\n  bump(a, 1.0);\n  bump(b, 1.0);\n  bump(b, 1.0);\n"
                "END;",
                true),
            0);
  EXPECT_EQ(IntegerOf("a"), 6);
  EXPECT_EQ(IntegerOf("b"), 9);
}

TEST_F(RepeatedRunTest, EveryLevelOfARecursionHasItsOwnLocals) {
  ASSERT_EQ(Run("VAR INTEGER r;\nFUNCTION sum(INTEGER n) INTEGER;\nVAR INTEGER here;\nBEGIN\n"
                "  here := n;\n  IF n = 0 THEN RETURN 0;\n  RETURN sum(n - 1) + here;\nEND;\n"
                "BEGIN\n  r := sum(10);\n  r := r * 1000 + sum(4);\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("r"), 55010);
}

TEST_F(RepeatedRunTest, ANestedRunInsideACallLeavesTheCallsLocalsAsTheyWere) {
  UseModel();
  ASSERT_EQ(Run("VAR INTEGER got, seen, ok;\n"
                "PROCEDURE inner(INTEGER m);\nVAR INTEGER keep;\nBEGIN\n  keep := m;\n"
                "  got := got + keep;\nEND;\n"
                "PROCEDURE outer(INTEGER n);\nVAR INTEGER keep;\nBEGIN\n  keep := n;\n"
                "  ok := spawn(\"inner(7); inner(8);\");\n  seen := keep;\nEND;",
                true),
            0);
  ASSERT_EQ(Event("outer(3);\nouter(4);"), 0) << LastBox();
  EXPECT_EQ(IntegerOf("seen"), 4);
  EXPECT_EQ(IntegerOf("got"), 30);
  EXPECT_EQ(IntegerOf("ok"), 0);
}

// A branch never taken is checked clean once and then passed over while the tokens and
// declarations stay; each run at the same tokens checks it against its own declarations.
TEST_F(RepeatedRunTest, ABranchNeverTakenIsCheckedAgainstEachRunsDeclarations) {
  const char* body = "BEGIN\n  FOR i := 1 TO 3 DO\n    IF i < 0 THEN r := 1;\n    ELSE s := 2;\n"
                     "END;";
  const char* runs[][2] = {{"INTEGER", "0"}, {"CHAR   ", "13"}, {"INTEGER", "0"}, {"REAL   ", "13"}};
  for (const auto& run : runs) {
    std::string text = std::string("VAR INTEGER i, s; ") + run[0] + " r;\n" + body;
    EXPECT_EQ(std::to_string(Run(text)), run[1]) << run[0];
  }
  // The same in a routine redefined between runs: what its RETURN gives is checked anew.
  const char* returns[][2] = {{"INTEGER", "0"}, {"CHAR   ", "13"}, {"INTEGER", "0"}};
  for (const auto& returned : returns) {
    std::string text = std::string("VAR INTEGER i; ") + returned[0] + " r;\nFUNCTION f(INTEGER n) " +
                       returned[0] + ";\nBEGIN\n  IF n < 0 THEN RETURN 1;\n  RETURN r;\nEND;\n"
                       "BEGIN\n  FOR i := 1 TO 3 DO r := f(i);\nEND;";
    EXPECT_EQ(std::to_string(Run(text)), returned[1]) << returned[0];
  }
}

// A branch passed over pays the steps of its check: the least step budget that lets the loop
// end is that of the same loop whose branch is checked every time (the arrays' shapes are never
// remembered), and one step less stops it.
TEST_F(RepeatedRunTest, ABranchPassedOverPaysTheStepsOfItsCheck) {
  auto loop = [](const char* skipped) {
    return std::string("VAR INTEGER i, r, s, a[2], b[2];\nBEGIN\n  FOR i := 1 TO 50 DO\n  BEGIN\n") +
           "    IF i < 0 THEN BEGIN " + skipped + " s := 2; IF r > 1 THEN s := 3; END;\n" +
           "    ELSE s := s + 1;\n  END;\nEND;";
  };
  EXPECT_EQ(LeastStepBudget(loop("r := s;")), LeastStepBudget(loop("a := b;")));
}

// An expression of many operands decoded in one run reads the variables, and takes the
// operators, of each run at the same tokens.
TEST_F(RepeatedRunTest, ALongExpressionAtTheSameTokensFollowsEachRunsDeclarations) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* runs[][3] = {{"INTEGER", "a - b * c + 1", "0 6"}, {"INTEGER", "a + b * c - 1", "0 4"},
                           {"REAL   ", "a - b * c + 1", "13 0"}, {"BOOL   ", "a - b * c + 1", "13 0"},
                           {"INTEGER", "a * b - c * 2", "0 15"}, {"CHAR   ", "a * b - c * 2", "13 0"}};
  for (const auto& run : runs) {
    std::string text = std::string("VAR INTEGER i, a, b; ") + run[0] + " c;\nBEGIN\n  r := 0;\n"
                       "  a := 5;\n  b := 3;\n  FOR i := 1 TO 3 DO r := " + run[1] + ";\nEND;";
    int result = Run(text);
    EXPECT_EQ(std::to_string(result) + " " + std::to_string(IntegerOf("r")), run[2]) << run[1];
  }
}

// Element reads and stores decoded in one run take the array of each run at the same tokens:
// its element type, its dimensions and its length.
TEST_F(RepeatedRunTest, AnElementAtTheSameTokensFollowsEachRunsDeclarations) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* runs[][2] = {{"INTEGER m[2][3]", "0 12"}, {"REAL    m[2][3]", "13 0"},
                           {"INTEGER m[2][3]", "0 12"}, {"INTEGER m[2][2]", "8 0"},
                           {"INTEGER m[9]   ", "73 0"}, {"INTEGER m[][3] ", "0 12"}};
  for (const auto& run : runs) {
    std::string text = std::string("VAR INTEGER i; ") + run[0] + ";\nBEGIN\n  r := 0;\n"
                       "  FOR i := 0 TO 2 DO m[1][i] := m[0][i] + i * 2;\n"
                       "  FOR i := 0 TO 2 DO IF m[1][i] > 0 AND m[1][i] < 9 THEN r := r + m[1][i] * 2;\n"
                       "END;";
    int result = Run(text);
    EXPECT_EQ(std::to_string(result) + " " + std::to_string(IntegerOf("r")), run[1]) << run[0];
  }
}

// The same for elements read in conditions and stored in blocks and IF bodies, the array
// declared anew between runs at the same tokens: of REAL elements, shorter, open (the stores
// past its end grow it) and of two dimensions.
TEST_F(RepeatedRunTest, ElementsInABlockAtTheSameTokensFollowEachRunsDeclarations) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* const declarations[] = {"INTEGER v[4]   ", "REAL    v[4]   ", "INTEGER v[4]   ",
                                      "INTEGER v[2]   ", "INTEGER v[]    ", "INTEGER v[4][4]",
                                      "INTEGER v[4]   "};
  std::string outcomes;
  for (const char* declaration : declarations) {
    const std::string text =
        std::string("VAR INTEGER i, t; ") + declaration +
        ";\nBEGIN\n  r := 0;\n  FOR i := 0 TO 2 DO\n  BEGIN\n    v[i + 1] := i * 3 + 1;\n"
        "    IF v[i] < v[i + 1] THEN\n    BEGIN\n      t := v[i];\n      v[i] := v[i + 1];\n"
        "      v[i + 1] := t;\n    END;\n  END;\n  r := v[0] * 100 + v[1] * 10 + v[2];\nEND;";
    outcomes += Outcome(text) + "; ";
  }
  EXPECT_EQ(outcomes,
            "0 r=147; 13 line 6; 0 r=147; 8 line 6; 0 r=147; 13 line 6; 0 r=147; ");
}

// Remainders of INTEGERs and sums, differences and products of REALs, decoded after the first
// round, give in every round what the general operators give.
TEST_F(RepeatedRunTest, DecodedRemaindersAndRealArithmeticGiveTheGeneralOperatorsResults) {
  const char* cases[][2] = {
      {"r := r + a % b;", "-3"},            {"r := a % b;", "-1"},
      {"r := r + a % c;", "0"},             {"r := a % c;", "0"},
      {"r := r + m % c;", "0"},             {"r := m % c;", "0"},
      {"r := r + b % a;", "6"},             {"r := a % 3 + b % a * 2;", "3"},
      {"x := x * y + 0.25; r := int(x * 1000.0);", "1187"},
      {"x := x - y * 0.5 - y; r := int(x * -1000.0);", "6750"},
      {"x := y * y; r := int(x * 1000.0);", "2250"}};
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  for (const auto& c : cases) {
    std::string text = std::string("VAR INTEGER i, a, b, c, m; REAL x, y;\nBEGIN\n  r := 0;\n"
                                   "  a := -7;\n  b := 2;\n  c := -1;\n  m := -2147483647 - 1;\n"
                                   "  y := 1.5;\n  FOR i := 1 TO 3 DO\n  BEGIN\n    ") +
                       c[0] + "\n  END;\nEND;";
    ASSERT_EQ(Run(text), 0) << c[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), c[1]) << c[0];
  }
}

TEST_F(RepeatedRunTest, AFunctionRedefinedAtTheSameTokensReturnsByItsNewBody) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const char* bodies[][2] = {{"RETURN a - b;", "7"}, {"RETURN b - a;", "-7"},
                             {"RETURN a * b;", "30"}, {"RETURN a + 0;", "10"}};
  for (const auto& body : bodies) {
    std::string text = std::string("FUNCTION f(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  ") +
                       body[0] + "\nEND;\nBEGIN\n  r := f(10, 3);\n  r := f(10, 3);\n"
                       "  r := f(10, 3) + f(10, 3) - r;\nEND;";
    ASSERT_EQ(Run(text), 0) << body[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), body[1]) << body[0];
  }
}

// A RETURN whose value calls a routine that each dropped run at the same tokens declares
// anew: each run's value is its own callee's, or its error at its line.
TEST_F(RepeatedRunTest, AReturnWithCallsAtTheSameTokensCallsEachRunsRoutine) {
  const StatementCase cases[] = {
      {"INTEGER", "RETURN n * 3;", 0, "2406"},
      {"INTEGER", "RETURN n - 1;", 0, "499"},
      {"REAL   ", "RETURN n * 3.0;", ERR_TYPE_MISMATCH, "line 7"},
      {"INTEGER", "RETURN 6 / (n - 2);", ERR_DIVIDE_BY_ZERO, "line 3"},
      {"INTEGER", "RETURN n * n;", 0, "2202"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("FUNCTION f(") + c.type + " n) " + c.type + ";\nBEGIN\n  " +
           c.statement + "\nEND;\nFUNCTION g(INTEGER n) INTEGER;\nBEGIN\n"
           "  RETURN f(n) + f(n + 1) * 2;\nEND;\n"
           "BEGIN\n  r := g(2) * 100 + g(0);\n  r := g(2) * 100 + g(0);\nEND;";
  });
}

// Two routines calling each other from several sites, each level of the recursion called from
// sites of either routine, in the scope of whichever routine the level above runs: every call
// binds its own site's arguments.
TEST_F(RepeatedRunTest, EveryLevelBindsTheArgumentsOfTheSiteThatCallsIt) {
  ASSERT_EQ(Run("VAR INTEGER r, s;\n"
                "FUNCTION f(INTEGER n, INTEGER k) INTEGER;\nBEGIN\n  IF n < 1 THEN RETURN k;\n"
                "  RETURN g(n - 1, k + 1) * 2 + g(n - 2, k * 2) - f(n - 3, k);\nEND;\n"
                "FUNCTION g(INTEGER n, INTEGER k) INTEGER;\nBEGIN\n  IF n < 1 THEN RETURN k - 1;\n"
                "  RETURN f(n - 1, k) + f(n - 2, k + 3) * 3;\nEND;\n"
                "BEGIN\n  r := f(9, 1);\n  s := g(8, 2) - f(7, 3);\n  r := r + f(9, 1);\nEND;",
                true),
            0);
  struct Mirror {
    std::int64_t F(int n, std::int64_t k) const {
      return n < 1 ? k : G(n - 1, k + 1) * 2 + G(n - 2, k * 2) - F(n - 3, k);
    }
    std::int64_t G(int n, std::int64_t k) const {
      return n < 1 ? k - 1 : F(n - 1, k) + F(n - 2, k + 3) * 3;
    }
  } mirror;
  EXPECT_EQ(IntegerOf("r"), 2 * mirror.F(9, 1));
  EXPECT_EQ(IntegerOf("s"), mirror.G(8, 2) - mirror.F(7, 3));
}

// The level above a call declared anew in between (another routine ran there) while the
// callee's level kept its layout: the arguments are read from the new locals.
TEST_F(RepeatedRunTest, ArgumentsFollowTheLocalsOfACallerDeclaredAnew) {
  ASSERT_EQ(Run("VAR INTEGER r, s;\n"
                "FUNCTION g(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  RETURN a * 10 + b;\nEND;\n"
                "FUNCTION f(INTEGER n) INTEGER;\nVAR INTEGER m;\nBEGIN\n  m := n + 1;\n"
                "  RETURN g(n, m);\nEND;\n"
                "FUNCTION h(INTEGER x, INTEGER y) INTEGER;\nVAR INTEGER z;\nBEGIN\n"
                "  z := x - y;\n  RETURN z;\nEND;\n"
                "BEGIN\n  r := f(3);\n  r := r * 100 + h(9, 4);\n  r := r * 100 + f(5);\n"
                "  r := r * 100 + h(7, 1);\n  s := f(2) + h(3, 1) * 100;\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("r"), 34055606);
  EXPECT_EQ(IntegerOf("s"), 223);
}

TEST_F(RepeatedRunTest, CallsInEventTextsAtTheSameTokensTakeTheirOwnArgumentsAndCallees) {
  ASSERT_EQ(Run("VAR INTEGER a, b, r;\nFUNCTION f(INTEGER x, INTEGER y) INTEGER;\nBEGIN\n"
                "  RETURN x - y;\nEND;\nFUNCTION g(INTEGER x, INTEGER y) INTEGER;\nBEGIN\n"
                "  RETURN x * y;\nEND;\nBEGIN\n  a := 10;\n  b := 4;\nEND;",
                true),
            0);
  const char* texts[][2] = {{"r := f(a, b);", "6"}, {"r := f(b, a);", "-6"},
                            {"r := g(a, b);", "40"}, {"r := f(a, 1);", "9"},
                            {"r := f(a, 3);", "7"}, {"r := f(2, a);", "-8"},
                            {"r := f(a, b);", "6"}};
  for (const auto& text : texts) {
    ASSERT_EQ(Event(text[0]), 0) << text[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), text[1]) << text[0];
  }
  // A dropped run's global of the same name is gone for the same call afterwards.
  ASSERT_EQ(Run("VAR INTEGER c;\nBEGIN\n  c := 1;\n  r := f(a, c);\nEND;"), 0);
  EXPECT_EQ(IntegerOf("r"), 9);
  EXPECT_EQ(Event("r := f(a, c);"), ERR_UNDECLARED_NAME);
}

TEST_F(RepeatedRunTest, ArgumentsAreReadInTheCallersScopeAndBodiesInTheirOwn) {
  ASSERT_EQ(Run("VAR INTEGER x, r, s;\n"
                "FUNCTION plusX(INTEGER n) INTEGER;\nBEGIN\n  RETURN n + x;\nEND;\n"
                "PROCEDURE shadow();\nVAR INTEGER x;\nBEGIN\n  x := 5;\n  r := plusX(x);\n"
                "END;\n"
                "FUNCTION twice(INTEGER x) INTEGER;\nBEGIN\n  RETURN plusX(x) + x;\nEND;\n"
                "BEGIN\n  x := 100;\n  shadow();\n  s := twice(1);\n  shadow();\nEND;",
                true),
            0);
  EXPECT_EQ(IntegerOf("r"), 105);
  EXPECT_EQ(IntegerOf("s"), 102);
}

TEST_F(RepeatedRunTest, AForBodyAtTheSameTokensRunsAsItsOwnRunDeclaresIt) {
  ASSERT_EQ(Run("VAR INTEGER a, r;\nBEGIN\n  a := 2;\nEND;", true), 0);
  // Dropped runs of one length: each body is tokenized where the one before it was, and the
  // second loop's i is a REAL of its own.
  const char* dropped[][2] = {{"VAR INTEGER i;\nBEGIN\n  FOR i := 1   TO 4   DO r := r + i;\nEND;", "10"},
                              {"VAR REAL    i;\nBEGIN\n  FOR i := 1.0 TO 4.0 DO r := r + a;\nEND;", "18"},
                              {"VAR INTEGER i;\nBEGIN\n  FOR i := 1   TO 4   DO r := r * a;\nEND;", "288"}};
  for (const auto& text : dropped) {
    ASSERT_EQ(Run(text[0]), 0) << text[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), text[1]) << text[0];
  }
  ASSERT_EQ(Run("VAR INTEGER i;", true), 0);
  const char* events[][2] = {{"FOR i := 1 TO 3 DO r := r - a;", "282"},
                             {"FOR i := 1 TO 3 DO r := i + a;", "5"},
                             {"FOR i := 1 TO 3 DO a := a * i;", "5"},
                             {"FOR i := 1 TO 3 DO abs(a);", "5"}};
  for (const auto& text : events) {
    ASSERT_EQ(Event(text[0]), 0) << text[0];
    EXPECT_EQ(std::to_string(IntegerOf("r")), text[1]) << text[0];
  }
  EXPECT_EQ(IntegerOf("a"), 12);
}

// Dropped runs of one routine whose loop body changes between runs at the same tokens: each
// run's statements take their own kinds, variables and callees, and an error inside the loop
// body, or after a RETURN inside a block inside it, is the one the statement gives, at its line.
TEST_F(RepeatedRunTest, ALoopBodyAtTheSameTokensRunsAsEachRunDeclaresIt) {
  const StatementCase cases[] = {
      {"INTEGER", "IF n % 2 = 0 THEN r := r + n;", 0, "12"},
      {"INTEGER", "IF n % 2 = 1 THEN r := r + n;", 0, "8"},
      {"INTEGER", "r := r + n * 10 + 0 + 0 + 1;", 0, "208"},
      {"INTEGER", "q(r);", 0, "800"},
      {"INTEGER", "IF n = 2 THEN BEGIN r := r + 1; RETURN; END;", 0, "2"},
      {"INTEGER", "WHILE n > 2 DO BEGIN n := n - 1; r := r + n; END;", 0, "10"},
      {"INTEGER", "k := n;", 0, "0"},
      {"REAL   ", "k := n;", ERR_TYPE_MISMATCH, "line 10"},
      {"INTEGER", "r := r + 12 % (n - 2);", ERR_MODULUS_BY_ZERO, "line 10"},
      {"INTEGER", "IF 10 % (n - 3) = 0 THEN r := 1;", ERR_MODULUS_BY_ZERO, "line 10"},
      {"INTEGER", "IF n = 3 THEN BEGIN RETURN; r := 1; END;", ERR_UNREACHABLE_CODE, "line 10"},
      {"INTEGER", "r := r + n * 2 - k;", 0, "40"},
      {"REAL   ", "r := r + n * 2 - k;", ERR_TYPE_MISMATCH, "line 10"},
      {"INTEGER", "IF n * 2 > k + 5 THEN r := r + n;", 0, "14"},
      {"REAL   ", "IF n * 2 > k + 5 THEN r := r + n;", ERR_TYPE_MISMATCH, "line 10"},
      {"INTEGER", "IF (n + k) % 3 = 1 OR n = 2 THEN r := r + n;", 0, "14"},
      {"INTEGER", "IF n % 2 = 0 THEN r := r + n;", 0, "12"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k;\n"
           "PROCEDURE q(INTEGER VAR v);\nBEGIN\n  v := v + 100;\nEND;\n"
           "PROCEDURE p(INTEGER n);\nBEGIN\n  WHILE n > 0 DO\n  BEGIN\n    " +
           c.statement + "\n    n := n - 1;\n  END;\nEND;\n"
           "BEGIN\n  r := 0;\n  p(4);\n  p(4);\nEND;";
  });
}

// Dropped runs of one FUNCTION, called four times a run, whose RETURN, in a block inside an IF
// inside a WHILE, changes between runs at the same tokens: it still returns from the function
// with its value as the function's type takes it, its errors are the statement's at its line,
// and the rest of a block after a RETURN ran is checked against that run's declarations.
TEST_F(RepeatedRunTest, AReturnAtTheSameTokensReturnsAsEachRunDeclaresIt) {
  const StatementCase cases[] = {
      {"INTEGER", "RETURN n * 10 + 1;", 0, "2121"},
      {"INTEGER", "RETURN n;", 0, "202"},
      {"INTEGER", "RETURN k + n;", 0, "202"},
      {"REAL   ", "RETURN k + n;", ERR_TYPE_MISMATCH, "line 8"},
      {"REAL   ", "RETURN k;", ERR_TYPE_MISMATCH, "line 8"},
      {"INTEGER", "RETURN 12 % (n - 2);", ERR_MODULUS_BY_ZERO, "line 8"},
      {"INTEGER", "IF n = 2 THEN RETURN n; k := 1;", 0, "202"},
      {"REAL   ", "IF n = 2 THEN RETURN n; k := 1;", ERR_TYPE_MISMATCH, "line 8"},
      {"INTEGER", "RETURN n; k := 1;", ERR_UNREACHABLE_CODE, "line 9"},
      {"INTEGER", "RETURN n * 10 + 1;", 0, "2121"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k;\n"
           "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  WHILE n > 0 DO\n  BEGIN\n"
           "    IF n < 3 OR r < 0 THEN\n    BEGIN\n      " +
           c.statement + "\n    END;\n    n := n - 1;\n  END;\n  RETURN -1;\nEND;\n"
           "BEGIN\n  r := f(5) * 100 + f(4);\n  r := f(5) * 100 + f(4);\nEND;";
  });
}

// Dropped runs at the same tokens whose loop body, a block, assigns k, a variable of each run's
// type, by simple and longer right sides of REAL, BOOL and INTEGER arithmetic and comparisons:
// each run's k takes what its type takes, else the statement's error at its line, also where
// the statement that follows no longer starts where an earlier run's did.
TEST_F(RepeatedRunTest, ScalarAssignmentsInABlockFollowEachRunsTypes) {
  const StatementCase cases[] = {
      {"REAL   ", "k := k * 2.0 + x;\n    r := int(k);", 0, "13"},
      {"INTEGER", "k := k * 2.0 + x;\n    r := int(k);", ERR_TYPE_MISMATCH, "line 7"},
      {"REAL   ", "k := k * 2.0 + x\n    r := int(k);", ERR_EXPECTED_TERMINATOR, "line 8"},
      {"BOOL   ", "k := x > 1.75 AND NOT k;\n    IF k THEN r := r + 1;", 0, "1"},
      {"REAL   ", "k := x > 1.75 AND NOT k;\n    IF k THEN r := r + 1;", ERR_TYPE_MISMATCH,
       "line 7"},
      {"REAL   ", "k := x;\n    k := k * x;\n    r := int(k * 4.0);", 0, "36"},
      {"INTEGER", "k := x;\n    k := k * x;\n    r := int(k * 4.0);", ERR_TYPE_MISMATCH,
       "line 7"},
      {"BOOL   ", "k := i < 2;\n    IF k THEN r := r + 10;", 0, "10"},
      {"INTEGER", "k := i < 2;\n    IF k THEN r := r + 10;", ERR_TYPE_MISMATCH, "line 7"},
      {"BOOL   ", "k := x = 2.0;\n    IF k THEN r := r + 5;\n    ELSE r := r + 1;", 0, "7"},
      {"REAL   ", "k := x = 2.0;\n    IF k THEN r := r + 5;\n    ELSE r := r + 1;",
       ERR_TYPE_MISMATCH, "line 7"},
      {"REAL   ", "k := x / (x + 2.0);\n    r := r + 1;", 0, "3"},
      {"REAL   ", "k := x / (x - x);\n    r := r + 1;", ERR_DIVIDE_BY_ZERO, "line 7"},
      {"REAL   ", "k := x / x;\n    r := r + int(k * 3.0);", 0, "9"},
      {"REAL   ", "k := x / k;\n    r := r + 1;", ERR_DIVIDE_BY_ZERO, "line 7"},
      {"REAL   ", "k := k * 2.0 + x;\n    r := int(k);", 0, "13"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k; INTEGER i; REAL x;\nBEGIN\n  x := 1.5;\n"
           "  r := 0;\n  FOR i := 1 TO 3 DO\n  BEGIN\n    " + c.statement +
           "\n    x := x * 2.0 - 1.0;\n  END;\nEND;";
  });
}

// Steps run out where they would whichever way a block's statements run: in the last round a
// nested run makes the tree no longer hold, so the statements after it are read as they stand,
// while those before it ran from the tree. The same statements on either side of it need the
// same least budget.
TEST_F(RepeatedRunTest, AStepBudgetEndsABlockWhereTheStatementsAsReadEndIt) {
  UseModel();
  auto leastBudget = [this](const std::string& statements) {
    const std::string text = "VAR INTEGER i, r, ok; REAL x, y; BOOL b;\nBEGIN\n  x := 1.0;\n"
                             "  FOR i := 1 TO 20 DO\n  BEGIN\n" + statements + "  END;\nEND;";
    return LeastStepBudget(text);
  };
  const std::string nested = "    IF i = 20 THEN ok := spawn(\"r := r;\");\n";
  const std::string statements =
      "    r := r + i;\n    x := x * 0.5 + y;\n    y := x;\n    IF b THEN r := r - 1;\n"
      "    b := x < y OR NOT b;\n    IF r > 5 THEN x := x + 0.5;\n    ELSE y := y * 2.0;\n"
      "    abs(r);\n    b := i < r;\n";
  EXPECT_EQ(leastBudget(nested + statements), leastBudget(statements + nested));
}

// The same for the levels of an ELSE IF chain, taken in turn from round to round, for IFs
// without ELSE whose conditions hold in some rounds only, and for calls whose RETURN ends
// their block, or a block nested in an IF, or a recursion's levels:
// in the round where a nested run comes first they run as read (or from trees decoded anew),
// otherwise from trees that have run before; both pay the same steps.
TEST_F(RepeatedRunTest, AStepBudgetEndsChainsAndReturnsWhereTheStatementsAsReadEndThem) {
  UseModel();
  const std::string routines =
      "FUNCTION fib(INTEGER n) INTEGER;\nBEGIN\n  IF n < 2 THEN RETURN n;\n"
      "  RETURN fib(n - 1) + fib(n - 2);\nEND;\n"
      "FUNCTION inner(INTEGER n) INTEGER;\nBEGIN\n  IF n > 2 THEN\n  BEGIN\n    r := r + 1;\n"
      "    RETURN n;\n  END;\n  RETURN 0;\nEND;\n";
  auto leastBudget = [&](const std::string& statements) {
    const std::string text = "VAR INTEGER i, k, r, ok;\n" + routines +
                             "BEGIN\n  FOR i := 1 TO 20 DO\n  BEGIN\n" + statements +
                             "  END;\nEND;";
    return LeastStepBudget(text);
  };
  const std::string chain =
      "    IF k = 0 THEN r := r + 3;\n    ELSE IF k = 1 THEN r := r - 1;\n"
      "    ELSE IF k < 4 THEN r := r + k;\n    ELSE r := r + 1;\n";
  // At i = 20 the chain takes each of its levels in one of the cases.
  const std::string groups[] = {
      "    k := i % 5;\n" + chain,       "    k := (i + 1) % 5;\n" + chain,
      "    k := (i + 3) % 5;\n" + chain, "    k := (i + 4) % 5;\n" + chain,
      "    r := fib(i % 6);\n",          "    r := r + inner(i % 5);\n",
      "    r := r + inner(i % 5 + 3);\n",
      "    IF i % 3 = 1 THEN r := r + 1;\n    IF k THEN r := r - 1;\n    k := i % 4;\n"};
  const std::string nested = "    IF i = 20 THEN ok := spawn(\"r := r;\");\n";
  for (const std::string& group : groups) {
    EXPECT_EQ(leastBudget(nested + group), leastBudget(group + nested)) << group;
  }
}

// A chain decided by its comparisons alone in every round, first in its block, against the
// same chain after a call in its block, which the chain's levels then follow one by one: both
// pay the same steps, whichever level is taken, with or without an ELSE at the end.
TEST_F(RepeatedRunTest, AStepBudgetEndsDecidedChainsWhereTheLevelsOneByOneEndThem) {
  auto leastBudget = [this](const std::string& statements) {
    const std::string text = "VAR INTEGER i, k, r;\nBEGIN\n  FOR i := 1 TO 24 DO\n  BEGIN\n" +
                             statements + "  END;\nEND;";
    return LeastStepBudget(text);
  };
  const std::string call = "    abs(r);\n";
  // Each chain with the statement before it.
  const std::string chains[][2] = {
      {"    k := i % 6;\n", "    IF k = 0 THEN r := r + 3;\n    ELSE IF k = 1 THEN r := r - 1;\n"
                          "    ELSE IF k < 4 THEN r := r + k;\n    ELSE r := r + 1;\n"},
      {"    k := i % 5;\n", "    IF k = 0 THEN r := r + 3;\n    ELSE IF k > 2 THEN r := r - k;\n"},
      {"    k := i % 4;\n", "    IF k <> 1 THEN r := r * 2;\n    ELSE r := r - i;\n"},
      {"    k := i % 7;\n", "    IF k >= 5 THEN r := r + 1;\n"},
      {"    k := i % 6;\n", "    IF k % 2 = 0 THEN r := r / 2;\n"
                          "    ELSE IF k * 2 > 6 THEN r := 3 * r + 1;\n    ELSE r := r * 2 + k;\n"},
      {"    k := i;\n", "    IF k % 2 = 0 THEN r := r + k * 2;\n    ELSE r := r - 1;\n"}};
  for (const auto& chain : chains) {
    EXPECT_EQ(leastBudget(chain[0] + call + chain[1]), leastBudget(chain[0] + chain[1] + call))
        << chain[1];
  }
}

// Routines whose bodies are only guard IFs and RETURNs: more than one guard, a guard whose
// RETURN calls, guards of a BOOL and of two variables. In the round where a nested run comes
// first they run as read, otherwise from their trees; both pay the same steps.
TEST_F(RepeatedRunTest, AStepBudgetEndsGuardedBodiesWhereTheStatementsAsReadEndThem) {
  UseModel();
  const std::string routines =
      "FUNCTION fact(INTEGER n) INTEGER;\nBEGIN\n  IF n > 1 THEN RETURN n * fact(n - 1);\n"
      "  RETURN 1;\nEND;\n"
      "FUNCTION walk(INTEGER n, INTEGER m) INTEGER;\nBEGIN\n  IF n = m THEN RETURN 0;\n"
      "  IF n > m THEN RETURN 1 + walk(n - 1, m);\n  IF b THEN RETURN 100;\n"
      "  IF n < 0 THEN RETURN 7;\n  RETURN walk(n + 1, m) - 1;\nEND;\n";
  auto leastBudget = [&](const std::string& statements) {
    const std::string text = "VAR INTEGER i, r, ok; BOOL b;\n" + routines +
                             "BEGIN\n  FOR i := 1 TO 20 DO\n  BEGIN\n" + statements +
                             "  END;\nEND;";
    return LeastStepBudget(text);
  };
  const std::string groups[] = {"    r := fact(i % 6);\n", "    r := walk(i % 7, 3);\n",
                                "    b := i % 2 = 0;\n    r := r + walk(i % 4, 2);\n",
                                "    b := i % 2 = 0;\n    r := walk(i % 3, 2) + fact(3);\n"};
  const std::string nested = "    IF i = 20 THEN ok := spawn(\"r := r;\");\n";
  for (const std::string& group : groups) {
    EXPECT_EQ(leastBudget(nested + group), leastBudget(group + nested)) << group;
  }
}

// A body of guard IFs and RETURNs that each dropped run at the same tokens declares anew, with
// k of each run's type: each run's value is its own body's, or its error at its line.
TEST_F(RepeatedRunTest, AGuardedBodyAtTheSameTokensReturnsAsEachRunDeclaresIt) {
  const StatementCase cases[] = {
      {"INTEGER", "IF n < 2 THEN RETURN n;\n  RETURN f(n - 1) + f(n - 2);", 0, "501"},
      {"INTEGER", "IF n > 1 THEN RETURN f(n - 1) * n;\n  RETURN k + 1;", 0, "12001"},
      {"REAL   ", "IF n > 1 THEN RETURN f(n - 1) * n;\n  RETURN k + 1;", ERR_TYPE_MISMATCH,
       "line 5"},
      {"INTEGER", "IF n < 2 THEN RETURN n;\n  RETURN f(n - 1) + f(n - 2) + k;", 0, "501"},
      {"BOOL   ", "IF k THEN RETURN n;\n  IF n < 3 THEN RETURN n * 10;\n  RETURN f(n - 1);", 0,
       "2010"},
      {"INTEGER", "IF n < 2 THEN RETURN 12 % (n - 1);\n  RETURN f(n - 1);", ERR_MODULUS_BY_ZERO,
       "line 4"},
      {"INTEGER", "IF n < k + 2 THEN RETURN n;\n  RETURN f(n - 1) + f(n - 2);", 0, "501"},
      {"INTEGER", "IF n < 2 THEN RETURN n;\n  RETURN f(n - 1);\n  RETURN n;",
       ERR_UNREACHABLE_CODE, "line 7"},
      {"INTEGER", "IF n < 2 THEN RETURN n;\n  RETURN f(n - 1) + f(n - 2);", 0, "501"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k;\n"
           "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  " +
           c.statement + "\nEND;\nBEGIN\n  r := f(5) * 100 + f(1);\n"
           "  r := f(5) * 100 + f(1);\nEND;";
  });
}

// Conditions of one or two operands (variables of each kind, INTEGER literals, every
// comparison, INTEGER bounds), with k of each run's type at the same tokens, decided in each
// round of a loop and in both levels of a chain, and a WHILE's conditions in each of its
// rounds: each run decides as the same condition in parentheses (which no two-operand form
// decodes) decides in a run of its own, errors and their lines included.
TEST_F(RepeatedRunTest, ConditionsDecideAsTheirParenthesizedFormsDecide) {
  ASSERT_EQ(Run("VAR INTEGER r, i, j, z, big, low, n, w; REAL x; BOOL t, f; CHAR ch;", true), 0);
  const std::string start =
      " k;\nBEGIN\n  r := 0;\n  i := -7;\n  j := 3;\n  z := 0;\n  big := 2147483647;\n"
      "  low := -big - 1;\n  x := 3.0;\n  t := TRUE;\n  f := FALSE;\n  ch := 'a';\n"
      "  FOR n := 1 TO 3 DO\n  BEGIN\n";
  auto ifText = [&](const char* type, const std::string& condition) {
    return "VAR " + std::string(type) + start + "    IF " + condition +
           " THEN r := r + 1;\n    ELSE IF " + condition +
           " THEN r := r + 10;\n    ELSE r := r + 100;\n  END;\nEND;";
  };
  auto whileText = [&](const char* type, const std::string& condition) {
    return "VAR " + std::string(type) + start + "    w := -2;\n    WHILE " + condition +
           " DO\n    BEGIN\n      w := w + 1;\n      r := r + 1;\n    END;\n  END;\nEND;";
  };
  const char* const types[] = {"INTEGER", "REAL   ", "BOOL   ", "CHAR   "};
  const char* const conditions[] = {
      "i < j",   "j < i",   "i <= i",    "j <= i",     "j >= 3",     "j >= 4", "j > 3",
      "j > 2",   "j = 3",   "j = i",     "j <> 3",     "i <> j",     "big > low", "low < big",
      "low >= big", "big = 2147483647", "i < z", "z", "i", "t", "f", "t = f", "t <> f",
      "j < t",   "j = x",   "x = 3",     "x > j",      "ch = 'a'",   "ch",     "k",
      "k < 2",   "k = z",   "j > k",     "k <> i",     "k = 1"};
  const char* const whileConditions[] = {"w < j", "w <= j", "j > w", "w <> j", "j >= w",
                                         "w",     "w = z",  "z > w", "w < 1",  "w < k"};
  auto expectSame = [&](auto text, const char* condition) {
    ExpectSameOutcomes(types, text, condition,
                       [](const char* as) { return std::string("(") + as + ")"; });
  };
  for (const char* condition : conditions) expectSame(ifText, condition);
  for (const char* condition : whileConditions) expectSame(whileText, condition);
}

// Dropped runs at the same tokens of a chain whose levels' conditions join terms, in a loop
// body: a later level's remainder by 0 in a later round, or a term's operand of another type,
// is the error of that level's line, as is one in an ELSE reached past its THEN in a later
// round, and a run after them decides from its own declarations.
TEST_F(RepeatedRunTest, ACompoundConditionAtTheSameTokensDecidesAsEachRunDeclaresIt) {
  const StatementCase cases[] = {
      {"INTEGER", "d := n + 1;\n    IF n > 3 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE IF 12 % d = 0 OR k > 0 THEN r := r + 10;", 0, "62"},
      {"INTEGER", "d := n - 2;\n    IF n > 3 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE IF 12 % d = 0 OR k > 0 THEN r := r + 10;", ERR_MODULUS_BY_ZERO,
       "line 8"},
      {"REAL   ", "d := n + 1;\n    IF n > 3 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE IF 12 % d = 0 OR k > 0 THEN r := r + 10;", ERR_TYPE_MISMATCH,
       "line 7"},
      {"BOOL   ", "d := n + 1;\n    IF n > 9 OR d * 2 > 4 THEN r := r + 1;\n"
                  "    ELSE IF k AND d > 0 THEN r := r + 10;", 0, "6"},
      {"INTEGER", "d := n + 1;\n    IF n > 9 OR d * 2 > 4 THEN r := r + 1;\n"
                  "    ELSE IF k AND d > 0 THEN r := r + 10;", 0, "6"},
      {"REAL   ", "d := n + 1;\n    IF n > 9 OR d * 2 > 4 THEN r := r + 1;\n"
                  "    ELSE IF k AND d > 0 THEN r := r + 10;", ERR_TYPE_MISMATCH, "line 8"},
      {"INTEGER", "d := n + 1;\n    IF n > 9 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE r := r + 12 % d;", 0, "4"},
      {"INTEGER", "d := n - 2;\n    IF n > 9 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE r := r + 12 % d;", ERR_MODULUS_BY_ZERO, "line 8"},
      {"INTEGER", "d := n + 1;\n    IF n > 3 AND k = 0 THEN r := r + 1;\n"
                  "    ELSE IF 12 % d = 0 OR k > 0 THEN r := r + 10;", 0, "62"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k; INTEGER d;\n"
           "PROCEDURE p(INTEGER n);\nBEGIN\n  WHILE n > 0 DO\n  BEGIN\n    " +
           c.statement + "\n    n := n - 1;\n  END;\nEND;\n"
           "BEGIN\n  r := 0;\n  p(4);\n  p(4);\nEND;";
  });
}

// Dropped runs at the same tokens of a chain in a loop's block whose levels are decided by
// their comparisons or by their terms, and whose bodies are single assignments of simple or
// longer right sides, with k of each run's type: a body of a later level that ran before and
// fails in a later round (a quotient or remainder by 0), or whose operand or target is of
// another type, is that body's error at its line, and every run ends as the same chain with
// its conditions under NOT NOT, which neither decides, ends in a run of its own.
TEST_F(RepeatedRunTest, AChainOfDecidedLevelsRunsItsBodiesAsTheGeneralChainRunsThem) {
  ASSERT_EQ(Run("VAR INTEGER r, n, d, e;", true), 0);
  using Three = const char* [3];
  auto text = [](const char* type, const Three& conditions, const Three& bodies, bool wrapped) {
    auto condition = [&](int level) {
      const std::string c = conditions[level];
      return wrapped ? "NOT NOT (" + c + ")" : c;
    };
    // The second level is taken in rounds 4 and 7, the third in 2 and 3, the ELSE in 5, 6, 8.
    return "VAR " + std::string(type) + " k;\nBEGIN\n  r := 1;\n  FOR n := 1 TO 8 DO\n  BEGIN\n"
           "    d := 7 - n;\n    e := n % 3;\n    IF " + condition(0) +
           " THEN r := r + 1;\n    ELSE IF " + condition(1) + " THEN " + bodies[0] +
           "\n    ELSE IF " + condition(2) + " THEN " + bodies[1] + "\n    ELSE " + bodies[2] +
           "\n  END;\nEND;";
  };
  const char* const types[] = {"INTEGER", "REAL   ", "BOOL   "};
  const Three conditionSets[] = {{"n < 2", "e = 1", "d > 3"},
                                 {"n * 2 < 4", "e % 3 = 1", "d - 3 > 0"}};
  const Three cases[] = {{"r := r + d;", "r := r * e;", "r := r - d;"},
                         {"r := 12 / d;", "r := r + d;", "r := r - d;"},
                         {"r := r + d;", "r := r / e;", "r := r - d;"},
                         {"r := r + d;", "r := r * d;", "r := r % e;"},
                         {"r := r + d;", "r := 60 / d;", "r := r + n;"},
                         {"r := r + k;", "r := r * d;", "r := r - k;"},
                         {"r := r + d;", "r := r - d;", "r := r / k;"},
                         {"k := n;", "r := r + d;", "k := d;"},
                         {"k := n = 4;", "r := r + d;", "k := d < 0;"},
                         {"r := r * 2 + d;", "r := 3 * r + e;", "r := r - d * 2;"},
                         {"r := r + 12 / d;", "r := r * 2 + e;", "r := r - e % 2;"},
                         {"r := r + 1;", "r := r * 2 + 60 % e;", "r := 1 - r * 2;"},
                         {"r := r + k * 2;", "r := r * 2 + e;", "k := d * 2 + 1;"},
                         {"r := r + d;", "r := r * e;", "r := r - d;"}};
  for (const Three& conditions : conditionSets) {
    for (const Three& bodies : cases) {
      std::string decided[3], general[3];
      for (int type = 0; type < 3; ++type) {
        decided[type] = Outcome(text(types[type], conditions, bodies, false));
      }
      for (int type = 0; type < 3; ++type) {
        general[type] = Outcome(text(types[type], conditions, bodies, true));
      }
      for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(decided[type], general[type]) << types[type] << " k: " << conditions[1] << ": "
                                                << bodies[0] << " " << bodies[1] << " "
                                                << bodies[2];
      }
    }
  }
}

// Conditions of terms joined by AND and OR, each a variable or a comparison of INTEGER
// arithmetic, with k of each run's type at the same tokens, decided in each round of a loop, in
// both levels of a chain and as an IF without ELSE, and a WHILE's in each of its rounds: each
// run decides as the same condition under NOT NOT (which no form of terms decodes) decides in a
// run of its own, errors and their lines included, also a remainder or quotient by 0 in a term
// after one that already decides the truth.
TEST_F(RepeatedRunTest, CompoundConditionsDecideAsTheirDoublyNegatedFormsDecide) {
  ASSERT_EQ(Run("VAR INTEGER r, i, j, z, big, n, w; BOOL t, f;", true), 0);
  const std::string start =
      " k;\nBEGIN\n  r := 0;\n  i := -7;\n  j := 3;\n  z := 0;\n  big := 2147483647;\n"
      "  t := TRUE;\n  f := FALSE;\n  FOR n := 1 TO 3 DO\n  BEGIN\n";
  auto ifText = [&](const char* type, const std::string& condition) {
    return "VAR " + std::string(type) + start + "    IF " + condition +
           " THEN r := r + 1;\n    ELSE IF " + condition +
           " THEN r := r + 10;\n    ELSE r := r + 100;\n    IF " + condition +
           " THEN r := r + 1000;\n  END;\nEND;";
  };
  auto whileText = [&](const char* type, const std::string& condition) {
    return "VAR " + std::string(type) + start + "    w := -2;\n    WHILE " + condition +
           " DO\n    BEGIN\n      w := w + 1;\n      r := r + 1;\n    END;\n  END;\nEND;";
  };
  const char* const types[] = {"INTEGER", "REAL   ", "BOOL   "};
  const char* const conditions[] = {
      "t AND j * j <= 9",       "t AND j * j < 9",          "f OR i % j = -1",
      "f OR i % j = 2",         "i % z = 0 AND t",          "f AND i / z = 0",
      "t OR j % z = 1",         "i / j = -2 AND t",         "i / -1 = 7 AND j - 4 < 0",
      "big + 1 < 0 AND big * 2 = -2", "j - i > 9 OR f OR i + j > 0", "i AND j",
      "z OR f",                 "t AND f OR t",            "t AND z",
      "n % 2 = 1 AND t",        "n % 2 = 0 OR n = 3",      "i % -1 = 0 AND t",
      "k AND j > 2",            "j > 2 AND k",             "k % j = 0 AND t",
      "j - k > 1 OR f",         "t AND k * 2 > i",         "n < 3 AND k = 0",
      "k OR f",                 "i + j < k AND k * 2 > i OR t", "k = 0 AND t",
      "t AND k + 1 > 0",        "k * 2 = 0 OR t",           "f OR z - k = 0"};
  const char* const whileConditions[] = {"w < j AND t", "t AND w * w < 4", "w + 3 > 0 AND w < 1",
                                         "f OR w % 2 = -1 OR w = 0", "w < k AND t",
                                         "t AND w < 1 AND w - 1 < k"};
  auto expectSame = [&](auto text, const char* condition) {
    ExpectSameOutcomes(types, text, condition,
                       [](const char* as) { return std::string("NOT NOT (") + as + ")"; });
  };
  for (const char* condition : conditions) expectSame(ifText, condition);
  for (const char* condition : whileConditions) expectSame(whileText, condition);
}

// A guard IF whose THEN is a RETURN, decided from its node and its RETURN run from the block,
// ends a routine as the same guard read the general way does: the value, errors in the RETURN
// and their lines, the rest of the routine only checked, a compared operand of another type.
TEST_F(RepeatedRunTest, GuardReturnsDecidedFromTheirNodeEndRoutinesAsTheirGeneralFormsDo) {
  ASSERT_EQ(Run("VAR INTEGER r, z, j; BOOL b;", true), 0);
  const char* const bodies[] = {
      "  IF n < k THEN RETURN n;\n  RETURN f(n - 1) + f(n - 2);\n",
      "  IF n < k THEN RETURN 10 / z;\n  RETURN f(n - 1) + 1;\n",
      "  IF n < k THEN RETURN 0;\n  r := r + 100;\n  RETURN f(n - 1) + 1;\n  r := r + 1000;\n",
      "  IF n = j THEN RETURN n * 2;\n  RETURN f(n - 1) - 1;\n",
      "  IF n < k THEN RETURN 1.5;\n  RETURN f(n - 1) + 1;\n",
      "  IF n < k THEN RETURN;\n  RETURN f(n - 1) + 1;\n",
      "  IF n < k THEN RETURN g(n) + j;\n  RETURN f(n - 1) + 1;\n",
      "  IF n < k THEN RETURN n;\n  RETURN f(n - 1) + 1;\n  x := 1;\n",
      "  IF n < k THEN RETURN n;\n  RETURN f(n - 1) + 1;\n  RETURN 2\n"};
  auto text = [](const char* type, const std::string& body) {
    return "VAR " + std::string(type) +
           " k;\nFUNCTION g(INTEGER n) INTEGER;\nBEGIN\n  IF n < -1 THEN RETURN 0;\n"
           "  RETURN n + 1000;\nEND;\nFUNCTION f(INTEGER n) INTEGER;\nBEGIN\n" + body +
           "END;\nBEGIN\n  r := 0;\n  z := 0;\n  j := 2;\n  k := 2;\n  r := r + f(6);\n"
           "  r := r + f(5);\nEND;";
  };
  // The doubly negated guard is no comparison of the node's kinds, so it is read apart.
  auto general = [](std::string body) {
    const std::size_t at = body.find("IF ") + 3, then = body.find(" THEN");
    return body.substr(0, at) + "NOT NOT (" + body.substr(at, then - at) + ")" +
           body.substr(then);
  };
  EXPECT_EQ(Outcome(text("INTEGER", bodies[0])), "0 r=13");
  for (const char* type : {"INTEGER", "REAL   ", "BOOL   "}) {
    for (const char* body : bodies) {
      EXPECT_EQ(Outcome(text(type, body)), Outcome(text(type, general(body))))
          << type << " k:\n" << body;
    }
  }
}

// A RETURN wherever it stands in a body (alone, after a statement, a guard's THEN, a block in
// an IF in a WHILE) ends the routine as the same value in parentheses, which is read apart,
// ends it: the value, errors in the value, in a call's arguments and after the value, and their
// lines, in calls that run each body's tree again.
TEST_F(RepeatedRunTest, AReturnEndsItsRoutineAsItsParenthesizedValueDoes) {
  ASSERT_EQ(Run("VAR INTEGER r, i, z; REAL x;\n"
                "FUNCTION g(INTEGER a) INTEGER;\nBEGIN\n  RETURN a * 10 + 1;\nEND;\n"
                "FUNCTION h(REAL a) REAL;\nBEGIN\n  RETURN a;\nEND;\n"
                "PROCEDURE p(INTEGER a);\nBEGIN\n  z := a;\nEND;",
                true),
            0);
  const char* const values[] = {
      "n * 2 + 1",  "g(n) + 1",        "g(n - 1) * g(n)", "g(n)",           "g(n) / (n - 3)",
      "g(10 / (n - 3)) + 1",           "g(n) + h(1.0)",   "g(n, 1) + 1",    "p(n) + 1",
      "g(n) + x",   "h(x) + 1",        "2147483647 + g(n)", "n / (n - 3)",
      "g(g(n) - 31) + g(n - 1)"};
  const char* const bodies[] = {
      "  RETURN @;\n",
      "  n := n + 0;\n  RETURN @;\n",
      "  IF n > 1 THEN RETURN @;\n  RETURN 0;\n",
      "  WHILE n > 0 DO\n  BEGIN\n    IF n < 4 THEN\n    BEGIN\n      RETURN @;\n"
      "    END;\n    n := n - 1;\n  END;\n  RETURN -1;\n"};
  auto text = [](const char* body, const std::string& value) {
    std::string routine(body);
    routine.replace(routine.find('@'), 1, value);
    return "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n" + routine +
           "END;\nBEGIN\n  r := 0;\n  FOR i := 2 TO 5 DO r := r * 7 + f(i);\nEND;";
  };
  int errors = 0;
  for (const char* body : bodies) {
    for (const char* value : values) {
      const std::string given = Outcome(text(body, value));
      errors += given.rfind("0 r=", 0) != 0;
      EXPECT_EQ(given, Outcome(text(body, std::string("(") + value + ")")))
          << body << "with " << value;
    }
  }
  // Both kinds of outcome are among the cases, in every body.
  EXPECT_GT(errors, 4 * 4);
  EXPECT_LT(errors, 4 * 12);
}

// Steps run out where they would whichever way compound conditions decide: in the last round a
// nested run makes the tree no longer hold, so the conditions after it are read as they stand,
// while those before it decided from their terms; both pay the same steps.
TEST_F(RepeatedRunTest, AStepBudgetEndsCompoundConditionsWhereTheConditionsAsReadEndThem) {
  UseModel();
  auto leastBudget = [this](const std::string& statements) {
    const std::string text = "VAR INTEGER i, d, r, ok; BOOL p;\nBEGIN\n"
                             "  FOR i := 2 TO 20 DO\n  BEGIN\n" + statements + "  END;\nEND;";
    return LeastStepBudget(text);
  };
  const std::string groups[] = {
      "    d := 2;\n    p := TRUE;\n    WHILE p AND d * d <= i DO\n    BEGIN\n"
      "      IF i % d = 0 THEN p := FALSE;\n      d := d + 1;\n    END;\n"
      "    IF p THEN r := r + 1;\n",
      "    IF i % 3 = 0 OR i % 5 = 0 THEN r := r + i;\n",
      "    IF i % 3 = 0 AND p THEN r := r + 1;\n    ELSE IF i - 4 > 3 OR p THEN r := r - 1;\n"
      "    ELSE r := r + 2;\n    p := NOT p;\n"};
  const std::string nested = "    IF i = 20 THEN ok := spawn(\"r := r;\");\n";
  for (const std::string& group : groups) {
    EXPECT_EQ(leastBudget(nested + group), leastBudget(group + nested)) << group;
  }
}

// A step budget that runs out in some round of a loop whose body block goes on from one round
// to the next stops at the statement where the general rounds stop: with every budget up to
// the least one, the values reached are those of the same run at a trace level that keeps
// the body's last statement, and so every round's end, to the general way.
TEST_F(RepeatedRunTest, AStepBudgetRunningOutInALoopsRoundsStopsWhereTheGeneralRoundsStop) {
  ASSERT_EQ(Run("VAR INTEGER i, n, d, r; BOOL p;", true), 0);
  const std::string loops[] = {
      "  n := 97;\n  d := 2;\n  p := TRUE;\n  WHILE p AND d * d <= n DO\n  BEGIN\n"
      "    IF n % d = 0 THEN p := FALSE;\n    r := r + d;\n    d := d + 1 * 1;\n  END;\n",
      "  n := 0;\n  WHILE n < 12 DO\n  BEGIN\n    n := n + 1;\n    IF n % 3 = 0 THEN r := r + n;\n"
      "    ELSE d := d + 1;\n    r := r * 1 + 1;\n  END;\n",
      "  FOR i := 1 TO 12 DO\n  BEGIN\n    IF i % 3 = 0 THEN r := r + 1;\n    d := d + i;\n"
      "    r := r + 1 * 1;\n  END;\n",
      "  FOR i := 12 TO 1 STEP -2 DO\n  BEGIN\n    d := d + i;\n    n := d * 1 - i;\n  END;\n"};
  auto reached = [&](const std::string& loop, std::uint64_t budget) {
    interpreter.SetStepBudget(budget);
    const int error = Run("BEGIN\n  i := 0;\n  d := 0;\n  r := 0;\n" + loop + "END;");
    interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
    return std::to_string(error) + ": " + std::to_string(IntegerOf("i")) + " " +
           std::to_string(IntegerOf("n")) + " " + std::to_string(IntegerOf("d")) + " " +
           std::to_string(IntegerOf("r"));
  };
  for (const std::string& loop : loops) {
    const std::uint64_t least = LeastStepBudget("BEGIN\n  i := 0;\n  d := 0;\n  r := 0;\n" +
                                                loop + "END;");
    ASSERT_GT(least, 30u) << loop;
    for (std::uint64_t budget = 1; budget <= least; ++budget) {
      const std::string decoded = reached(loop, budget);
      interpreter.SetTraceLevel(2);
      const std::string general = reached(loop, budget);
      interpreter.SetTraceLevel(0);
      EXPECT_EQ(decoded, general) << loop << "budget " << budget;
    }
  }
}

// Dropped runs at the same tokens of an INTEGER FOR whose body is a block that goes on from
// one round to the next, with k of each run's type: an operand or target of another type, or
// a quotient by 0 met in a later round, is that statement's error at its line, and a run
// after them counts its rounds from its own declarations.
TEST_F(RepeatedRunTest, AForBlockAtTheSameTokensRunsItsRoundsAsEachRunDeclaresIt) {
  const StatementCase cases[] = {
      {"INTEGER", "k := k + i;", 0, "21"},
      {"REAL   ", "k := k + k;", 0, "21"},
      {"BOOL   ", "k := k + k;", ERR_ADDITION_OPERAND, "line 6"},
      {"REAL   ", "k := k + i;", ERR_TYPE_MISMATCH, "line 6"},
      {"INTEGER", "k := k + 12 / (4 - i);", ERR_DIVIDE_BY_ZERO, "line 6"},
      {"BOOL   ", "k := i > 3;", 0, "21"},
      {"INTEGER", "k := i > 3;", ERR_TYPE_MISMATCH, "line 6"},
      {"INTEGER", "k := k + i;", 0, "21"}};
  ExpectOutcomes(cases, [](const StatementCase& c) {
    return std::string("VAR ") + c.type + " k; INTEGER i;\nBEGIN\n  r := 0;\n"
           "  FOR i := 1 TO 6 DO\n  BEGIN\n    " + c.statement + "\n    r := r + i;\n"
           "  END;\nEND;";
  });
}

// Element stores and element conditions in a loop's block, IF bodies that are one element
// store or quotient, and FOR bodies that are one typed assignment: where a nested run comes
// first in a round, or the trace level keeps every statement to the general way, the
// statements pay the same steps as where they run by their decoded forms.
TEST_F(RepeatedRunTest, AStepBudgetEndsElementStoresAndTypedBodiesWhereTheStatementsAsReadEndThem) {
  UseModel();
  const std::string start =
      "VAR INTEGER i, j, t, r, ok, v[10], m[4][4]; REAL x, q[6];\nBEGIN\n"
      "  FOR i := 0 TO 9 DO v[i] := i * 7 % 10;\n";
  auto leastBudget = [&](const std::string& statements) {
    return LeastStepBudget(start + "  FOR i := 1 TO 20 DO\n  BEGIN\n" + statements +
                           "  END;\nEND;");
  };
  const std::string nested = "    IF i = 20 THEN ok := spawn(\"r := r;\");\n";
  const std::string groups[] = {
      "    j := i % 9;\n    IF v[j] > v[j + 1] THEN\n    BEGIN\n      t := v[j];\n"
      "      v[j] := v[j + 1];\n      v[j + 1] := t;\n    END;\n",
      "    j := i % 4;\n    IF m[j][1] < i THEN m[j][1] := m[j][1] + i * 2;\n"
      "    ELSE m[1][j] := i - 1;\n    x := x + q[j] / 2.0;\n    q[j + 1] := x * 0.5 + 1.0;\n",
      "    r := i + 100;\n    IF r % 2 = 0 THEN r := r / 2;\n    ELSE r := 3 * r + 1;\n"};
  for (const std::string& group : groups) {
    EXPECT_EQ(leastBudget(nested + group), leastBudget(group + nested)) << group;
  }
  const char* const bodies[] = {"r := r + i * 2 - 1;", "x := x * 0.5 + q[2] / 2.0;",
                                "r := v[i % 10] + m[1][2] * i;", "j := i * 2 - j / 3;"};
  for (const char* body : bodies) {
    const std::string text = start + "  FOR i := 1 TO 30 DO " + body + "\nEND;";
    const std::uint64_t decoded = LeastStepBudget(text);
    interpreter.SetTraceLevel(2);
    EXPECT_EQ(LeastStepBudget(text), decoded) << body;
    interpreter.SetTraceLevel(0);
  }
}

// A run's outcome under every step budget up to the least it runs with, at the trace level
// given: its error and line, or r, budget by budget. Level 1 traces nothing, but keeps routine
// bodies to their trees.
class CodedBodyTest : public RepeatedRunTest {
 protected:
  std::string Budgets(const std::string& text, int trace) {
    interpreter.SetTraceLevel(trace);
    std::string outcomes = Outcome(text);
    const std::string outOfSteps = std::to_string(ERR_MEMORY) + " ";
    for (std::uint64_t budget = 1; budget < 5000; ++budget) {
      interpreter.SetStepBudget(budget);
      const std::string outcome = Outcome(text);
      outcomes += "\n" + std::to_string(budget) + ": " + outcome;
      if (outcome.rfind(outOfSteps, 0) != 0) break;
    }
    interpreter.SetStepBudget(CScriptInterpreter::kNoStepBudget);
    interpreter.SetTraceLevel(0);
    return outcomes;
  }
  // Each text run in turn at the trace level given, as their outcomes.
  std::vector<std::string> Sequence(const std::vector<std::string>& texts, int trace) {
    interpreter.SetTraceLevel(trace);
    std::vector<std::string> outcomes;
    for (const std::string& text : texts) outcomes.push_back(Outcome(text));
    interpreter.SetTraceLevel(0);
    return outcomes;
  }
};

// Bodies of guard IFs, ELSE IF chains, scalar assignments and RETURNs of sums of calls run from
// their codes as their trees run them: the same values, and the same errors (steps run out,
// a remainder by zero, a type mismatch, no value returned) at the same lines, budget by
// budget, also where a statement is of other types than decoded or calls an uncoded routine.
TEST_F(CodedBodyTest, StepBudgetsEndCodedBodiesWhereTheirTreesEndThem) {
  ASSERT_EQ(Run("VAR INTEGER r, g, z;", true), 0);
  const char* const texts[] = {
      "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  IF n < 2 THEN RETURN n;\n"
      "  RETURN f(n - 1) + f(n - 2);\nEND;\nBEGIN\n  r := f(7);\nEND;",
      "FUNCTION f(INTEGER n) INTEGER;\nVAR INTEGER t;\nBEGIN\n  t := n * 3;\n"
      "  IF n < 0 THEN RETURN 0 - n;\n  ELSE IF n = 0 THEN RETURN 100;\n  ELSE g := g + t;\n"
      "  IF t > 9 THEN RETURN g;\n  RETURN f(n - 1) * 2 - t;\nEND;\n"
      "BEGIN\n  g := 1;\n  r := f(5) + f(-3);\nEND;",
      "FUNCTION h(REAL x, INTEGER n) INTEGER;\nVAR REAL y; BOOL b;\nBEGIN\n  y := x * x;\n"
      "  b := n > 2;\n  IF b THEN RETURN h(y, n - 1) + 1;\n  IF y > 2.0 THEN RETURN 7;\n"
      "  RETURN n;\nEND;\nBEGIN\n  r := h(1.5, 4);\nEND;",
      "FUNCTION f(INTEGER n) INTEGER;\nVAR INTEGER t;\nBEGIN\n  IF n < 3 THEN RETURN n;\n"
      "  t := n;\n  IF n = 3 THEN t := n % z;\n  RETURN f(n - 1) + t;\nEND;\n"
      "BEGIN\n  z := 0;\n  r := f(6);\nEND;",
      "FUNCTION f(INTEGER n) INTEGER;\nVAR REAL x;\nBEGIN\n  IF n < 2 THEN x := n;\n"
      "  IF n < 1 THEN RETURN 0;\n  RETURN f(n - 1) + 1;\nEND;\nBEGIN\n  r := f(4);\nEND;",
      "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  IF n > 2 THEN RETURN f(n - 1) + 1;\n"
      "  r := n;\nEND;\nBEGIN\n  r := f(5);\nEND;",
      "FUNCTION g2(INTEGER n) INTEGER;\nBEGIN\n  WHILE n > 3 DO n := n - 3;\n  RETURN n;\n"
      "END;\nFUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  IF n < 1 THEN RETURN 0;\n"
      "  RETURN g2(n) + f(n - 1);\nEND;\nBEGIN\n  r := f(6);\nEND;",
      "PROCEDURE p(INTEGER a, INTEGER b);\nVAR INTEGER t;\nBEGIN\n  t := a - b;\n"
      "  IF t < 0 THEN r := r - t;\n  ELSE r := r + t;\nEND;\n"
      "BEGIN\n  r := 0;\n  p(3, 5);\n  p(9, 1);\nEND;",
      "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  IF n < 1 THEN RETURN 3;\n"
      "  RETURN f(n - 1) * 65536 + n;\nEND;\nBEGIN\n  r := f(3);\nEND;"};
  EXPECT_EQ(Outcome(texts[0]), "0 r=13");
  EXPECT_EQ(Outcome(texts[3]).substr(0, 3), std::to_string(ERR_MODULUS_BY_ZERO) + " ");
  for (const char* text : texts) {
    EXPECT_EQ(Budgets(text, 0), Budgets(text, 1)) << text;
  }
}

// A routine redefined between runs at the same tokens, with its parameters swapped, another
// body, or a parameter of another type, and a global re-declared REAL after INTEGER: each run
// gives what its tree gives, the routine's code decoded anew for its tokens and scopes.
TEST_F(CodedBodyTest, RoutinesAndGlobalsRedeclaredBetweenRunsRunAsTheirTreesDo) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const std::string call = "END;\nBEGIN\n  r := f(4, 10);\nEND;";
  const std::vector<std::string> routines = {
      "FUNCTION f(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  IF a < 1 THEN RETURN b;\n"
      "  RETURN f(a - 1, b) + a;\n" + call,
      "FUNCTION f(INTEGER b, INTEGER a) INTEGER;\nBEGIN\n  IF a < 1 THEN RETURN b;\n"
      "  RETURN f(a - 1, b) + a;\n" + call,
      "FUNCTION f(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  IF a < 1 THEN RETURN a;\n"
      "  RETURN f(a - 1, b) - b;\n" + call,
      "FUNCTION f(INTEGER a, REAL    b) INTEGER;\nBEGIN\n  IF a < 1 THEN RETURN b;\n"
      "  RETURN f(a - 1, b) + a;\n" + call,
      "FUNCTION f(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  IF a < 1 THEN RETURN b;\n"
      "  RETURN f(a - 1, b) + a;\n" + call};
  const std::vector<std::string> coded = Sequence(routines, 0);
  EXPECT_EQ(coded[0], "0 r=20");
  EXPECT_EQ(coded[4], "0 r=20");
  EXPECT_EQ(coded, Sequence(routines, 1));

  const std::string routine = "FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  IF n < 1 THEN RETURN g;\n"
                              "  RETURN f(n - 1) + g;\nEND;\n";
  const std::vector<std::string> globals = {
      "VAR INTEGER g;\n" + routine + "BEGIN\n  g := 2;\n  r := f(3);\nEND;",
      "VAR REAL    g;\n" + routine + "BEGIN\n  g := 2.5;\n  r := f(3);\nEND;",
      "VAR INTEGER g;\n" + routine + "BEGIN\n  g := 3;\n  r := f(3);\nEND;"};
  const std::vector<std::string> outcomes = Sequence(globals, 0);
  EXPECT_EQ(outcomes[0], "0 r=8");
  EXPECT_EQ(outcomes[2], "0 r=12");
  EXPECT_EQ(outcomes, Sequence(globals, 1));
}

// FOR bodies that are one element's store run their later rounds as the general rounds run
// them, budget by budget, against trace level 2, which keeps every statement to the general
// way: simple and typed right sides into INTEGER and REAL rows and matrices, an index past a
// fixed array's end or a remainder by 0 met in a later round (the error at its line), rows
// that grow as they are stored, and the same tokens run again with the array of another type.
TEST_F(CodedBodyTest, ForBodiesStoringAnElementRunTheirRoundsAsTheGeneralRoundsDo) {
  ASSERT_EQ(Run("VAR INTEGER r;", true), 0);
  const std::vector<std::string> texts = {
      "VAR INTEGER i, a[10];\nBEGIN\n  r := 0;\n  FOR i := 1 TO 9 DO a[i] := (a[i - 1] + a[i] + i) % 7;\n"
      "  FOR i := 0 TO 9 DO r := r * 3 + a[i];\nEND;",
      "VAR INTEGER i, a[10];\nBEGIN\n  a[9] := 4;\n  FOR i := 8 TO 0 STEP -1 DO a[i] := a[i + 1] + i;\n"
      "  r := a[0] * 100 + a[5];\nEND;",
      "VAR INTEGER i, a[6];\nBEGIN\n  r := 1;\n  FOR i := 0 TO 9 DO\n    a[i] := i * 2 + r;\n"
      "  r := a[5];\nEND;",
      "VAR INTEGER i, a[6];\nBEGIN\n  FOR i := 0 TO 5 DO\n    a[i] := 12 % (3 - i) + a[i];\n"
      "  r := a[2];\nEND;",
      "VAR INTEGER i; REAL x[8];\nBEGIN\n  FOR i := 1 TO 7 DO x[i] := x[i - 1] * 0.5 + 1.0;\n"
      "  r := int(x[7] * 1000.0);\nEND;",
      "VAR INTEGER i, m[4][4];\nBEGIN\n  FOR i := 1 TO 3 DO m[i][i - 1] := m[i - 1][i] + i * 5;\n"
      "  r := m[3][2] * 10 + m[1][0];\nEND;",
      "VAR INTEGER i, a[];\nBEGIN\n  FOR i := 0 TO 6 DO a[i] := i + 1;\n  r := a[6] + sizeof(a);\n"
      "END;",
      "VAR INTEGER i; REAL a[10];\nBEGIN\n  r := 0;\n  FOR i := 1 TO 9 DO a[i] := (a[i - 1] + a[i] + i) % 7;\n"
      "  FOR i := 0 TO 9 DO r := r * 3 + a[i];\nEND;",
      "VAR INTEGER i; BOOL a[10];\nBEGIN\n  r := 0;\n  FOR i := 1 TO 9 DO a[i] := (a[i - 1] + a[i] + i) % 7;\n"
      "  FOR i := 0 TO 9 DO r := r * 3 + a[i];\nEND;",
      "VAR INTEGER i, a[10];\nBEGIN\n  r := 0;\n  FOR i := 1 TO 9 DO a[i] := (a[i - 1] + a[i] + i) % 7;\n"
      "  FOR i := 0 TO 9 DO r := r * 3 + a[i];\nEND;"};
  const std::vector<std::string> outcomes = Sequence(texts, 0);
  EXPECT_EQ(outcomes[0], outcomes[9]);
  EXPECT_EQ(outcomes[2], std::to_string(ERR_INDEX_OUT_OF_RANGE) + " line 5");
  EXPECT_EQ(outcomes, Sequence(texts, 2));
  for (const std::string& text : texts) {
    EXPECT_EQ(Budgets(text, 0), Budgets(text, 2)) << text;
  }
}

struct LoopCase {
  const char* statements;
  const char* values;  // of i, n and r afterwards
};

class LoopBodyTest : public RepeatedRunTest, public ::testing::WithParamInterface<LoopCase> {};

// A loop whose body is one short assignment gives what the general rounds give, also when
// the body changes the loop variable or the limit, or is not INTEGER arithmetic.
TEST_P(LoopBodyTest, EndsWhereTheGeneralRoundsEnd) {
  const LoopCase& c = GetParam();
  ASSERT_EQ(Run("VAR INTEGER i, n, r; REAL q;", true), 0);
  std::string text = std::string("BEGIN\n  ") + c.statements + "\nEND;";
  ASSERT_EQ(Run(text), 0) << c.statements << ": " << LastBox();
  std::string values = std::to_string(IntegerOf("i")) + " " + std::to_string(IntegerOf("n")) +
                       " " + std::to_string(IntegerOf("r"));
  EXPECT_EQ(values, c.values) << c.statements;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoopBodyTest,
    ::testing::Values(
        LoopCase{"FOR i := 1 TO 10 DO i := i + 2;", "13 0 0"},
        LoopCase{"FOR i := 10 TO 1 STEP -1 DO i := i - 3;", "-2 0 0"},
        LoopCase{"n := 3;\n  FOR i := 1 TO n DO n := n + 1;", "4 6 0"},
        LoopCase{"n := 5;\n  FOR i := 1 TO n DO n := i;", "6 5 0"},
        LoopCase{"FOR i := 2147483646 TO 2147483647 DO r := i;", "2147483647 0 2147483647"},
        LoopCase{"FOR i := 1 TO 3 DO q := q + 1.5;\n  r := int(q * 2.0);", "4 0 9"},
        LoopCase{"FOR i := 1 TO 3 DO r := r * 2 + 1;", "4 0 7"},
        LoopCase{"r := 65535;\n  FOR i := 1 TO 3 DO r := r * r;", "4 0 -524287"},
        LoopCase{"FOR i := 1 TO 20 DO i := i * 2 + 1;", "22 0 0"},
        LoopCase{"n := 3;\n  FOR i := 1 TO n DO n := n + i * 2;", "4 15 0"},
        LoopCase{"FOR i := 2147483645 TO 2147483647 DO r := i - 1 + 1;",
                 "2147483647 0 2147483647"},
        LoopCase{"FOR i := 1 TO 4 DO q := q * 2.0 + 0.5;\n  r := int(q * 2.0);", "5 0 15"},
        LoopCase{"r := 7;\n  FOR i := 1 TO 3 DO r := r * -3 / 2;", "4 0 -22"}));

struct CallCase {
  const char* statements;
  error_t error;
  const char* line;  // of the error box, or the value of r
};

class CallTest : public RepeatedRunTest, public ::testing::WithParamInterface<CallCase> {};

// Calls whose arguments and RETURN are decoded once give the values and errors, at their
// lines, of the full evaluation, including where the decoded form does not apply now.
TEST_P(CallTest, GivesTheValueAndErrorOfTheFullEvaluation) {
  const CallCase& c = GetParam();
  ASSERT_EQ(Run("VAR INTEGER i, r, m[2]; REAL q; CHAR s[];\n"
                "FUNCTION quot(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  RETURN a / b;\nEND;\n"
                "FUNCTION half(REAL a) REAL;\nBEGIN\n  RETURN a / 2.0;\nEND;\n"
                "FUNCTION bump(INTEGER VAR v) INTEGER;\nBEGIN\n  v := v + 1;\n  RETURN v;\n"
                "END;\n"
                "FUNCTION same(INTEGER VAR v, INTEGER w) INTEGER;\nBEGIN\n  RETURN v - w;\nEND;\n"
                "FUNCTION size(CHAR t[]) INTEGER;\nBEGIN\n  RETURN sizeof(t);\nEND;\n"
                "PROCEDURE two(INTEGER VAR x, INTEGER VAR y, INTEGER k);\nBEGIN\n"
                "  x := x + k;\n  y := y * 2;\nEND;\n"
                "PROCEDURE down(INTEGER VAR x, INTEGER n);\nBEGIN\n  IF n > 0 THEN\n  BEGIN\n"
                "    x := x + n;\n    down(x, n - 1);\n  END;\nEND;\n"
                "PROCEDURE mixed(INTEGER k, INTEGER VAR x, INTEGER j, INTEGER VAR y);\nBEGIN\n"
                "  x := x + k;\n  y := y * 10 + j;\nEND;",
                true),
            0);
  std::string text = std::string("BEGIN\n  ") + c.statements + "\nEND;";
  EXPECT_EQ(Run(text), c.error) << c.statements << ": " << LastBox();
  if (c.error == ERR_NONE) {
    EXPECT_EQ(std::to_string(IntegerOf("r")), c.line) << c.statements;
  } else {
    EXPECT_NE(LastBox().find(c.line), std::string::npos) << c.statements << ": " << LastBox();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CallTest,
    ::testing::Values(
        CallCase{"FOR i := 1 TO 3 DO r := quot(12, i);", ERR_NONE, "4"},
        CallCase{"r := quot(7, 2);\n  r := quot(r, -1);", ERR_NONE, "-3"},
        CallCase{"i := 5;\n  r := bump(i);\n  r := r * 10 + bump(i);", ERR_NONE, "67"},
        CallCase{"i := 9;\n  r := same(i, i);", ERR_NONE, "0"},
        CallCase{"s := \"abc\";\n  r := size(s);", ERR_NONE, "4"},
        CallCase{"q := half(3.0);\n  r := int(q * 2.0);", ERR_NONE, "3"},
        CallCase{"r := quot(1, 0);", ERR_DIVIDE_BY_ZERO, "line 4"},
        CallCase{"i := 0;\n  r := quot(1, 2 / i);", ERR_DIVIDE_BY_ZERO, "line 3"},
        CallCase{"r := quot(1, 2.0);", ERR_TYPE_MISMATCH, "line 2"},
        CallCase{"r := quot(1);", ERR_FORMAL_PARAMETER_COUNT, "line 2"},
        CallCase{"r := quot(1, 2, 3);", ERR_FORMAL_PARAMETER_COUNT, "line 2"},
        CallCase{"r := quot(1, 2,);", ERR_FORMAL_PARAMETER_COUNT, "line 2"},
        CallCase{"r := quot(1,);", ERR_INVALID_EXPRESSION, "line 2"},
        CallCase{"r := bump(m);", ERR_ARRAY_BY_REFERENCE, "line 2"},
        CallCase{"r := bump(q);", ERR_TYPE_MISMATCH, "line 2"},
        CallCase{"r := bump(3);", ERR_INVALID_EXPRESSION, "line 2"},
        CallCase{"q := quot(4, 2);", ERR_TYPE_MISMATCH, "line 2"},
        CallCase{"r := half(1.0);", ERR_TYPE_MISMATCH, "line 2"},
        // Among an expression's operands: each operand is read when its turn comes, so a
        // variable before the call is read before the call changes it.
        CallCase{"FOR i := 1 TO 3 DO r := r + quot(12, i) * 2;", ERR_NONE, "44"},
        CallCase{"i := 5;\n  r := i + bump(i) * 10;", ERR_NONE, "65"},
        CallCase{"i := 5;\n  r := bump(i) * 10 + i;", ERR_NONE, "66"},
        CallCase{"i := 5;\n  FOR r := 1 TO 2 DO m[r - 1] := bump(i) - i + quot(8, i);\n"
                 "  r := m[0] * 10 + m[1];",
                 ERR_NONE, "11"},
        CallCase{"FOR i := -2 TO 1 DO\n    r := 1 + quot(12, i);", ERR_DIVIDE_BY_ZERO,
                 "line 4"},
        CallCase{"r := 1 + quot(1, 2.0) * 2;", ERR_TYPE_MISMATCH, "line 2"},
        CallCase{"r := 1 + half(1.0) * 2;", ERR_TYPE_MISMATCH, "line 2"},
        // Two operands and their operator: INTEGERs, a truth, REALs, and the operators that
        // only the general evaluation applies, with their errors.
        CallCase{"FOR i := 1 TO 3 DO r := r * 10 + quot(12, i) - quot(6, i);", ERR_NONE,
                 "632"},
        CallCase{"FOR i := 1 TO 3 DO r := quot(12, i) - quot(r, 1);", ERR_NONE, "10"},
        CallCase{"IF quot(4, 2) = quot(6, 3) THEN r := 7;", ERR_NONE, "7"},
        CallCase{"q := half(3.0) * half(2.0);\n  r := int(q * 4.0);", ERR_NONE, "6"},
        CallCase{"FOR i := 1 TO 2 DO\n    r := quot(4, 2) / quot(i - 1, 1);", ERR_DIVIDE_BY_ZERO,
                 "line 3"},
        CallCase{"r := half(1.0) + quot(2, 1);", ERR_TYPE_MISMATCH, "line 2"},
        CallCase{"s := \"ab\";\n  r := size(s) * size(s);", ERR_NONE, "9"},
        // VAR parameters bound once the layout is known: one variable for two of them, a
        // parameter handed down the levels of a recursion, and a variable of another type.
        CallCase{"i := 3;\n  FOR r := 1 TO 2 DO two(i, i, r);\n  r := i;", ERR_NONE, "20"},
        CallCase{"down(i, 4);\n  down(i, 4);\n  r := i;", ERR_NONE, "20"},
        CallCase{"two(i, i, 1);\n  two(i, r, 1);\n  two(i, q, 1);", ERR_TYPE_MISMATCH,
                 "line 4"},
        // Arguments of a variable and a literal, or of literals, read as one sum: which side
        // the variable is on, wrapping, and operands that are no INTEGERs in a later call.
        CallCase{"FOR i := 1 TO 3 DO r := r * 10 + quot(10 - i, 1);", ERR_NONE, "987"},
        CallCase{"FOR i := 1 TO 3 DO r := r * 10 + quot(5 + i, i - 0);", ERR_NONE, "632"},
        CallCase{"FOR i := 1 TO 2 DO r := r * 10 + quot(9 - 4, 2 + 3);", ERR_NONE, "11"},
        CallCase{"FOR i := 1 TO 2 DO r := r * 10 + quot(-2 - 3, i);", ERR_NONE, "-52"},
        CallCase{"i := -2147483647;\n  FOR r := 1 TO 2 DO m[r - 1] := quot(i - 2, 1);\n"
                 "  r := m[1];",
                 ERR_NONE, "2147483647"},
        CallCase{"FOR i := 1 TO 2 DO r := quot(i, 1);\n  r := quot(i + 0.5, 1);",
                 ERR_TYPE_MISMATCH, "line 3"},
        CallCase{"FOR i := 1 TO 2 DO r := quot(i, 1);\n  r := quot(1, q - 1);",
                 ERR_TYPE_MISMATCH, "line 3"},
        CallCase{"i := 5;\n  FOR r := 1 TO 2 DO two(i, i, 3 - r);\n  r := i;", ERR_NONE,
                 "30"},
        // VAR parameters between ones by value, bound to one variable, then to two swapped.
        CallCase{"i := 1;\n  FOR r := 1 TO 2 DO mixed(r, i, r + 1, i);\n  r := i;", ERR_NONE,
                 "243"},
        CallCase{"i := 1;\n  r := 0;\n  mixed(1, i, 2, r);\n  mixed(1, r, 2, i);\n"
                 "  mixed(1, i, 2, r);\n  r := r * 1000 + i;",
                 ERR_NONE, "32023"},
        // A call whose parameters are reset before its arguments are read: the variables
        // bound by the call before are let go by then.
        CallCase{"i := 1;\n  r := 5;\n  mixed(1, i, 2, r);\n  mixed(quot(1, 1), i, 2, i);\n"
                 "  r := r * 100 + i;",
                 ERR_NONE, "5232"}));

struct AppendCase {
  const char* statements;
  error_t error;
  const char* text;  // of s afterwards
};

class AppendTest : public RepeatedRunTest, public ::testing::WithParamInterface<AppendCase> {};

// Appending to a variable where it stands gives what the copying evaluation gives, errors
// included: a right-hand side that calls a routine or goes on after the variable is no append
// of a variable.
TEST_P(AppendTest, GivesTheTextAndErrorOfTheFullEvaluation) {
  const AppendCase& c = GetParam();
  ASSERT_EQ(Run("VAR INTEGER i, o[]; CHAR s[], t[], f[3];\n"
                "FUNCTION text() CHAR[];\nBEGIN\n  RETURN \"cd\";\nEND;\n"
                "PROCEDURE nothing();\nBEGIN\nEND;\n"
                "FUNCTION numbers() INTEGER[];\nVAR INTEGER r[];\nBEGIN\n  r[1] := 7;\n"
                "  RETURN r;\nEND;",
                true),
            0);
  std::string text = std::string("BEGIN\n  s := \"ab\";\n  ") + c.statements + "\nEND;";
  EXPECT_EQ(Run(text), c.error) << c.statements;
  EXPECT_EQ(Global("s")->ToString(), c.text) << c.statements;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AppendTest,
    ::testing::Values(
        AppendCase{"FOR i := 1 TO 3 DO s := s + \"xy\";", ERR_NONE, "abxyxyxy"},
        AppendCase{"s := s + s;\n  s := s + s;", ERR_NONE, "abababab"},
        AppendCase{"t := \"c\";\n  s := s + t;\n  t := \"d\";\n  s := s + t;", ERR_NONE, "abcd"},
        AppendCase{"s := s + \"\";\n  i := sizeof(s);\n  s := s + string(i);", ERR_NONE, "ab3"},
        AppendCase{"s := s + \"\\\"q\";", ERR_NONE, "ab\"q"},
        AppendCase{"s := s + 'c';", ERR_TYPE_MISMATCH, "ab"},
        AppendCase{"s := s + 1;", ERR_TYPE_MISMATCH, "ab"},
        AppendCase{"f := f + \"x\";", ERR_TYPE_MISMATCH, "ab"},
        AppendCase{"s := s + \"c\" + \"d\";", ERR_NONE, "abcd"},
        AppendCase{"s := s + text();", ERR_NONE, "abcd"},
        AppendCase{"FOR i := 1 TO 2 DO s := s + text();", ERR_NONE, "abcdcd"},
        AppendCase{"s := s + text;", ERR_EXPECTED_OPEN_PAREN, "ab"},
        AppendCase{"s := s + nothing();", ERR_PROCEDURE_IN_EXPRESSION, "ab"},
        AppendCase{"s := s + nothing;", ERR_PROCEDURE_IN_EXPRESSION, "ab"},
        AppendCase{"t := \"c\";\n  s := s + t(1);", ERR_EXPECTED_TERMINATOR, "abc"},
        AppendCase{"o := o + numbers();\n  s := s + string(sizeof(o)) + string(o[2]);", ERR_NONE,
                   "ab37"}));

}  // namespace
}  // namespace zarn::testing
