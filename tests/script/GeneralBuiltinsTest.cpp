// The general builtins as scripts call them: argument counts and types, check-mode result
// types, results, `error_code` and its boxes, and the effects on output, mail, the script
// server, directories and random numbers.
#include <climits>
#include <filesystem>

#include "InterpreterFixture.h"
#include "platform/Mailer.h"
#include "platform/Random.h"

namespace zarn::testing {
namespace {

// Runs expressions and short scripts through the interpreter and compares values, types, errors,
// output and boxes. Expressions go through Eval, mostly from the tables of EvalCase; statements go
// through Run, which keeps its globals when its second argument is true, so that Global or a later
// run can read them. Run gives 0 for success, the plain code of an error that stops the script, or
// 1000 plus the code when the script ran through but its last builtin statement had failed. Mail
// and the clock are replaced by test doubles whose destructors put the previous ones back.
class GeneralBuiltinsTest : public InterpreterFixture {
 protected:
  // The interpreter registers them itself.

  int ErrorCode() { return Global("error_code")->GetInteger(); }
};

// One expression with the result it must give. For a case that expects an error the test ends
// after comparing the error, so type and shown are only filled in as 0 and "".
struct EvalCase {
  const char* expression;
  error_t error;
  std::uint32_t type;
  std::string shown;
};

class GeneralBuiltinsEvalTest : public GeneralBuiltinsTest,
                                public ::testing::WithParamInterface<EvalCase> {};

TEST_P(GeneralBuiltinsEvalTest, GivesItsResultOrError) {
  const EvalCase& c = GetParam();
  CScriptValue value;
  ASSERT_EQ(Eval(c.expression, value), c.error) << c.expression;
  if (c.error != ERR_NONE) return;
  EXPECT_EQ(value.Type(), c.type) << c.expression;
  EXPECT_EQ(value.ToString(), c.shown) << c.expression;
  // A conversion that finds no number, such as int("abc"), is a result and no failure, so
  // error_code must be 0 here too.
  EXPECT_EQ(ErrorCode(), 0) << c.expression;
}

constexpr std::uint32_t kInt = SV_INTEGER, kReal = SV_REAL, kChar = SV_CHAR, kStr = SV_STRING;

// CHAR is signed: char(200) reads back as 200 - 256 = -56. The smallest INTEGER is written as
// -2147483647 - 1, because 2147483648 alone does not fit an INTEGER. char(TRUE) is compared inside
// the script, as its character has no readable form, and sizeof of a text counts the ending zero,
// so "abc" gives 4.
INSTANTIATE_TEST_SUITE_P(
    Conversions, GeneralBuiltinsEvalTest,
    ::testing::Values(EvalCase{"real(2)", ERR_NONE, kReal, "2.000000"},
                      EvalCase{"real(char(200))", ERR_NONE, kReal, "-56.000000"},
                      EvalCase{"real(TRUE)", ERR_NONE, kReal, "1.000000"},
                      EvalCase{"real(\"2.5\")", ERR_NONE, kReal, "2.500000"},
                      EvalCase{"real(\" -1e3x\")", ERR_NONE, kReal, "-1000.000000"},
                      EvalCase{"real(1.5)", ERR_NONE, kReal, "1.500000"},
                      EvalCase{"char(321)", ERR_NONE, kChar, "A"},
                      EvalCase{"char(65.9)", ERR_NONE, kChar, "A"},
                      EvalCase{"char(TRUE) = char(1)", ERR_NONE, SV_BOOL, "true"},
                      EvalCase{"int(char(real(\"nan\")))", ERR_NONE, kInt, "0"},
                      EvalCase{"string(42)", ERR_NONE, kStr, "42"},
                      EvalCase{"string(TRUE)", ERR_NONE, kStr, "true"},
                      EvalCase{"string('x')", ERR_NONE, kStr, "x"},
                      EvalCase{"string(0.5)", ERR_NONE, kStr, "0.500000"},
                      EvalCase{"int(\"12abc\")", ERR_NONE, kInt, "12"},
                      EvalCase{"int(\"abc\")", ERR_NONE, kInt, "0"},
                      EvalCase{"int(\"99999999999\")", ERR_NONE, kInt, "2147483647"},
                      EvalCase{"int(-2.9)", ERR_NONE, kInt, "-2"},
                      EvalCase{"int(real(\"1e300\"))", ERR_NONE, kInt, "-2147483648"},
                      EvalCase{"int(real(\"-inf\"))", ERR_NONE, kInt, "-2147483648"},
                      EvalCase{"int(2147483647.5)", ERR_NONE, kInt, "2147483647"},
                      EvalCase{"int(real(\"nan\"))", ERR_NONE, kInt, "-2147483648"},
                      EvalCase{"int(char(255))", ERR_NONE, kInt, "-1"},
                      EvalCase{"int(FALSE)", ERR_NONE, kInt, "0"},
                      EvalCase{"abs(-5)", ERR_NONE, kInt, "5"},
                      EvalCase{"abs(-2147483647 - 1)", ERR_NONE, kInt, "-2147483648"},
                      EvalCase{"sizeof(\"abc\")", ERR_NONE, kInt, "4"},
                      EvalCase{"sizeof(\"\")", ERR_NONE, kInt, "1"},
                      EvalCase{"string(\"abc\")", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"real('a') = 97.0", ERR_NONE, SV_BOOL, "true"},
                      EvalCase{"char(\"a\")", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"int(uuid() = uuid())", ERR_NONE, kInt, "0"},
                      EvalCase{"sizeof(1)", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"abs(1.5)", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"real()", ERR_PARAMETER_COUNT, 0, ""},
                      EvalCase{"int(1, 2)", ERR_PARAMETER_COUNT, 0, ""},
                      EvalCase{"print(1)", ERR_PROCEDURE_IN_EXPRESSION, 0, ""}));

// The added "|" marks where the trimmed text ends, so blanks that must remain are visible in the
// expected value. sizeof(mid("abcdef", 4, 9)) is 3: the length is cut to "ef", and the ending zero
// counts. A single CHAR is not accepted where a text is wanted.
INSTANTIATE_TEST_SUITE_P(
    Strings, GeneralBuiltinsEvalTest,
    ::testing::Values(EvalCase{"to_upper(\"abC1\")", ERR_NONE, kStr, "ABC1"},
                      EvalCase{"to_lower(\"AbC1\")", ERR_NONE, kStr, "abc1"},
                      EvalCase{"replace(\"a.b.c\", '.', '/')", ERR_NONE, kStr, "a/b/c"},
                      EvalCase{"trim_left(\"  x  \") + \"|\"", ERR_NONE, kStr, "x  |"},
                      EvalCase{"trim_right(\"  x  \") + \"|\"", ERR_NONE, kStr, "  x|"},
                      EvalCase{"trim(\" \tx\t \")", ERR_NONE, kStr, "x"},
                      EvalCase{"format(\"  my type.name \")", ERR_NONE, kStr, "MyType.Name"},
                      EvalCase{"format(\"name\")", ERR_NONE, kStr, "Name"},
                      EvalCase{"format(\"a.b\")", ERR_NONE, kStr, "A.B"},
                      EvalCase{"split(\"myType_name\")", ERR_NONE, kStr, "my Type name"},
                      EvalCase{"split(\"ABC\")", ERR_NONE, kStr, "ABC"},
                      EvalCase{"left(\"abc\", 2)", ERR_NONE, kStr, "ab"},
                      EvalCase{"left(\"abc\", -5)", ERR_NONE, kStr, "abc"},
                      EvalCase{"right(\"abc\", -2147483647 - 1)", ERR_NONE, kStr, "abc"},
                      EvalCase{"mid(\"abcdef\", 2, 3)", ERR_NONE, kStr, "cde"},
                      EvalCase{"mid(\"abcdef\", 10, 3)", ERR_NONE, kStr, ""},
                      EvalCase{"mid(\"abcdef\", -2, -3)", ERR_NONE, kStr, "cde"},
                      EvalCase{"mid(\"abcdef\", -2147483647 - 1, 1)", ERR_NONE, kStr, ""},
                      EvalCase{"sizeof(mid(\"abcdef\", 4, 9))", ERR_NONE, kInt, "3"},
                      EvalCase{"to_upper('a')", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"replace(\"a\", \"a\", 'b')", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"left(\"abc\")", ERR_PARAMETER_COUNT, 0, ""},
                      EvalCase{"mid(\"abc\", 1)", ERR_PARAMETER_COUNT, 0, ""},
                      EvalCase{"left(\"abc\", 1.0)", ERR_PARAMETER_TYPE, 0, ""},
                      EvalCase{"trim()", ERR_PARAMETER_COUNT, 0, ""}));

TEST_F(GeneralBuiltinsTest, SizeofCountsElementsAndRows) {
  // The run is kept because the Eval below still needs r.
  ASSERT_EQ(Run("VAR INTEGER a[3], grid[4][2], n, rows; REAL r[]; \n"
                "BEGIN n := sizeof(a); rows := sizeof(grid); END;",
                true),
            0);
  EXPECT_EQ(Global("n")->GetInteger(), 3);
  // For two dimensions the rows are counted, 4, and not the 8 elements.
  EXPECT_EQ(Global("rows")->GetInteger(), 4);
  CScriptValue value;
  EXPECT_EQ(Eval("sizeof(r)", value), ERR_NONE);
  // An open array that nothing has been stored in already counts one element.
  EXPECT_EQ(value.GetInteger(), 1);
}

TEST_F(GeneralBuiltinsTest, PrintWritesEveryArgumentAndALineEndWhenEmpty) {
  ASSERT_EQ(Run("VAR INTEGER a[2];\n"
                "BEGIN a[1] := 7; print(1, TRUE, 2.5, 'c', \"ab\", a); print(); END;"),
            0);
  // The length 25 is given because the text "ab" is printed with its zero byte, at which a plain
  // string literal would be cut off. The line end comes from the empty print alone.
  EXPECT_EQ(out.text, std::string("1 1 2.500000 c ab\0 0 7  \n", 25));
}

TEST_F(GeneralBuiltinsTest, CheckModeDeclaresResultTypesAndDoesNothing) {
  std::string folder = std::filesystem::temp_directory_path() / "zarn-never-made";
  // A folder left behind by an earlier run would make the last check fail although nothing was
  // created now.
  std::filesystem::remove_all(folder);
  // The procedure is only checked: its assignments need the right result types, and none of
  // its calls may have an effect.
  std::string text =
      "VAR INTEGER i; REAL r; CHAR c, s[]; OID f;\n"
      "PROCEDURE never();\nBEGIN\n"
      "  r := real(1); c := char(1); s := string(1); i := int(\"1\");\n"
      "  s := to_upper(s) + to_lower(s) + replace(s, 'a', 'b') + trim_left(s);\n"
      "  s := trim_right(s) + trim(s) + format(s) + split(s) + left(s, 1) + right(s, 1);\n"
      "  s := mid(s, 1, 1) + uuid() + input(f);\n"
      "  i := abs(1) + sizeof(s) + assert(FALSE) + remote_commands(TRUE) + mkdir(\"" +
      folder + "\");\n"
      "  i := mail(\"t\", \"s\") + random() + close(f) + close_all() + output(f, 1);\n"
      "  f := open(\"" + folder + "\", 'w');\n"
      "  print(\"never\");\n"
      "END;\nBEGIN\nEND;";
  // The run succeeds only if each assignment in the procedure accepts the type that its builtin
  // declares in check mode. The procedure is never called, so a box, output or a folder afterwards
  // would mean that a check had carried out its call.
  EXPECT_EQ(Run(text), 0) << LastBox();
  EXPECT_EQ(out.text, "");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(GeneralBuiltinsTest, ArgumentErrorsStopAProcedureAlreadyWhenChecked) {
  // p is never called: the wrong argument count is found while its body is checked, and that is
  // enough to stop the script.
  EXPECT_EQ(Run("PROCEDURE p();\nBEGIN\n  left(\"a\");\nEND;\nBEGIN\nEND;"),
            ERR_PARAMETER_COUNT);
  EXPECT_EQ(Run("PROCEDURE p();\nBEGIN\n  mkdir(1);\nEND;\nBEGIN\nEND;"), ERR_PARAMETER_TYPE);
  EXPECT_EQ(Run("BEGIN\n  random(1, 2);\nEND;"), ERR_PARAMETER_COUNT);
  EXPECT_EQ(Run("BEGIN\n  mail(\"only text\");\nEND;"), ERR_PARAMETER_COUNT);
  EXPECT_EQ(Run("BEGIN\n  remote_commands(1);\nEND;"), ERR_PARAMETER_TYPE);
  EXPECT_EQ(Run("BEGIN\n  close_all(1);\nEND;"), ERR_PARAMETER_COUNT);
}

TEST_F(GeneralBuiltinsTest, FailedAssertionSetsErrorCodeShowsItAndGoesOn) {
  // error_code is copied into seen before the next assertion. That one succeeds, which is why the
  // run as a whole ends with 0 although the first assertion failed.
  ASSERT_EQ(Run("VAR INTEGER r, seen, after;\n"
                "BEGIN\n  r := assert(FALSE);\n  seen := error_code;\n"
                "  after := assert(TRUE);\nEND;",
                true),
            0);
  EXPECT_EQ(Global("r")->GetInteger(), 0);
  EXPECT_EQ(Global("seen")->GetInteger(), ERR_ASSERTION_FAILED);
  EXPECT_EQ(Global("after")->GetInteger(), 1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 139 ASSERTION failed on or before line 3\ntest");
  // With no later success the failure decides the result: 1000 + 139 = 1139.
  EXPECT_EQ(Run("BEGIN\n  assert(FALSE);\nEND;"), 1000 + ERR_ASSERTION_FAILED);
}

TEST_F(GeneralBuiltinsTest, AFailureAmongAnotherBuiltinsArgumentsDecidesTheRun) {
  // int succeeds, but the assertion it converts failed: a definition script ending so drops
  // its meta-model.
  EXPECT_EQ(Run("VAR INTEGER r;\nBEGIN\n  r := int(assert(FALSE));\nEND;"),
            1000 + ERR_ASSERTION_FAILED);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "ZARN-PL Error: 139 ASSERTION failed on or before line 3\ntest"});
}

TEST_F(GeneralBuiltinsTest, PrintShowsTheStatusOfTheCallBeforeIt) {
  // The argument is read before print sets a status of its own, so it still shows 139. The run
  // ends with 0 because print, the last builtin called, succeeded.
  EXPECT_EQ(Run("VAR INTEGER r;\nBEGIN\n  r := assert(FALSE);\n  print(error_code);\nEND;"), 0);
  EXPECT_EQ(out.text, "139 ");
}

TEST_F(GeneralBuiltinsTest, UuidIsANewStandardText) {
  CScriptValue first, second;
  ASSERT_EQ(Eval("uuid()", first), ERR_NONE);
  ASSERT_EQ(Eval("uuid()", second), ERR_NONE);
  // A UUID text has 36 characters, and Count includes the ending zero. Its first group has 8
  // digits, which puts a dash at index 8.
  EXPECT_EQ(first.Count(), 37u);
  EXPECT_EQ(first.ToString()[8], '-');
  EXPECT_NE(first.ToString(), second.ToString());
  EXPECT_EQ(Eval("uuid(1)", first), ERR_PARAMETER_COUNT);
}

TEST_F(GeneralBuiltinsTest, RemoteCommandsSwitchTheDocumentsServer) {
  // The model has to be set before the run; without one the same calls give 0, as the next test
  // shows.
  UseModel();
  ASSERT_EQ(Run("VAR INTEGER a, b, c;\n"
                "BEGIN a := remote_commands(TRUE); b := remote_commands(TRUE, \"4000\");\n"
                "  c := remote_commands(FALSE); END;",
                true),
            0);
  // The log shows the order of the effects: the second start reaches the model without a stop in
  // between, and a call without a port is logged as "default".
  EXPECT_EQ(model.log, (std::vector<std::string>{"start server default", "start server 4000",
                                                  "stop server"}));
  EXPECT_EQ(Global("a")->GetInteger(), 1);
  EXPECT_EQ(Global("b")->GetInteger(), 1);
  EXPECT_EQ(Global("c")->GetInteger(), 1);
}

TEST_F(GeneralBuiltinsTest, RemoteCommandsWithoutADocumentDoNothing) {
  CScriptValue value;
  ASSERT_EQ(Eval("remote_commands(TRUE, \"4000\")", value), ERR_NONE);
  // With no model there is nothing to start. That shows only in the result 0; error_code stays 0
  // and the script goes on.
  EXPECT_EQ(value.GetInteger(), 0);
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_EQ(Eval("remote_commands(FALSE)", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 0);
}

// A document whose server cannot listen.
class DeafModel final : public IScriptModel {
 public:
  error_t AccessProperty(void*, const char*, CScriptValue&, bool) override {
    return ERR_ILLEGAL_INSTANCE;
  }
  error_t NotifyInstanceChanged(void*, bool) override { return ERR_ILLEGAL_INSTANCE; }
  // The error returned here does not reach the script as an error: the test below sees the result
  // 0 with error_code 0.
  error_t StartRemoteCommands(const char*) override { return ERR_REMOTE_ACCEPT_FAILED; }
  void StopRemoteCommands() override {}
};

TEST_F(GeneralBuiltinsTest, RemoteCommandsThatCannotListenGiveZero) {
  DeafModel deaf;
  program.SetModel(&deaf);
  CScriptValue value;
  ASSERT_EQ(Eval("remote_commands(TRUE)", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 0);
  EXPECT_EQ(ErrorCode(), 0);
  // deaf is destroyed when this test body ends, while program belongs to the fixture and lives
  // longer, so its pointer is taken back first.
  program.SetModel(nullptr);
}

TEST_F(GeneralBuiltinsTest, MkdirCreatesOneLevel) {
  // mkdtemp writes the generated name over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/zarn-gb-mkdir-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  CScriptValue value;
  // The order matters: the second case repeats the first and meets a folder that exists, which
  // still gives 1. The third gives 0 because its parent "a" is missing and only the last level is
  // created.
  struct Case {
    std::string path;
    std::int32_t result;
  } cases[] = {{folder + "/made", 1}, {folder + "/made", 1}, {folder + "/a/b", 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(Eval("mkdir(\"" + c.path + "\")", value), ERR_NONE);
    EXPECT_EQ(value.GetInteger(), c.result) << c.path;
    EXPECT_EQ(ErrorCode(), 0);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/made"));
  std::filesystem::remove_all(folder);
}

class RecordingMailer final : public IMailer {
 public:
  // Installs itself as the mailer and remembers the one before. previous_ is declared last, so
  // sent and answer are already initialised when SetMailer receives this object.
  RecordingMailer() : previous_(SetMailer(this)) {}
  // Without this, mail sent by a later test would reach a destroyed object.
  ~RecordingMailer() override { SetMailer(previous_); }
  MailResult Send(const MailMessage& message) override {
    sent.push_back(message);
    return answer;
  }
  std::vector<MailMessage> sent;
  MailResult answer = MailResult::Sent;

 private:
  IMailer* previous_;
};

TEST_F(GeneralBuiltinsTest, MailHandsTextSubjectAndRecipientOver) {
  RecordingMailer mailer;
  CScriptValue value;
  ASSERT_EQ(Eval("mail(\"the text\", \"the subject\")", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);
  ASSERT_EQ(Eval("mail(\"t\", \"s\", \"Ann\")", value), ERR_NONE);
  ASSERT_EQ(mailer.sent.size(), 2u);
  EXPECT_EQ(mailer.sent[0].text, "the text");
  EXPECT_EQ(mailer.sent[0].subject, "the subject");
  // A call without a third argument leaves the recipient empty instead of failing.
  EXPECT_EQ(mailer.sent[0].recipient, "");
  EXPECT_EQ(mailer.sent[1].recipient, "Ann");
  EXPECT_EQ(mailer.sent[1].attachment, "");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(GeneralBuiltinsTest, MailThatCannotBeHandedOverReportsWhy) {
  RecordingMailer mailer;
  struct Case {
    MailResult answer;
    int errorCode;
  } cases[] = {{MailResult::Unavailable, ERR_MAIL_INIT_FAILED},
               {MailResult::Failed, ERR_MAIL_SEND_FAILED}};
  // Kept, so that r and e exist for both runs of the loop and can be read after each.
  ASSERT_EQ(Run("VAR INTEGER r, e;\nBEGIN\nEND;", true), 0);
  for (const Case& c : cases) {
    mailer.answer = c.answer;
    // r is set to 7 first, so the 0 found afterwards must come from mail. Reading error_code calls
    // no builtin and leaves the failure to decide the result.
    EXPECT_EQ(Run("BEGIN\n  r := 7;\n  r := mail(\"t\", \"s\");\n  e := error_code;\nEND;"),
              1000 + c.errorCode);
    EXPECT_EQ(Global("r")->GetInteger(), 0);
    EXPECT_EQ(Global("e")->GetInteger(), c.errorCode);
  }
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "ZARN-PL Error: 141 Mail sending failed on or before line 3\ntest");
}

// The clock is a function without arguments, so the second it reports is kept here, where a test
// can set it.
std::int64_t g_second = 0;
std::int64_t TestClock() { return g_second; }

// Replaces the seconds clock for one test and puts the previous one back afterwards, so that
// random numbers depend on g_second alone.
class RandomTest : public GeneralBuiltinsTest {
 protected:
  RandomTest() : previous_(SetSecondsClock(&TestClock)) {}
  ~RandomTest() override { SetSecondsClock(previous_); }
  std::int32_t Draw(const std::string& call) {
    CScriptValue value;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
    // cannot stand in a function that returns one.
    EXPECT_EQ(Eval(call, value), ERR_NONE);
    return value.GetInteger();
  }

 private:
  SecondsClock previous_;
};

TEST_F(RandomTest, RepeatsWithinASecondAndStaysInRange) {
  g_second = 1800000000;
  std::int32_t first = Draw("random(6)");
  // Each call seeds from the current second, so calls within one second repeat the same first
  // draw; the modulus is applied to it afterwards.
  EXPECT_EQ(Draw("random(6)"), first);
  EXPECT_EQ(Draw("random()"), FirstRandomAfterSeed(1800000000u));
  EXPECT_EQ(first, FirstRandomAfterSeed(1800000000u) % 6);
  // Each second is another seed, so this samples 200 first draws and checks the bounds for each of
  // them.
  for (g_second = 0; g_second < 200; ++g_second) {
    std::int32_t any = Draw("random()");
    EXPECT_GE(any, 0);
    EXPECT_LE(any, 32767);
    std::int32_t die = Draw("random(-6)");
    EXPECT_GE(die, 0);
    EXPECT_LT(die, 6);
    // The modulus has the magnitude 2147483648, above the largest draw of 32767, so the number
    // comes back unreduced.
    EXPECT_EQ(Draw("random(-2147483647 - 1)"), any);
  }
  // The loop left g_second at 200 and both calls use that seed, so they are equal only if a
  // modulus of 0 means no reduction.
  EXPECT_EQ(Draw("random(0)"), Draw("random()"));
}

}  // namespace
}  // namespace zarn::testing
