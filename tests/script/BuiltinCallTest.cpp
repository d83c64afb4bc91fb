// Builtin calls: the mode check, empty slots, argument evaluation and fetchers, the exception
// mapping, `error_code` with its box, the trace writer and the turn-direction test. The
// handlers here are test handlers registered under builtin names.
#include <climits>
#include <stdexcept>

#include "InterpreterFixture.h"
#include "platform/Exceptions.h"

namespace zarn::testing {
namespace {

// Handlers call this before they ask for check mode, so a wrong count is also found while code is
// only being checked, as in a procedure that is never called.
void RequireCount(const CArgList& arguments, std::size_t count) {
  if (arguments.size() != count) throw CzARNPLError(ERR_PARAMETER_COUNT);
}

// "abs": its INTEGER argument.
void Echo(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t at = 0;
  // Fetched before the mode test, so the argument's type is verified in check mode too; only the
  // value is left unused there.
  std::int32_t value = interpreter.GetArgInt(arguments, at);
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_INTEGER, 0, 0);
    return;
  }
  result.SetInteger(value);
}

// "assert": sets `error_code` to its argument and answers 0.
void Fail(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t at = 0;
  std::int32_t code = interpreter.GetArgInt(arguments, at);
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_INTEGER, 0, 0);
    return;
  }
  // Recording a status does not throw: the handler still answers 0 and the script carries on,
  // unlike a thrown error, which ends it.
  interpreter.SetErrorCode(code);
  result.SetInteger(0);
}

// "mkdir": reports a status, then stops the script anyway.
void ReportThenThrow(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  result.SetInteger(0);
  // The result already has its INTEGER type here, which is all a check needs. Going on would make
  // the check itself fail with the error meant for the run.
  if (interpreter.IsCheckMode()) return;
  interpreter.SetErrorCode(ERR_DISK_FULL);
  throw CzARNPLError(ERR_FILE, "detail that is dropped");
}

// "uuid": forgets to type its result when it runs.
void Untyped(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  // The STRING type given in check mode lets an assignment to a CHAR array pass the check, so the
  // invalid value only shows up when the call really runs.
  if (interpreter.IsCheckMode()) result.SetType(SV_STRING, 1, 0);
}

// "left": fetches two arguments whatever it was given.
void TwoFetches(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // There is no count check here on purpose: with `left(1)` the first fetch moves `at` past the
  // only argument, and the second fetch itself has to raise the count error.
  std::size_t at = 0;
  interpreter.GetArgInt(arguments, at);
  interpreter.GetArgInt(arguments, at);
  result.SetInteger(0);
}

void ThrowBadAlloc(CScriptInterpreter&, CArgList&, CScriptValue&) { throw std::bad_alloc(); }
void ThrowRuntime(CScriptInterpreter&, CArgList&, CScriptValue&) {
  throw std::runtime_error("x");
}
// Not a CzARNPLError, so its diskFull cause is not turned into a disk error number; the script
// sees ERR_EXCEPTION.
void ThrowFileException(CScriptInterpreter&, CArgList&, CScriptValue&) {
  throw CFileException(CFileException::diskFull, 0, "f");
}

// "create" (TML) and "create_type" (TDL): an OID.
void MakeObject(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_OID, 0, 0);
    return;
  }
  // Static, so the address handed out as an OID stays valid after the handler returns. Every call
  // answers the same one.
  static int object;
  result.SetOid(&object);
}

// The names only have to exist in the builtin table; the handlers do not do what the names say.
// `exec` and `get_error_str` must stay out of this list, because tests below rely on their slots
// being empty.
const BuiltinRegistration kTestHandlers[] = {
    {"abs", Echo},          {"assert", Fail},         {"mkdir", ReportThenThrow},
    {"uuid", Untyped},      {"left", TwoFetches},     {"format", ThrowBadAlloc},
    {"mail", ThrowRuntime}, {"split", ThrowFileException}, {"create", MakeObject},
    {"create_type", MakeObject},
};

class BuiltinCallTest : public InterpreterFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(interpreter.RegisterBuiltins(kTestHandlers)); }
  // The pointer from Global is used unchecked, so the name must be a global that exists after the
  // run. Tests that read globals this way pass true as Run's second argument.
  std::int32_t IntegerOf(const char* name) { return Global(name)->GetInteger(); }
};

