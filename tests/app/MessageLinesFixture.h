// A small project for the Message Window's tests: a meta-model whose program runs line actions
// (they can record `this` in the global `seen`, count themselves in `runs` and call the empty
// procedure `traced`), a project root and a helper that adds things below it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptModel.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

// Property access as the document gives it to scripts.
class LineScriptModel final : public IScriptModel {
 public:
  error_t AccessProperty(void* handle, const char* name, CScriptValue& value, bool set) override {
    if (!CInstance::IsValidPointer(handle)) return ERR_ILLEGAL_INSTANCE;
    auto* instance = static_cast<CInstance*>(handle);
    return set ? instance->SetPropertyValue(name, value) : instance->GetPropertyValue(name, value);
  }
  error_t NotifyInstanceChanged(void*, bool) override { return ERR_NONE; }
  error_t StartRemoteCommands(const char*) override { return ERR_NONE; }
  void StopRemoteCommands() override {}
};

class MessageLinesFixture {
  // First, so that they outlive the instances.
  CScriptInterpreter interpreter_;
  CMetaModelRegistry registry_;
  CMetaModel metaModel_;
  CScriptInterpreter* previous_;
  CMetaType* thingType_ = nullptr;
  std::unique_ptr<CRemoteHeteroRel> rootLink_;

 public:
  MessageLinesFixture()
      : metaModel_("Lines", registry_, &interpreter_), previous_(SetEventInterpreter(&interpreter_)) {
    CScriptProgram& program = metaModel_.GetScriptProgram();
    program.SetModel(&scriptModel);
    EXPECT_EQ(interpreter_.RunScript("VAR OID seen;\nINTEGER runs;\n"
                                     "PROCEDURE traced();\nBEGIN\nEND;\nBEGIN\nEND;\n", "globals",
                                     program, true),
              0);
    if (metaModel_.CreateType("OBJECT", "Thing", thingType_) != ERR_NONE) std::abort();
    rootLink_ = std::make_unique<CRemoteHeteroRel>(metaModel_.GetRootLinkType(), nullptr, nullptr);
    root.reset(metaModel_.FindType("Project")->CreateInstance(nullptr, rootLink_.get()));
  }
  ~MessageLinesFixture() { SetEventInterpreter(previous_); }

  // A new thing appended to parent's children.
  CInstance* AddThing(CInstance* parent) {
    CInstance* thing = thingType_->CreateInstance(parent, parent->GetHomeDocument());
    parent->AddTail(thing);
    return thing;
  }

  // The instance that the last action ran on, and how many actions ran.
  void* Seen() { return Global("seen").GetOid(); }
  int Runs() { return Global("runs").GetInteger(); }
  void ForgetRuns() {
    GlobalSlot("seen")->SetOid(nullptr);
    GlobalSlot("runs")->SetInteger(0);
  }
  CScriptInterpreter& Interpreter() { return interpreter_; }

  RecordingUserInterface ui;
  LineScriptModel scriptModel;
  std::unique_ptr<CInstance> root;

 private:
  CScriptValue Global(const char* name) {
    CScriptValue value;
    EXPECT_EQ(interpreter_.EvaluateText(name, metaModel_.GetScriptProgram(), value), ERR_NONE);
    return value;
  }
  CScriptValue* GlobalSlot(const char* name) {
    std::size_t length = 0;
    const int id = interpreter_.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    metaModel_.GetScriptProgram().GlobalScope().Lookup(id, value);
    if (value == nullptr) std::abort();
    return value;
  }
};

}  // namespace zarn::testing
