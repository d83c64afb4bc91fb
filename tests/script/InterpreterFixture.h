// A fixture for interpreter tests: one interpreter and program with recording boxes, Message
// Window and standard output, and small helpers to run texts and evaluate expressions.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestModel.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

class InterpreterFixture : public ::testing::Test {
 protected:
  int Run(const std::string& text, bool keep = false, const char* name = "test") {
    return interpreter.RunScript(text.c_str(), name, program, keep);
  }
  int Event(const std::string& text, const char* name = "event") {
    return interpreter.RunEventScript(text.c_str(), program, name);
  }
  error_t Eval(const std::string& text, CScriptValue& value) {
    return interpreter.EvaluateText(text.c_str(), program, value);
  }
  // The value of a global after runs, or null.
  CScriptValue* Global(const char* name) {
    std::size_t length = 0;
    int id = interpreter.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    program.GlobalScope().Lookup(id, value);
    return value;
  }
  // TML mode against the test model.
  void UseModel() { program.SetModel(&model); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : ui.boxes) texts.push_back(box.text);
    return texts;
  }
  std::string LastBox() const { return ui.boxes.empty() ? "" : ui.boxes.back().text; }

  RecordingUserInterface ui;
  RecordingMessageSink sink;
  RecordingStandardOutput out;
  TestModel model;
  TestMetaModel metaModel;
  CScriptInterpreter interpreter;
  CScriptProgram program;
};

}  // namespace zarn::testing