TEST_F(BuiltinCallTest, RegistrationRefusesUnknownNamesAndRegistersNothingThen) {
  // TML slots: the interpreter fills only the general ones itself.
  const BuiltinRegistration entries[] = {{"exec", Echo}, {"no_such_builtin", Echo}};
  // The valid `exec` comes first, so registering entry by entry until the unknown name turned up
  // would leave its slot filled. The slot must still be empty, and `abs` must keep the handler
  // from SetUp.
  EXPECT_FALSE(interpreter.RegisterBuiltins(entries));
  EXPECT_EQ(interpreter.GetBuiltinHandler(kFirstBuiltinId + CBuiltinTable::SlotOf("exec")),
            nullptr);
  EXPECT_EQ(interpreter.GetBuiltinHandler(kFirstBuiltinId + CBuiltinTable::SlotOf("abs")), &Echo);
}

TEST_F(BuiltinCallTest, TmlBuiltinsFailInTdlModeAndTdlBuiltinsInTmlMode) {
  EXPECT_EQ(Run("VAR OID o; BEGIN o := create(); END;"), ERR_TML_IN_TDL_MODE);
  // Also a builtin without a handler is refused for its mode first.
  EXPECT_EQ(Run("VAR OID o; BEGIN o := exec(); END;"), ERR_TML_IN_TDL_MODE);
  EXPECT_EQ(Run("VAR OID o; BEGIN o := create_type(); END;"), ERR_NONE);
  UseModel();
  EXPECT_EQ(Run("VAR OID o; BEGIN o := create_type(); END;"), ERR_TDL_IN_TML_MODE);
  EXPECT_EQ(Run("VAR OID o; BEGIN o := set_debug(1); END;"), ERR_TDL_IN_TML_MODE);
  EXPECT_EQ(Run("VAR OID o; BEGIN o := create(); END;"), ERR_NONE);
}

TEST_F(BuiltinCallTest, AModeErrorIsFoundInCodeThatDoesNotRun) {
  // The branch not taken is still passed over in check mode, and the builtin's mode is tested
  // there as well.
  EXPECT_EQ(Run("VAR OID o; BEGIN IF FALSE THEN o := create(); END;"), ERR_TML_IN_TDL_MODE);
}

TEST_F(BuiltinCallTest, ASlotWithoutAHandlerFailsWithTwoAndNamesTheBuiltin) {
  UseModel();  // a TML builtin, which nothing registers in these tests
  EXPECT_EQ(Run("VAR INTEGER i;\nBEGIN\n  i := get_error_str(1);\nEND;"), ERR_EXCEPTION);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(LastBox().find("ZARN-PL Error: 2 Exception occurred on or before line 3\ntest\n"),
            std::string::npos);
  EXPECT_NE(LastBox().find("get_error_str"), std::string::npos);
}

TEST_F(BuiltinCallTest, AWrongArgumentCountFailsAlreadyWhenTheProcedureIsDeclared) {
  EXPECT_EQ(Run("VAR INTEGER i;\nPROCEDURE never();\nBEGIN\n  i := abs(1, 2);\nEND;\n"),
            ERR_PARAMETER_COUNT);
  EXPECT_EQ(LastBox(),
            "ZARN-PL Error: 55 Incorrect Number of Parameters Specified on or before line 4\ntest");
}

TEST_F(BuiltinCallTest, ParenthesesAreRequired) {
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := abs 1; END;"), ERR_EXPECTED_OPEN_PAREN);
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := abs(1; END;"), ERR_EXPECTED_CLOSE_PAREN_ARGS);
  // A line break before the closing parenthesis counts the same as a missing parenthesis.
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := abs(1\n); END;"), ERR_EXPECTED_CLOSE_PAREN_ARGS);
}

TEST_F(BuiltinCallTest, AStatusIsShownWithTheLineOfTheCallAndTheScriptGoesOn) {
  // A script that reaches its end with a status left in `error_code` returns 1000 plus that
  // status, here 1000 + 139. An error that stops the script returns its plain number, such as
  // ERR_FILE for `mkdir` below.
  int result = Run("VAR INTEGER ok, after;\nBEGIN\n  ok := assert(139);\n  after := 1;\nEND;", true);
  EXPECT_EQ(result, 1139);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "ZARN-PL Error: 139 ASSERTION failed on or before line 3\ntest"});
  EXPECT_EQ(IntegerOf("after"), 1);
  EXPECT_EQ(IntegerOf("error_code"), 139);
}

