// Menu option scripts on instances: handlers and pre-conditions with their context, the states
// read from `error_code`, the read-only rule, nesting, and a meta-model released mid-run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MenuFakes.h"
#include "TinyMetaModel.h"
#include "model/Instance.h"
#include "model/MenuDef.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptHook.h"

namespace zarn::testing {
namespace {

// A document instance whose read-only byte and home document the test sets.
class TestDocument : public CInstance {
 public:
  TestDocument(CMetaType* type, CInstance* home) : CInstance(type, nullptr, nullptr) {
    // Without a home given, the document is its own home document.
    role_.home = home != nullptr ? home : this;
  }
  IDocumentRole* GetDocumentRole() override { return &role_; }
  void SetReadOnly(bool readOnly) { role_.readOnly = readOnly; }

 private:
  struct Role : IDocumentRole {
    // Increments first, so with oids starting at 1 the first id handed out is 2.
    std::uint32_t AllocateOid() override { return ++oids; }
    CInstance* GetHomeDocument() const override { return home; }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool) override {}
    void SetTouched(bool) override {}
    bool IsReadOnly() const override { return readOnly; }
    std::uint32_t oids = 1;
    CInstance* home = nullptr;
    bool readOnly = false;
  } role_;
};

class RecordingWaitCursor final : public IWaitCursor {
 public:
  // Installs itself for as long as it lives and remembers the cursor to put back.
  RecordingWaitCursor() : previous_(SetWaitCursor(this)) {}
  ~RecordingWaitCursor() override { SetWaitCursor(previous_); }
  // begins only grows, while depth falls again with End; so depth tells whether the cursor is on
  // at a given moment.
  void Begin() override { ++begins, ++depth; }
  void End() override { ++ends, --depth; }
  int begins = 0;
  int ends = 0;
  int depth = 0;

 private:
  IWaitCursor* previous_;
};

// One meta-model with a project below a home project and an object in it, the interpreter
// registered for event scripts, and globals in which the scripts leave what they saw.
struct World {
  explicit World(CScriptInterpreter& interpreter) {
    CScriptProgram& program = meta.GetScriptProgram();
    // Gives the program the context variables; without them option scripts do not run, as
    // ProgramWithoutContextVariablesRunsNothing checks.
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&model);
    const char* globals =
        "VAR OID seen_this, seen_root, seen_abs, inner_this;\n"
        "INTEGER runs, cursor;\nBEGIN\nEND;";
    // The script's body is empty and is run only for its declarations, which must outlast the run
    // because the menu scripts assign to them later.
    EXPECT_EQ(interpreter.RunScript(globals, "globals", program, true), 0);
    CMetaType* projectType = &meta.AddType("Project", PROJECT);
    // The home document is made first, since the project below refers to it.
    home = std::make_unique<TestDocument>(projectType, nullptr);
    project = std::make_unique<TestDocument>(projectType, home.get());
    // Three different objects result for a script run on thing: this is thing, root is project and
    // absolute_root is home. Mixing up two of them would show in a test.
    thing = new CInstance(&meta.AddType("Thing", OBJECT), project.get(), nullptr);
    project->AddTail(thing);
  }

  // Declared first and so destroyed last: the instances below point to types that belong to it.
  TinyMetaModel meta;
  // Menus go with their meta-model.
  CMenuDefList menus;
  SilentScriptModel model;
  std::unique_ptr<TestDocument> home;
  std::unique_ptr<TestDocument> project;
  CInstance* thing = nullptr;  // owned by project
};

class MenuRunTest : public ::testing::Test {
 protected:
  // previous_ is declared after interpreter, so the interpreter is fully built when it is
  // installed here.
  MenuRunTest() : previous_(SetEventInterpreter(&interpreter)) {
    // Makes close_project() callable from scripts; the tests use it to get from a running script
    // into gScriptHook.
    EXPECT_TRUE(interpreter.RegisterBuiltins(kScriptHook));
  }
  ~MenuRunTest() override {
    // Must happen in the destructor body, because the interpreter member is destroyed right after
    // it.
    SetEventInterpreter(previous_);
    // The hooks capture locals of their test by reference and must not outlast it.
    gScriptHook = nullptr;
  }

