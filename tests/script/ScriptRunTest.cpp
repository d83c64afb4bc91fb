// Script runs: program texts kept or dropped, event texts, script files with their plain twins
// and scrambling, predefined symbols, context objects, error_code and nested runs of one
// program.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "InterpreterFixture.h"
#include "script/ScriptFile.h"

namespace zarn::testing {
namespace {

// "assert": sets error_code to its INTEGER argument.
void SetStatus(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  std::size_t at = 0;
  std::int32_t code = interpreter.GetArgInt(arguments, at);
  // Check mode only wants the result's type. Going on would set error_code for a call that is not
  // being executed.
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_INTEGER, 0, 0);
    return;
  }
  // The call itself returns 0; the code shows up in the run's result, and only if it is still set
  // at the end.
  interpreter.SetErrorCode(code);
  result.SetInteger(0);
}

// "exec": runs its text in the running program, kept, as a linked project's OnLoad would.
void RunKept(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  std::size_t at = 0;
  std::string text = interpreter.GetArgString(arguments, at);
  // The nested text must not run during a check, or its kept declarations would appear without the
  // call having happened.
  if (interpreter.IsCheckMode()) {
    result.SetType(SV_INTEGER, 0, 0);
    return;
  }
  // Passing the current program stacks the nested text on the running one, with the same globals
  // and error_code. A failure comes back as a plain number, so the outer script carries on.
  int status = interpreter.RunScript(text.c_str(), "nested", *interpreter.GetCurrentProgram(), true);
  result.SetInteger(status);
}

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

const BuiltinRegistration kRunHandlers[] = {
    {"assert", SetStatus}, {"exec", RunKept}, {"spawn", RunEvent}};

// Adds the three handlers to the interpreter fixture, so that scripts can set error_code and start
// runs from inside a run. Run and Event give back the run's result; Run drops its text and
// declarations unless the second argument is true.
class ScriptRunTest : public InterpreterFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(interpreter.RegisterBuiltins(kRunHandlers)); }
  bool Declared(const char* name) { return Global(name) != nullptr; }
};

TEST_F(ScriptRunTest, AnEmptyTextSucceedsAtOnce) {
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(Event(""), 0);
  EXPECT_EQ(interpreter.RunScriptFile("", program, false), 0);
  // Not even the two-byte end marker of an empty text is left behind.
  EXPECT_EQ(program.Length(), 0u);
}

TEST_F(ScriptRunTest, ANonzeroErrorCodeAtTheEndIsTheResultPlus1000) {
  interpreter.SetTraceLevel(-1);
  EXPECT_EQ(Run("VAR INTEGER ok; BEGIN ok := assert(139); END;"), 1139);
  // 5 + 1000 = 1005, which differs from the plain 5 that a run returns for an undeclared name.
  EXPECT_EQ(Event("assert(5);"), 1005);
  // Only the value at the end counts, so clearing error_code after the assert gives 0.
  EXPECT_EQ(Run("VAR INTEGER ok; BEGIN ok := assert(139); error_code := 0; END;"), 0);
}

TEST_F(ScriptRunTest, WhatANotKeptRunDeclaredIsGoneAfterwards) {
  ASSERT_EQ(Run("VAR INTEGER g;\nPROCEDURE p();\nBEGIN\nEND;\nBEGIN\n  p();\nEND;"), 0);
  EXPECT_FALSE(Declared("g"));
  EXPECT_FALSE(Declared("p"));
  EXPECT_EQ(program.Length(), 0u);
  EXPECT_EQ(Event("p();"), ERR_UNDECLARED_NAME);
}

TEST_F(ScriptRunTest, AKeptRunsProceduresServeLaterEventTexts) {
  ASSERT_EQ(Run("VAR INTEGER count;\nPROCEDURE bump(INTEGER by);\nBEGIN\n  count := count + by;\n"
                "END;",
                true),
            0);
  // count starts at 0, so 2 + 3 = 5. The event text goes after its run, while count and bump stay
  // with the kept text.
  EXPECT_EQ(Event("bump(2);\nbump(3);"), 0);
  EXPECT_EQ(Global("count")->GetInteger(), 5);
}

