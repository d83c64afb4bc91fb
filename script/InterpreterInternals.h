// Pieces of the interpreter that its source files share and nothing else sees: expression
// scratch frames, the record of a run, and the guards that bound nesting and restore state.
#pragma once

#include <vector>

#include "script/ScriptInterpreter.h"

namespace zarn {

// The operator stack, postfix list and operand values of one expression. Operand items are
// reused from expression to expression.
struct CScriptInterpreter::ExpressionFrame {
  std::vector<std::unique_ptr<CExprItem>> operandPool;
  std::size_t operandsUsed = 0;
  std::vector<const CExprItem*> operators;
  std::vector<CExprItem*> postfix;
  std::vector<CScriptValue*> values;

  // A pooled operand value, emptied of any type.
  CScriptValue& NewOperand(CExprItem*& item) {
    if (operandsUsed == operandPool.size()) operandPool.push_back(std::make_unique<CExprItem>(0u));
    item = operandPool[operandsUsed++].get();
    item->operand->Release();
    return *item->operand;
  }
};

// What one run owns: its source record and the ids it declared in the global scope, so that
// nested runs of one program each drop exactly their own.
struct CScriptInterpreter::RunRecord {
  CScriptSource* source = nullptr;
  std::vector<int> declared;
};

// Counts one level of nesting; Exceeded() when the limit is passed.
class CScriptInterpreter::NestingGuard {
 public:
  explicit NestingGuard(int& nesting) : nesting_(nesting) { ++nesting_; }
  ~NestingGuard() { --nesting_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool Exceeded() const { return nesting_ > kMaxNesting; }

 private:
  int& nesting_;
};

// Saves the check-mode counter, the current program and the current run, and puts them back.
class CScriptInterpreter::RunState {
 public:
  explicit RunState(CScriptInterpreter& interpreter)
      : interpreter_(interpreter),
        checkMode_(interpreter.checkMode_),
        program_(interpreter.program_),
        run_(interpreter.run_) {}
  ~RunState() {
    interpreter_.checkMode_ = checkMode_;
    interpreter_.program_ = program_;
    interpreter_.run_ = run_;
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

 private:
  CScriptInterpreter& interpreter_;
  int checkMode_;
  CScriptProgram* program_;
  RunRecord* run_;
};

}  // namespace zarn
