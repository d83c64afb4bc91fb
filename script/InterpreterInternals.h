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

  // A pooled operand value. Every kind of operand gives it its type anew (a builtin's result
  // is emptied before the handler runs), so what it held before does not matter.
  CScriptValue& NewOperand(CExprItem*& item) {
    if (operandsUsed == operandPool.size()) operandPool.push_back(std::make_unique<CExprItem>(0u));
    item = operandPool[operandsUsed++].get();
    return *item->operand;
  }
};

// A value for the duration of one routine, taken from the interpreter's pool so that hot
// statements construct none. It is handed back empty of arrays, so no large payload lingers.
class CScriptInterpreter::ScratchValue {
 public:
  explicit ScratchValue(CScriptInterpreter& interpreter) : interpreter_(interpreter) {
    auto& pool = interpreter.scratchPool_;
    if (interpreter.scratchUsed_ == pool.size()) pool.push_back(std::make_unique<CScriptValue>());
    value_ = pool[interpreter.scratchUsed_++].get();
  }
  ~ScratchValue() {
    if (value_->Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) value_->Release();
    --interpreter_.scratchUsed_;
  }
  ScratchValue(const ScratchValue&) = delete;
  ScratchValue& operator=(const ScratchValue&) = delete;
  CScriptValue& operator*() const { return *value_; }
  CScriptValue* operator->() const { return value_; }

 private:
  CScriptInterpreter& interpreter_;
  CScriptValue* value_;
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

// --- Small routines of the hot paths, inline so that every statement and operand does not pay
// for calls.

inline void CScriptInterpreter::SkipLineMarkers(Position& position) {
  while (IsLineMarkerAt(position)) position += 2;
}

inline error_t CScriptInterpreter::ExpectTerminator(Position& position) {
  if (Byte(position) != ';') return ERR_EXPECTED_TERMINATOR;
  ++position;
  SkipLineMarkers(position);
  return ERR_NONE;
}

// The first operator of the table whose first character is the byte here and whose second
// character, if it has one, is the next byte; or AND, OR.
inline const CExprItem* CScriptInterpreter::OperatorAt(Position position) const {
  std::uint8_t first = Byte(position);
  if (first >= 32) {
    const auto& candidates = operatorsByByte_[first];
    if (candidates.empty()) return nullptr;
    std::uint8_t second = Byte(position + 1);
    for (const CExprItem* op : candidates) {
      if (op->characters[1] == 0 || static_cast<std::uint8_t>(op->characters[1]) == second) {
        return op;
      }
    }
    return nullptr;
  }
  int id = 0;
  if (!IdentifierAt(position, id)) return nullptr;
  if (id == KW_AND) return keywordOperators_[0];
  if (id == KW_OR) return keywordOperators_[1];
  return nullptr;
}

// The scalar variable `id` at position when it is read as it stands (no index, no property, no
// call), only while running; else null.
inline const CScriptValue* CScriptInterpreter::PlainVariableAt(Position position, int id,
                                                               CSymbolTable* scope) const {
  if (IsCheckMode()) return nullptr;
  std::uint8_t after = Byte(position + 2);
  if (after == '[' || after == '.') return nullptr;
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return nullptr;
  std::uint32_t type = symbol->value->Type();
  return (type & SV_SCALAR_MASK) != 0 && (type & ~SV_SCALAR_MASK) == 0 ? symbol->value : nullptr;
}

// Such a variable when it also ends the expression.
inline const CScriptValue* CScriptInterpreter::LastPlainVariableAt(Position position,
                                                            CSymbolTable* scope) const {
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return nullptr;
  if (OperatorAt(position + 2) != nullptr) return nullptr;
  return PlainVariableAt(position, id, scope);
}

inline error_t CScriptInterpreter::CopyScalar(const CScriptValue& variable, CScriptValue& value) {
  // INTEGER, the most common scalar, by its payload; the rest by the value's own copy.
  int error = variable.Type() == SV_INTEGER ? value.SetInteger(variable.GetInteger())
                                            : value.Copy(variable);
  return static_cast<error_t>(error);
}

}  // namespace zarn