TEST_F(ScriptRunTest, KeepingTheSameDeclarationsTwiceFailsWith29) {
  const char* declares = "VAR INTEGER g;\nBEGIN\nEND;";
  ASSERT_EQ(Run(declares, true), 0);
  // The failed run must undo only its own work: the g of the first run has to survive, as the
  // counting further down shows.
  EXPECT_EQ(Run(declares, true), ERR_REDECLARED_VARIABLE);
  EXPECT_EQ(LastBox(),
            "ZARN-PL Error: 29 Attempt to Redeclare Existing Variable on or before line 1\ntest");
  // A text with only a main block can be kept again and again.
  EXPECT_EQ(Run("BEGIN\n  g := g + 1;\nEND;", true), 0);
  EXPECT_EQ(Run("BEGIN\n  g := g + 1;\nEND;", true), 0);
  EXPECT_EQ(Global("g")->GetInteger(), 2);
}

TEST_F(ScriptRunTest, AFailedKeptRunDropsWhatItDeclared) {
  // The mismatch comes from the main block, after g and p are declared. Asking for the text to be
  // kept does not help when the run fails.
  EXPECT_EQ(Run("VAR INTEGER g;\nPROCEDURE p();\nBEGIN\nEND;\nBEGIN\n  g := 1.5;\nEND;", true),
            ERR_TYPE_MISMATCH);
  EXPECT_FALSE(Declared("g"));
  EXPECT_FALSE(Declared("p"));
  EXPECT_EQ(program.Length(), 0u);
}

TEST_F(ScriptRunTest, ATokenizerErrorIsShownAtTheLineWhereTokenizingStopped) {
  EXPECT_EQ(Run("VAR INTEGER a;\nBEGIN\n  a := 08;\nEND;"), ERR_INVALID_OCTAL);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 32 Invalid Octal Number on or before line 3\ntest");
  EXPECT_EQ(program.Length(), 0u);
}

TEST_F(ScriptRunTest, AnEventTextWrittenAsABlockDoesNothingAndSucceeds) {
  ASSERT_EQ(Run("VAR INTEGER g;", true), 0);
  // BEGIN starts no statement of an event list, so the list ends before its first statement and
  // the result is still 0.
  EXPECT_EQ(Event("BEGIN\n  g := 1;\nEND;"), 0);
  EXPECT_EQ(Global("g")->GetInteger(), 0);
  EXPECT_EQ(Event("g := 2;\nVAR INTEGER h;\ng := 3;"), 0);
  EXPECT_EQ(Global("g")->GetInteger(), 2) << "the first non-statement ends the list";
}

TEST_F(ScriptRunTest, AnEventTextMayBeginWithLineEndsAndComments) {
  ASSERT_EQ(Run("VAR INTEGER g, h;", true), 0);
  EXPECT_EQ(Event("\n\n  g := 1;\n"), 0);
  EXPECT_EQ(Event("# sent by another program\n\nh := 2;"), 0);
  EXPECT_EQ(Global("g")->GetInteger(), 1);
  EXPECT_EQ(Global("h")->GetInteger(), 2);
  // Lines still count from the text's first line.
  EXPECT_EQ(Event("\n# note\ng := undeclared;"), ERR_UNDECLARED_NAME);
  EXPECT_EQ(LastBox(),
            "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or before line 3\n"
            "event");
}

TEST_F(ScriptRunTest, AnEventErrorShowsTheLineWithinTheEventText) {
  ASSERT_EQ(Run("VAR INTEGER g;\nPROCEDURE p();\nBEGIN\nEND;\n", true), 0);
  EXPECT_EQ(Event("g := 1;\ng := undeclared;", "menu option handler"), ERR_UNDECLARED_NAME);
  EXPECT_EQ(LastBox(),
            "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or before line 2\n"
            "menu option handler");
  // An error at the event text's very first token names the event text too.
  EXPECT_EQ(Event("undeclared := 1;", "instance event handler"), ERR_UNDECLARED_NAME);
  EXPECT_EQ(LastBox(),
            "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or before line 1\n"
            "instance event handler");
}

TEST_F(ScriptRunTest, AStatementAfterReturnInAnEventTextIsUnreachable) {
  ASSERT_EQ(Run("VAR INTEGER g;", true), 0);
  EXPECT_EQ(Event("RETURN;\ng := 1;"), ERR_UNREACHABLE_CODE);
  // A RETURN inside an IF does not make the next statement unreachable, even with a constant
  // condition. It is still carried out, so g stays 0.
  EXPECT_EQ(Event("IF TRUE THEN RETURN;\ng := 1;"), 0);
  EXPECT_EQ(Global("g")->GetInteger(), 0);
}