TEST_F(BuiltinCallTest, BelowTraceLevelZeroAStatusIsNotShown) {
  interpreter.SetTraceLevel(-1);
  EXPECT_EQ(Run("VAR INTEGER ok; BEGIN ok := assert(139); END;"), 1139);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(BuiltinCallTest, ArgumentsSeeThePreviousCallsStatus) {
  // The argument is evaluated before the call to abs resets the status: `seen` gets 77, then abs
  // succeeds, `error_code` is 0 and so is the result of the run.
  ASSERT_EQ(Run("VAR INTEGER ok, seen; BEGIN ok := assert(77); seen := abs(error_code); END;",
                true),
            0);
  EXPECT_EQ(IntegerOf("seen"), 77);
  EXPECT_EQ(IntegerOf("error_code"), 0);
}

TEST_F(BuiltinCallTest, AStatusLeftAmongTheArgumentsStandsUnlessTheOuterCallSetsItsOwn) {
  struct Case {
    const char* expression;
    int result;
    std::vector<std::string> boxes;
  };
  auto box = [](int code) {
    return "ZARN-PL Error: " + std::to_string(code) + " " + GetErrorText(code) +
           " on or before line 3\ntest";
  };
  // In the third case the inner assert records 5, shows its box and answers 0; abs passes the 0
  // on, and 0 + 6 makes the outer assert record 6, hence two boxes and 1006. In the fourth the
  // outer assert receives 0 and records that, so the run returns 0 although box 5 was already
  // shown.
  const Case cases[] = {
      // abs succeeds: the inner status stands, and its box is not shown twice.
      {"abs(assert(5))", 1005, {box(5)}},
      {"abs(abs(assert(5)))", 1005, {box(5)}},
      // The outer call sets a status of its own (the inner assert answers 0), or clears it.
      {"assert(abs(assert(5)) + 6)", 1006, {box(5), box(6)}},
      {"assert(abs(assert(5)))", 0, {box(5)}},
  };
  for (const Case& c : cases) {
    // The boxes pile up in the shared `ui`, so they are emptied before each case.
    ui.boxes.clear();
    EXPECT_EQ(Run(std::string("VAR INTEGER ok;\nBEGIN\n  ok := ") + c.expression + ";\nEND;"),
              c.result)
        << c.expression;
    EXPECT_EQ(Boxes(), c.boxes) << c.expression;
  }
}

TEST_F(BuiltinCallTest, CheckModeLeavesErrorCodeAlone) {
  // The call to abs is only checked, never run. If checking reset the status as a real call does,
  // `e` would be 0 instead of 9.
  ASSERT_EQ(Run("VAR INTEGER ok, e;\nBEGIN\n  ok := assert(9);\n  IF FALSE THEN ok := abs(1);\n"
                "  e := error_code;\nEND;",
                true),
            1009);
  EXPECT_EQ(IntegerOf("e"), 9);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(BuiltinCallTest, AThrowAfterAStatusEndsTheStatementWithTheThrownNumberOnly) {
  EXPECT_EQ(Run("VAR INTEGER ok;\nBEGIN\n  ok := mkdir();\nEND;"), ERR_FILE);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ZARN-PL Error: 105 File error on or before line 3\ntest"});
}

TEST_F(BuiltinCallTest, ExceptionsOfOtherKindsBecomeMemoryOrExceptionErrors) {
  EXPECT_EQ(Run("VAR CHAR s[]; BEGIN s := format(\"a\"); END;"), ERR_MEMORY);
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := mail(); END;"), ERR_EXCEPTION);
  EXPECT_EQ(Run("VAR CHAR s[]; BEGIN s := split(\"a\"); END;"), ERR_EXCEPTION);
}

TEST_F(BuiltinCallTest, AnUntypedResultInAnExpressionIsAnInvalidValue) {
  EXPECT_EQ(Run("VAR CHAR s[]; BEGIN s := uuid(); END;"), ERR_ASSIGN_TO_INVALID);
  // Used as a statement its result is dropped.
  EXPECT_EQ(Run("BEGIN uuid(); END;"), 0);
}

TEST_F(BuiltinCallTest, FetchingPastTheLastArgumentIsACountError) {
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := left(1); END;"), ERR_PARAMETER_COUNT);
}

TEST_F(BuiltinCallTest, FetchersRefuseOtherTypesAndArrays) {
  // Nothing is converted for the handler: 1.5 is not cut to 1, TRUE does not count as 1, and an
  // array does not stand for its first element.
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := abs(1.5); END;"), ERR_PARAMETER_TYPE);
  EXPECT_EQ(Run("VAR INTEGER i, a[2]; BEGIN i := abs(a); END;"), ERR_PARAMETER_TYPE);
  EXPECT_EQ(Run("VAR INTEGER i; BEGIN i := abs(TRUE); END;"), ERR_PARAMETER_TYPE);
}

TEST_F(BuiltinCallTest, AnUnknownArgumentPassesTheFetchersInCheckMode) {
  UseModel();
  // `p` is declared but not called, so there is no object to give `o.Weight` a type. The fetcher
  // lets the unknown value through, and Echo still types its result as INTEGER.
  EXPECT_EQ(Run("VAR INTEGER i;\nPROCEDURE p(OID o);\nBEGIN\n  i := abs(o.Weight);\nEND;"), 0);
}

TEST_F(BuiltinCallTest, WriteTraceGoesToTheMessageWindowInTmlAndToStandardOutputInTdl) {
  UseModel();
  interpreter.SetTraceLevel(2);
  ASSERT_EQ(Run("PROCEDURE p(INTEGER n, CHAR s[]);\nBEGIN\nEND;\nBEGIN\n  p(1, \"x\");\n"
                "  p(2, \"\");\nEND;"),
            0);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"executing procedure - p(1, \"x\");",
                                                  "executing procedure - p(2, \"\");", ""}));
  program.SetModel(nullptr);
  // Global variables have to be declared before the first function. This run fails on that order
  // and adds no trace, as the single line expected in `out.text` shows.
  ASSERT_EQ(Run("FUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  RETURN n;\nEND;\n"
                "VAR INTEGER i;\nBEGIN\n  i := f(3);\nEND;"),
            ERR_UNEXPECTED_SYMBOL);
  ASSERT_EQ(Run("VAR INTEGER i;\nFUNCTION f(INTEGER n) INTEGER;\nBEGIN\n  RETURN n;\nEND;\n"
                "BEGIN\n  i := f(3);\nEND;"),
            0);
  EXPECT_EQ(out.text, "executing function  - f(3);\n");
}

