// Instance events: handlers run with their instance as context and put the outer context back,
// nest through change notifications, and report their errors; the busy guard of changes.
#include "model/Instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstanceFixture.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

using testing::InstanceFixture;
using testing::RecordingUserInterface;
using testing::RecordingWaitCursor;
using testing::TinyMetaModel;

// The project document's property access as scripts reach it, and its change notification.
class InstanceScriptModel final : public IScriptModel {
 public:
  // Scripts pass instances as untyped handles, so the pointer is checked before it is cast. A bad
  // handle becomes an error code for the script.
  error_t AccessProperty(void* handle, const char* name, CScriptValue& value,
                         bool set) override {
    if (!CInstance::IsValidPointer(handle)) return ERR_ILLEGAL_INSTANCE;
    auto* instance = static_cast<CInstance*>(handle);
    return set ? instance->SetPropertyValue(name, value) : instance->GetPropertyValue(name, value);
  }
  // The result of NotifyChanged is recorded and not passed on, so a script carries on even when
  // its change met a busy instance.
  error_t NotifyInstanceChanged(void* handle, bool) override {
    if (!CInstance::IsValidPointer(handle)) return ERR_ILLEGAL_INSTANCE;
    changeResults.push_back(static_cast<CInstance*>(handle)->NotifyChanged());
    return ERR_NONE;
  }
  // The handlers here use no remote commands, so starting them succeeds without doing anything.
  error_t StartRemoteCommands(const char*) override { return ERR_NONE; }
  void StopRemoteCommands() override {}

  std::vector<int> changeResults;
};

class InstanceEventTest : public InstanceFixture {
 protected:
  // The previous interpreter is kept so that the destructor can put it back. As previous_ is the
  // last member, the interpreter is already constructed when its address is installed here.
  InstanceEventTest() : previous_(SetEventInterpreter(&interpreter)) {
    CScriptProgram& program = model.GetScriptProgram();
    // The predefined names are defined before the first script runs; a handler's context cannot be
    // set in a program that lacks them.
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&scriptModel);
    // The script has an empty body and is run for its declarations, which stay in the program's
    // global scope for the handlers to write and for Global to read.
    const int declared = interpreter.RunScript(
        "VAR OID other, seenThis, seenRoot, seenAbs, innerThis;\n"
        "INTEGER n;\nBEGIN\nEND;\n",
        "globals", program, true);
    EXPECT_EQ(declared, 0);
    // The test instance sits in a diagram that sits in the project, so its nearest document and
    // its home are different objects.
    diagram = Add(diagramType, project.get());
    inside = Add(thingType, diagram);
  }
  // The interpreter is a member and dies after this body, so it has to be uninstalled here first.
  ~InstanceEventTest() override { SetEventInterpreter(previous_); }

  CScriptValue* Global(const char* name) {
    std::size_t length = 0;
    // Scopes are searched by name id, so the text goes through the interpreter's name table first.
    // The length is only an output that the call requires.
    const int id = interpreter.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    model.GetScriptProgram().GlobalScope().Lookup(id, value);
    EXPECT_NE(value, nullptr) << name;
    return value;
  }
  // The index runs from 0 to 2, in the order in which SetContextVariables takes the three objects.
  void* Context(int which) {
    void* values[3] = {};
    EXPECT_EQ(interpreter.GetContextVariables(model.GetScriptProgram(), values[0], values[1],
                                              values[2]),
              ERR_NONE);
    return values[which];
  }

  RecordingUserInterface ui;
  RecordingWaitCursor cursor;
  InstanceScriptModel scriptModel;
  CScriptInterpreter interpreter;
  CInstance* diagram = nullptr;
  CInstance* inside = nullptr;

 private:
  CScriptInterpreter* previous_;
};