  CScriptProgram& Program() { return world->meta.GetScriptProgram(); }
  CScriptValue Global(const char* name) {
    CScriptValue value;
    // Evaluates the name as an expression in the world's program. If that fails, the test fails
    // and the caller gets a default value.
    EXPECT_EQ(interpreter.EvaluateText(name, Program(), value), ERR_NONE) << name;
    return value;
  }
  void* OidOf(const char* name) { return Global(name).GetOid(); }
  int IntegerOf(const char* name) { return Global(name).GetInteger(); }
  // Caller values of this, root and absolute_root that every run must put back.
  void SetSentinels() {
    // The order is absolute root, this, root, the same as when they are read back below. The
    // addresses serve only as three distinct marks that no instance can have.
    ASSERT_EQ(interpreter.SetContextVariables(Program(), &sentinels_[0], &sentinels_[1],
                                              &sentinels_[2]),
              ERR_NONE);
  }
  void ExpectSentinelsBack() {
    void* absoluteRoot = nullptr;
    void* self = nullptr;
    void* root = nullptr;
    ASSERT_EQ(interpreter.GetContextVariables(Program(), absoluteRoot, self, root), ERR_NONE);
    EXPECT_EQ(absoluteRoot, &sentinels_[0]);
    EXPECT_EQ(self, &sentinels_[1]);
    EXPECT_EQ(root, &sentinels_[2]);
  }

  RecordingUserInterface ui;
  RecordingWaitCursor cursor;
  CScriptInterpreter interpreter;
  std::unique_ptr<World> world = std::make_unique<World>(interpreter);

 private:
  CScriptInterpreter* previous_;
  int sentinels_[3] = {};
};