TEST_F(ScriptRunTest, ProceduresAnEventTextDeclaresAreDroppedWithIt) {
  EXPECT_EQ(Event("PROCEDURE stray();\nBEGIN\nEND;"), 0);
  EXPECT_FALSE(Declared("stray"));
  // Nothing left of it stands in the way, and nothing points at its removed tokens.
  EXPECT_EQ(Run("PROCEDURE stray();\nBEGIN\nEND;\nBEGIN\n  stray();\nEND;", true), 0);
  EXPECT_EQ(Event("stray();"), 0);
}

TEST_F(ScriptRunTest, RunsOfOneProgramShareErrorCodeAndTheInnerRunClearsIt) {
  UseModel();
  interpreter.SetTraceLevel(-1);
  ASSERT_EQ(Run("VAR INTEGER ok, seen;", true), 0);
  // assert sets the shared error_code to 7, spawn's run resets it to 0 and copies that into seen,
  // then 100 is added. Without the reset seen would be 107 and the outer run would return 1007.
  EXPECT_EQ(Run("BEGIN\n  ok := assert(7);\n  ok := spawn(\"seen := error_code;\");\n"
                "  seen := seen + 100;\nEND;",
                true),
            0);
  EXPECT_EQ(Global("seen")->GetInteger(), 100) << "the inner run started with error_code 0";
}

TEST_F(ScriptRunTest, ANestedKeptRunKeepsItsDeclarationsAndTheOuterRunDropsOnlyItsOwn) {
  UseModel();
  std::string outer =
      "VAR INTEGER outerVar, ok;\n"
      "PROCEDURE outerProc();\nBEGIN\nEND;\n"
      "BEGIN\n"
      "  ok := exec(\"VAR INTEGER keptVar; PROCEDURE keptProc(); BEGIN "
      "keptVar := keptVar + 1; END;\");\n"
      "  keptProc();\n"
      "  outerProc();\n"
      "END;\n";
  // keptProc does not exist when the outer text starts; exec declares it before the call is
  // reached. Names therefore have to be resolved as the run gets to them, not for the whole text
  // in advance.
  ASSERT_EQ(Run(outer), 0) << LastBox();
  // keptVar was declared later than these names and stays, so the cleanup cannot simply cut the
  // globals back to where the outer run began.
  EXPECT_FALSE(Declared("outerVar"));
  EXPECT_FALSE(Declared("outerProc"));
  EXPECT_FALSE(Declared("ok"));
  ASSERT_TRUE(Declared("keptVar"));
  ASSERT_TRUE(Declared("keptProc"));
  EXPECT_EQ(Global("keptVar")->GetInteger(), 1);
  // Later texts stack above; the kept procedure still runs from its own tokens.
  EXPECT_EQ(Run("VAR INTEGER filler1, filler2, filler3;\nBEGIN\n  filler1 := 1;\nEND;"), 0);
  EXPECT_EQ(Event("keptProc();\nkeptProc();"), 0);
  // One call in the outer run and two in the event text: 1 + 2 = 3.
  EXPECT_EQ(Global("keptVar")->GetInteger(), 3);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ScriptRunTest, AnErrorInANestedRunIsShownOnceAndTheOuterRunGoesOn) {
  UseModel();
  ASSERT_EQ(Run("VAR INTEGER ok, after;", true), 0);
  EXPECT_EQ(Run("BEGIN\n  ok := spawn(\"x := 1;\");\n  after := 1;\nEND;", true), 0);
  // The inner run's error number 5 becomes the value of spawn, so the outer run sees an ordinary
  // assignment.
  EXPECT_EQ(Global("ok")->GetInteger(), ERR_UNDECLARED_NAME);
  EXPECT_EQ(Global("after")->GetInteger(), 1);
  // Compares the whole list, so a second box from the outer run would fail the test.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ZARN-PL Error: 5 Undeclared Variable, Procedure "
                                              "or Function Name on or before line 1\ninner event"});
}

TEST_F(ScriptRunTest, ALaterMetaModelVersionIsShownWithoutNameOrLine) {
  // 142 comes from the TDL builtin version; a test handler stands in for it.
  const BuiltinRegistration versionCheck[] = {
      {"version", [](CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
         // The type is set in both modes, as the assignment to ok needs it. Throwing only outside
         // check mode makes the error come from the running statement.
         result.SetInteger(0);
         if (!interpreter.IsCheckMode()) throw CzARNPLError(ERR_LATER_META_MODEL_VERSION);
       }}};
  ASSERT_TRUE(interpreter.RegisterBuiltins(versionCheck));
  EXPECT_EQ(Run("VAR INTEGER ok;\nBEGIN\n  ok := version();\nEND;"), ERR_LATER_META_MODEL_VERSION);
  EXPECT_EQ(LastBox(), std::string("ZARN-PL Error: 142 ") + GetErrorText(142));
}