TEST_F(InstanceEventTest, AHandlerSeesItsInstanceItsDocumentAndItsHome) {
  // These integers only lend three distinct addresses, which stand for the objects of an outer run
  // and are compared again at the end.
  int outer[3];
  ASSERT_EQ(interpreter.SetContextVariables(model.GetScriptProgram(), &outer[0], &outer[1],
                                            &outer[2]),
            ERR_NONE);
  EXPECT_EQ(inside->FireEvent("seenThis := this; seenRoot := root; seenAbs := absolute_root;"),
            0);
  EXPECT_EQ(Global("seenThis")->GetOid(), inside);
  // The root is the nearest document above the instance, here the diagram and not the project,
  // while absolute_root is the home at the very top.
  EXPECT_EQ(Global("seenRoot")->GetOid(), diagram);
  EXPECT_EQ(Global("seenAbs")->GetOid(), rootLink.get());
  // The outer run's objects are back.
  EXPECT_EQ(Context(0), &outer[0]);
  EXPECT_EQ(Context(1), &outer[1]);
  EXPECT_EQ(Context(2), &outer[2]);
  // One wait cursor was begun and the depth is back at zero, so its end was reached as well.
  EXPECT_EQ(cursor.begun, 1);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(InstanceEventTest, AnInstanceOutsideEveryDocumentIsItsOwnHome) {
  EXPECT_EQ(rootLink->FireEvent("seenRoot := root; seenAbs := absolute_root;"), 0);
  // The root link has no document above it, so root is null while absolute_root is the link
  // itself.
  EXPECT_EQ(Global("seenRoot")->GetOid(), nullptr);
  EXPECT_EQ(Global("seenAbs")->GetOid(), rootLink.get());
}

TEST_F(InstanceEventTest, NestedHandlersFindTheirOwnContextAgain) {
  CMetaType& watched = model.AddType("Watched", OBJECT);
  watched.SetOnUpdate("innerThis := this;");
  CInstance* other = Add(&watched, project.get());
  Global("other")->SetOid(other);
  // The assignment changes the other instance, whose update handler then runs in the middle of
  // this one with its own context. The second line of the script runs after that and must find
  // this, root and absolute_root as they were before.
  const int result = inside->FireEvent(
      "other.Name := \"changed\";\n"
      "seenThis := this; seenRoot := root; seenAbs := absolute_root;");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(other->GetName(), "changed");
  EXPECT_EQ(other->GetVersion(), 1u);
  EXPECT_EQ(Global("innerThis")->GetOid(), other);
  EXPECT_EQ(Global("seenThis")->GetOid(), inside);
  EXPECT_EQ(Global("seenRoot")->GetOid(), diagram);
  EXPECT_EQ(Global("seenAbs")->GetOid(), rootLink.get());
  // Two handlers ran, one inside the other, so two wait cursors were begun and both were ended.
  EXPECT_EQ(cursor.begun, 2);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(InstanceEventTest, AChangeMadeByTheInstancesOwnUpdateHandlerDoesNotNotifyAgain) {
  // NotifyChanged makes the instance busy and runs this handler. Its assignment asks for another
  // notification, which returns 1 without running the handler again or raising the version. So n
  // and the version both end at 1; without the guard the handler would call itself forever.
  thingType->SetOnUpdate("this.Name := \"again\";\nn := n + 1;");
  EXPECT_EQ(inside->NotifyChanged(), 0);
  EXPECT_EQ(inside->GetName(), "again");
  EXPECT_EQ(inside->GetVersion(), 1u);
  EXPECT_EQ(Global("n")->GetInteger(), 1);
  EXPECT_EQ(scriptModel.changeResults, (std::vector<int>{1}));
  EXPECT_FALSE(inside->IsBusy());
}

TEST_F(InstanceEventTest, ResultsOfHandlers) {
  struct Case {
    const char* handler;
    bool failed;
  };
  // The failing cases are a syntax error after a correct statement and a name that was never
  // declared.
  const Case cases[] = {
      {"", false},
      {"n := 3;", false},
      {"error_code := 7;", false},  // a handler that ends normally has succeeded
      {"n := 1;\nn := ;", true},
      {"n := unknownName;", true},
  };
  for (const Case& c : cases) {
    // The boxes add up over all cases, so each case compares with the count taken before it: one
    // more after a failure and none after a success.
    const std::size_t boxes = ui.boxes.size();
    const int result = inside->FireEvent(c.handler);
    EXPECT_EQ(result != 0, c.failed) << c.handler << " gave " << result;
    EXPECT_EQ(ui.boxes.size(), boxes + (c.failed ? 1 : 0)) << c.handler;
    // The size is tested again so that a missing box is reported by the check above and does not
    // lead to reading an empty list.
    if (c.failed && ui.boxes.size() > boxes) {
      EXPECT_NE(ui.boxes.back().text.find(CInstance::kEventHandlerName), std::string::npos)
          << ui.boxes.back().text;
    }
  }
  EXPECT_EQ(Context(1), nullptr);  // restored after failures too
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(InstanceEventTest, AHandlerRunsOnlyWhereItsContextCanBeSet) {
  TinyMetaModel bare("Bare");  // its program has no this, root or absolute_root
  CMetaType& type = bare.AddType("Loose", OBJECT);
  CInstance loose(&type, nullptr, &owner);
  // Setting the context fails before the handler is run, so the caller gets the error code and no
  // message box appears.
  EXPECT_EQ(loose.FireEvent("n := 1;"), ERR_UNDECLARED_NAME);
  EXPECT_TRUE(ui.boxes.empty());

  SetEventInterpreter(nullptr);
  // With no interpreter installed the event reports an error and runs nothing, which is why n is
  // still 0 below.
  EXPECT_EQ(inside->FireEvent("n := 2;"), ERR_EXCEPTION);
  EXPECT_EQ(Global("n")->GetInteger(), 0);
  SetEventInterpreter(&interpreter);
}

}  // namespace
}  // namespace zarn
