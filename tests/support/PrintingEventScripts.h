// Event scripts in core tests: a real interpreter installed as the event interpreter, with the
// predefined symbols in a program, and what the scripts print kept.
#pragma once

#include <string>

#include "model/InstanceSeams.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"

namespace zarn::testing {

class PrintingEventScripts {
 public:
  explicit PrintingEventScripts(CScriptProgram& program)
      : previous_(SetEventInterpreter(&interpreter_)) {
    interpreter_.DefinePredefinedSymbols(program);
  }
  ~PrintingEventScripts() { SetEventInterpreter(previous_); }
  PrintingEventScripts(const PrintingEventScripts&) = delete;
  PrintingEventScripts& operator=(const PrintingEventScripts&) = delete;

  // What the scripts printed since the last call, without the NUL that print writes after a
  // string's characters.
  std::string Printed() {
    std::string text = std::move(output_.text);
    output_.text.clear();
    std::erase(text, '\0');
    return text;
  }

 private:
  CScriptInterpreter interpreter_;
  CScriptInterpreter* previous_;
  RecordingStandardOutput output_;
};

}  // namespace zarn::testing