TEST_F(ScriptRunTest, PredefinedSymbolsAreThereAndTheConstantsAreOrdinaryVariables) {
  interpreter.DefinePredefinedSymbols(program);
  EXPECT_EQ(Global("this")->Type(), SV_OID);
  EXPECT_EQ(Global("this")->GetOid(), nullptr);
  EXPECT_EQ(Global("RTE_CREATION_ERROR")->GetInteger(), 85);
  EXPECT_EQ(Global("RTE_INVALID_URL_TYPE")->GetInteger(), 128);
  EXPECT_EQ(Global("RTE_SERVER_INSTANCE_MODEL_EXISTS")->GetInteger(), 193);
  // This run is not kept, yet its assignment stays: a run drops the names it declared, not its
  // changes to others.
  ASSERT_EQ(Run("BEGIN\n  RTE_FILE_ERROR := 1;\nEND;"), 0);
  EXPECT_EQ(Global("RTE_FILE_ERROR")->GetInteger(), 1);
  // No run drops them.
  EXPECT_EQ(Run("VAR INTEGER x;\nBEGIN\nEND;"), 0);
  EXPECT_TRUE(Declared("RTE_ILLEGAL_DECORATOR"));
  EXPECT_TRUE(Declared("absolute_root"));
}

TEST_F(ScriptRunTest, ContextVariablesAreSetAndReadBack) {
  // Only the addresses matter; three different variables make a mixed-up order visible.
  int project = 0, instance = 0, document = 0;
  // Setting does not create the names, so the call fails until the predefined symbols are defined.
  EXPECT_EQ(interpreter.SetContextVariables(program, &project, &instance, &document),
            ERR_UNDECLARED_NAME);
  interpreter.DefinePredefinedSymbols(program);
  ASSERT_EQ(interpreter.SetContextVariables(program, &project, &instance, &document), ERR_NONE);
  void* a = nullptr;
  void* t = nullptr;
  void* r = nullptr;
  ASSERT_EQ(interpreter.GetContextVariables(program, a, t, r), ERR_NONE);
  EXPECT_EQ(a, &project);
  EXPECT_EQ(t, &instance);
  EXPECT_EQ(r, &document);
  EXPECT_EQ(Global("this")->GetOid(), &instance);
}

// Gives each test its own new folder, so that files with the same names in different tests do not
// meet.
class ScriptFileTest : public ScriptRunTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the handlers are registered only because it is
    // called here.
    ScriptRunTest::SetUp();
    // mkdtemp writes the final name over the XXXXXX, so this must be a writable array and not a
    // pointer to a string literal.
    char pattern[] = "/tmp/zarn-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so a test that writes a new file name has to add it
    // here. For names a test did not write, remove fails and the result is ignored.
    for (const char* name : {"Def.tdl", "Def.tdl.enc", "OnInit.tml.enc", "plain.tml"}) {
      std::remove((folder_ + "/" + name).c_str());
    }
    rmdir(folder_.c_str());
  }
  void Write(const char* name, std::string bytes, bool scramble) {
    // bytes is a copy, so scrambling in place leaves the caller's text alone.
    if (scramble) ScrambleScriptBytes(bytes);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run opens it.
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

  std::string folder_;
};

TEST_F(ScriptFileTest, ThePlainTwinOfAnEncPathIsReadAsItIs) {
  Write("Def.tdl", "VAR INTEGER fromPlain;", false);
  Write("Def.tdl.enc", "VAR INTEGER fromScrambled;", true);
  // The path names the .enc file, but the same path without .enc exists and wins. The different
  // variable names tell which text ran.
  ASSERT_EQ(interpreter.RunScriptFile(Path("Def.tdl.enc").c_str(), program, true), 0);
  EXPECT_TRUE(Declared("fromPlain"));
  EXPECT_FALSE(Declared("fromScrambled"));
}

TEST_F(ScriptFileTest, AScrambledFileIsUnscrambledWhenItHasNoPlainTwin) {
  Write("OnInit.tml.enc", "VAR INTEGER fromScrambled;\nBEGIN\n  fromScrambled := 4;\nEND;",
        true);
  ASSERT_EQ(interpreter.RunScriptFile(Path("OnInit.tml.enc").c_str(), program, true), 0);
  EXPECT_EQ(Global("fromScrambled")->GetInteger(), 4);
}