TEST_F(MenuRunTest, RunOptionRunsTheIndexedHandlerWithTheInstanceAsContext) {
  CMenuDef toolbar("Palette");
  Fill(toolbar, {Plain("A", 0, "runs := runs + 10;"), Separator(),
                 Plain("B", 0,
                       "seen_this := this; seen_root := root; seen_abs := absolute_root;"
                       " runs := runs + 1;")});
  SetSentinels();
  // A has index 0 and the separator none, so index 1 is B.
  int index = 1;
  EXPECT_TRUE(toolbar.RunOption(world->thing, index));
  // A would have added 10, so exactly 1 means that B alone ran, and ran once.
  EXPECT_EQ(IntegerOf("runs"), 1);
  EXPECT_EQ(OidOf("seen_this"), world->thing);
  // The root is the document in which thing lies, while the absolute root is that document's home.
  EXPECT_EQ(OidOf("seen_root"), world->project.get());
  EXPECT_EQ(OidOf("seen_abs"), world->home.get());
  ExpectSentinelsBack();
  EXPECT_EQ(cursor.begins, 1);
  EXPECT_EQ(cursor.ends, 1);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MenuRunTest, HandlerRunsUnderTheWaitCursorAndPreconditionWithout) {
  std::vector<int> cursorDepths;
  // Notes the cursor depth at the moment a script calls close_project(), that is, while the script
  // is still running.
  gScriptHook = [&] { cursorDepths.push_back(cursor.depth); };
  CMenuOption option("A", "close_project();", true, "close_project(); error_code := 3;", 0,
                     nullptr);
  option.RunHandler(world->thing);
  EXPECT_EQ(option.GetState(world->thing), kOptionChecked);
  // The handler comes first with the cursor on, giving 1; the pre-condition follows with it off,
  // giving 0.
  EXPECT_EQ(cursorDepths, (std::vector<int>{1, 0}));
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(MenuRunTest, ScriptErrorsNameTheRunAndTheContextIsStillPutBack) {
  // The handler fails on an undeclared name and the pre-condition on its syntax.
  CMenuOption option("A", "no_such := 1;", true, "runs := ;", 0, nullptr);
  SetSentinels();
  option.RunHandler(world->thing);
  ExpectSentinelsBack();
  // A pre-condition that fails does not block its option.
  EXPECT_EQ(option.GetState(world->thing), kOptionEnabled);
  ExpectSentinelsBack();
  // One message for each of the two scripts, in the order they were run.
  ASSERT_EQ(ui.boxes.size(), 2u);
  // The name of the run stands at the start of a line of its own.
  EXPECT_NE(ui.boxes[0].text.find("\nmenu option handler"), std::string::npos)
      << ui.boxes[0].text;
  EXPECT_NE(ui.boxes[1].text.find("\nmenu pre-condition check"), std::string::npos)
      << ui.boxes[1].text;
}

struct PreconditionCase {
  const char* precondition;
  int state;
};

// GoogleTest finds this overload through the parameter's namespace and prints the script text
// instead of raw bytes.
void PrintTo(const PreconditionCase& c, std::ostream* out) { *out << '"' << c.precondition << '"'; }

class PreconditionStateTest : public MenuRunTest,
                              public ::testing::WithParamInterface<PreconditionCase> {};

TEST_P(PreconditionStateTest, ErrorCodeOfThePreconditionGivesTheState) {
  const PreconditionCase& c = GetParam();
  CMenuOption option("A", "", true, c.precondition, 0, nullptr);
  EXPECT_EQ(option.GetState(world->thing), c.state) << c.precondition;
}

// Only 1, 2 and 3 have a meaning of their own: grayed, checked and grayed, checked. Other numbers,
// negative ones included, count as enabled. In the last case error_code is set to 2 before the
// faulty statement, and the option is still enabled.
INSTANTIATE_TEST_SUITE_P(
    States, PreconditionStateTest,
    ::testing::Values(PreconditionCase{"", kOptionEnabled},
                      PreconditionCase{"error_code := 0;", kOptionEnabled},
                      PreconditionCase{"error_code := 1;", kOptionGrayed},
                      PreconditionCase{"error_code := 2;", kOptionCheckedGrayed},
                      PreconditionCase{"error_code := 3;", kOptionChecked},
                      PreconditionCase{"error_code := 4;", kOptionEnabled},
                      PreconditionCase{"error_code := -999;", kOptionEnabled},
                      // A language error leaves the option enabled.
                      PreconditionCase{"error_code := ;", kOptionEnabled},
                      PreconditionCase{"error_code := 2; x := 1;", kOptionEnabled}));

TEST_F(MenuRunTest, PreconditionSeesTheInstanceAndPutsTheContextBack) {
  CMenuDef menu;
  Fill(menu, {Plain("A"), Plain("B", 0, "", "seen_this := this; error_code := 2;")});
  SetSentinels();
  int index = 1;
  // The tests read -1 as no state, so the call must have written the result.
  int state = -1;
  // Here the instance is the document itself and not an object within it.
  EXPECT_TRUE(menu.GetOptionState(world->project.get(), index, state));
  EXPECT_EQ(state, kOptionCheckedGrayed);
  EXPECT_EQ(OidOf("seen_this"), world->project.get());
  ExpectSentinelsBack();
}

TEST_F(MenuRunTest, ReadOnlyRuleGraysWithoutRunningThePrecondition) {
  const char* precondition = "runs := runs + 1; error_code := 3;";
  CMenuOption guarded("A", "", false, precondition, 0, nullptr);
  CMenuOption open("B", "", true, precondition, 0, nullptr);
  // The flag is set on the project while the states are asked for thing, so the rule has to look
  // at the document around the instance.
  world->project->SetReadOnly(true);
  EXPECT_EQ(guarded.GetState(world->thing), kOptionGrayed);
  // The count shows that the pre-condition was skipped; had it run, it would have raised runs.
  EXPECT_EQ(IntegerOf("runs"), 0);
  EXPECT_EQ(open.GetState(world->thing), kOptionChecked);
  // An option allowed on read-only documents has its pre-condition run as usual.
  EXPECT_EQ(IntegerOf("runs"), 1);
  world->project->SetReadOnly(false);
  EXPECT_EQ(guarded.GetState(world->thing), kOptionChecked);
  // The second run is that of the guarded option, whose pre-condition counts again now that the
  // document can be written.
  EXPECT_EQ(IntegerOf("runs"), 2);
}

TEST_F(MenuRunTest, PopupWithInstanceGraysAndChecksItemsByTheirStates) {
  CMenuDef sub("S");
  Fill(sub, {Plain("X", 0, "", "error_code := 2;")});
  CMenuDef menu("M");
  Fill(menu, {Plain("A"), Plain("B", 0, "", "error_code := 1;"),
              new CMenuOption("S", "", true, "error_code := 1;", 0, &sub),
              Plain("C", 0, "", "error_code := 3;")});
  RecordingPopup popup;
  unsigned nextId = 0x8800;
  menu.BuildPopup(popup, nextId, 0x8FFF, world->thing);
  ASSERT_EQ(popup.items.size(), 4u);
  EXPECT_EQ(popup.items[0].flags, MF_STRING);
  EXPECT_EQ(popup.items[1].flags, MF_GRAYED);
  // S is grayed by its own pre-condition, yet its contents are still built, and X gets its state
  // from its own script.
  EXPECT_EQ(popup.items[2].flags, MF_GRAYED);
  EXPECT_EQ(popup.items[2].popup->items[0].flags, MF_GRAYED | MF_CHECKED);
  EXPECT_EQ(popup.items[3].flags, MF_CHECKED);
  // Graying costs no id: B keeps 34817 and the items after it are numbered on from there.
  EXPECT_EQ(popup.Commands(),
            (std::vector<std::string>{"A=34816", "B=34817", "X=34818", "C=34819"}));
}

TEST_F(MenuRunTest, NestedHandlerFindsItsOwnContextAndTheOuterOneGetsItsBack) {
  CMenuDef menu;
  Fill(menu, {Plain("Outer", 0, "close_project(); seen_this := this; seen_root := root;"),
              Plain("Inner", 0, "inner_this := this;")});
  gScriptHook = [&] {
    int inner = 1;
    gScriptHook = nullptr;  // the inner handler calls nothing
    EXPECT_TRUE(menu.RunOption(world->project.get(), inner));
  };
  int index = 0;
  EXPECT_TRUE(menu.RunOption(world->thing, index));
  EXPECT_EQ(OidOf("inner_this"), world->project.get());
  // The outer handler reads this only after close_project() returns, hence after the inner run.
  // Seeing thing here shows that the inner run put the outer context back.
  EXPECT_EQ(OidOf("seen_this"), world->thing);
  EXPECT_EQ(OidOf("seen_root"), world->project.get());
  // Each of the two handlers begins the cursor once, and both have ended it again.
  EXPECT_EQ(cursor.begins, 2);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(MenuRunTest, WithoutAnInstanceNothingRunsAndEveryOptionIsEnabled) {
  CMenuDef menu;
  Fill(menu, {Plain("A", 0, "runs := runs + 1;", "error_code := 1;")});
  int index = 0;
  // The result says that the index met an option, not that a script ran.
  EXPECT_TRUE(menu.RunOption(nullptr, index));
  index = 0;
  int state = -1;
  EXPECT_TRUE(menu.GetOptionState(nullptr, index, state));
  EXPECT_EQ(state, kOptionEnabled);
  EXPECT_EQ(IntegerOf("runs"), 0);
  // Not even the wait cursor appears when there is nothing to run on.
  EXPECT_EQ(cursor.begins, 0);
}

TEST_F(MenuRunTest, SeparatorsAndEmptyHandlersRunNothing) {
  CMenuOption separator(CMenuOption::kSeparator);
  separator.RunHandler(world->thing);
  EXPECT_EQ(separator.GetState(world->thing), kOptionEnabled);
  CMenuOption empty("A", "", true, "", 0, nullptr);
  empty.RunHandler(world->thing);
  // An empty handler is passed over before the cursor is touched.
  EXPECT_EQ(cursor.begins, 0);
}

TEST_F(MenuRunTest, ProgramWithoutContextVariablesRunsNothing) {
  // A meta-model whose program never got its predefined symbols.
  TinyMetaModel bare("Bare");
  CMetaType* type = &bare.AddType("Project", PROJECT);
  TestDocument document(type, nullptr);
  CMenuOption option("A", "error_code := 1;", true, "error_code := 1;", 0, nullptr);
  option.RunHandler(&document);
  EXPECT_EQ(option.GetState(&document), kOptionEnabled);
  // The missing variables are passed over silently instead of being reported as a script error.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MenuRunTest, WithoutAnInterpreterNothingRuns) {
  SetEventInterpreter(nullptr);
  CMenuOption option("A", "runs := 5;", true, "error_code := 1;", 0, nullptr);
  option.RunHandler(world->thing);
  EXPECT_EQ(option.GetState(world->thing), kOptionEnabled);
  SetEventInterpreter(&interpreter);
  // The handler would have left 5 here.
  EXPECT_EQ(IntegerOf("runs"), 0);
}

// A handler may close the last project of its meta-model and release it: the meta-model is held
// while the option runs, so a purge meanwhile leaves it for the next one.
TEST_F(MenuRunTest, MetaModelReleasedByItsOwnHandlerIsDeletedOnlyAfterTheRun) {
  // A registry of its own, so that the purges and counts below concern just the one meta-model
  // made here.
  CMetaModelRegistry registry(&interpreter);
  bool created = false;
  CMetaModel* meta = registry.CreateMetaModel("__Startup", created);
  ASSERT_NE(meta, nullptr);
  meta->GetScriptProgram().SetModel(&world->model);
  CMetaType* thingType = nullptr;
  ASSERT_EQ(meta->CreateType("OBJECT", "Thing", thingType), ERR_NONE);
  auto* menu = new CMenuDef("Tree");
  // The menu belongs to the world's list and not to the new meta-model, so it outlives the purge
  // and the option being run stays valid.
  ASSERT_NE(world->menus.SafeAddTail(menu), nullptr);
  Fill(*menu, {Plain("Close", 0, "close_project();")});
  auto* thing = new CInstance(thingType, nullptr, nullptr);
  // Stays -1 if the hook is never reached, which the check for 1 would catch.
  int leftByThePurge = -1;
  gScriptHook = [&] {
    // The project and its objects go first, then the last user releases the meta-model.
    delete thing;
    meta->Release();
    // Purges while the handler is still running. The option's hold must keep the meta-model in the
    // list, because its program is the one being executed.
    registry.PurgeReleasedMetaModels();
    leftByThePurge = registry.GetMetaModels().GetCount();
  };
  int index = 0;
  // The handler has deleted thing by the time this returns, so whatever RunOption does after the
  // script must not touch the instance.
  EXPECT_TRUE(menu->RunOption(thing, index));
  EXPECT_EQ(leftByThePurge, 1);
  // With the run over the hold is gone, so the same purge now deletes the meta-model and the count
  // drops from 1 to 0.
  registry.PurgeReleasedMetaModels();
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 0);
}

}  // namespace
}  // namespace zarn::testing