// Three points and the expected answer: the sign of the cross product of the steps from the first
// point to the other two. For (0,0), (10,0), (10,10) it is 10 * 10 - 0 * 10 = 100, so 1. When all
// three lie on one line, the answer is 1 for a third point beyond the second, 0 for one between
// them and -1 for one behind the first.
struct Turn {
  int x0, y0, x1, y1, x2, y2;
  int expected;
};

class TurnDirectionTest : public ::testing::TestWithParam<Turn> {};

TEST_P(TurnDirectionTest, GivesTheOrientation) {
  const Turn& t = GetParam();
  EXPECT_EQ(GetTurnDirection(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2), t.expected);
}

// In the first of the wide cases both steps are 4294967295 long, so the cross product is about
// -1.8e19. That is outside even a signed 64-bit integer, so widening the differences to 64 bits is
// not enough for the products.
INSTANTIATE_TEST_SUITE_P(
    Points, TurnDirectionTest,
    ::testing::Values(Turn{0, 0, 10, 0, 10, 10, 1}, Turn{0, 0, 10, 0, 10, -10, -1},
                      Turn{0, 0, 10, 0, 20, 0, 1}, Turn{0, 0, 10, 0, 5, 0, 0},
                      Turn{0, 0, 10, 0, -5, 0, -1},
                      // Values whose differences and products leave 32 bits.
                      Turn{INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN, -1},
                      Turn{INT_MIN, 0, INT_MAX, 0, INT_MIN, 1, 1},
                      Turn{INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, 0},
                      Turn{0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN, -1}));

}  // namespace
}  // namespace zarn::testing