TEST_F(ScriptFileTest, ErrorsNameTheFilePath) {
  Write("OnInit.tml.enc", "VAR INTEGER a;\nBEGIN\n  a := b;\nEND;", true);
  std::string path = Path("OnInit.tml.enc");
  EXPECT_EQ(interpreter.RunScriptFile(path.c_str(), program, false), ERR_UNDECLARED_NAME);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or "
                       "before line 3\n" + path);
}

TEST_F(ScriptFileTest, ErrorsNameThePlainTwinWhenItWasRead) {
  Write("Def.tdl", "VAR INTEGER a;\nBEGIN\n  a := b;\nEND;", false);
  Write("Def.tdl.enc", "VAR INTEGER a;", true);
  // Only the twin contains the error, and the box must name the file that was read, not the path
  // passed in.
  EXPECT_EQ(interpreter.RunScriptFile(Path("Def.tdl.enc").c_str(), program, false),
            ERR_UNDECLARED_NAME);
  EXPECT_EQ(LastBox(), "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or "
                       "before line 3\n" + Path("Def.tdl"));
}

TEST_F(ScriptFileTest, BackslashesInPathsAreSeparators) {
  // Written scrambled although the name has no .enc: a path given directly is unscrambled, while a
  // twin found through an .enc path is read as it is.
  Write("plain.tml", "VAR INTEGER viaBackslash;", true);
  // On Linux a backslash is an ordinary character in a file name, so without the conversion this
  // file would not be found.
  std::string path = folder_ + "\\plain.tml";
  ASSERT_EQ(interpreter.RunScriptFile(path.c_str(), program, true), 0);
  EXPECT_TRUE(Declared("viaBackslash"));
}

TEST_F(ScriptFileTest, AFileThatCannotBeOpenedShowsTheFatalBox) {
  std::string path = Path("Missing.tdl.enc");
  EXPECT_EQ(interpreter.RunScriptFile(path.c_str(), program, false), ERR_CANT_OPEN_FILE);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Fatal Error: Unable to open MetaModel file \"" + path +
                                  "\"\nProject can not be opened.");
  EXPECT_EQ(ui.boxes[0].style, unsigned{MB_ICONSTOP});
  EXPECT_EQ(ui.boxes[0].caption, kApplicationTitle);
  // A folder is no script file either.
  EXPECT_EQ(interpreter.RunScriptFile(folder_.c_str(), program, false), ERR_CANT_OPEN_FILE);
}

// A file whose status or whose bytes cannot be read is refused in the script error box: the
// status without a name, a failed read naming the file.
TEST_F(ScriptFileTest, AFileThatCannotBeReadShowsTheScriptErrorBox) {
  Write("plain.tml", "VAR INTEGER neverRun;", false);
  // The file on disk is readable; each case swaps in a reader that only returns a failing status.
  // Neither box has a line number, since no text was tokenized.
  const struct {
    ScriptFileReader reader;
    int result;
    std::string box;
  } cases[] = {
      {[](const std::string&, std::string&) { return ScriptFileStatus::kNoSize; },
       ERR_CANT_READ_FILE_STATUS, std::string("ZARN-PL Error: 39 ") + GetErrorText(ERR_CANT_READ_FILE_STATUS)},
      {[](const std::string&, std::string&) { return ScriptFileStatus::kReadFailed; },
       ERR_FILE_READ, std::string("ZARN-PL Error: 40 ") + GetErrorText(ERR_FILE_READ) + "\n" + Path("plain.tml")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    ui.boxes.clear();
    // The reader is set for the whole process. It is put back before the ASSERT below, which
    // leaves the test on failure and would otherwise let the replacement reach later tests.
    const ScriptFileReader previous = SetScriptFileReader(c.reader);
    EXPECT_EQ(interpreter.RunScriptFile(Path("plain.tml").c_str(), program, true), c.result);
    SetScriptFileReader(previous);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.box);
    EXPECT_FALSE(Declared("neverRun"));
  }
}

TEST(ScriptFileBytesTest, ScramblingIsUndoneExactlyAndDependsOnThePosition) {
  // All bytes are equal, so a difference between the first two scrambled ones can only come from
  // their positions.
  std::string text(600, 'a');
  std::string scrambled = text;
  ScrambleScriptBytes(scrambled);
  EXPECT_NE(scrambled, text);
  EXPECT_NE(scrambled[0], scrambled[1]);
  UnscrambleScriptBytes(scrambled);
  EXPECT_EQ(scrambled, text);
}

}  // namespace
}  // namespace zarn::testing
